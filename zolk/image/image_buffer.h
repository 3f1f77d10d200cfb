// One decoded image level, face or volume, chained to the next level and the next cube face.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/image/image_info.h"

namespace zolk {

struct BlitEndpoint;

// A buffer either points into memory that someone else keeps alive (the caller's file image, a
// locked surface) or owns a block allocated for it; the owns flags say which. `pixels` is never
// written through when the buffer does not own it: it may point into a read-only file mapping.
// Links are allocated with NewObject<ImageBuffer> and owned by their predecessor.
class ImageBuffer {
public:
    ImageBuffer() = default;
    ~ImageBuffer() { Release(); }
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Frees owned pixels and palette and the whole chain behind this buffer, and forgets them,
    // so that releasing twice is harmless.
    void Release();

    // Tries every reader in the fixed detection order on the whole block; see image_readers.h.
    [[nodiscard]] HRESULT Decode(const void* data, UINT size, ZolkImageInfo* info, bool loadPixels);

    // Describes a locked or laid-out region without copying; see image_buffer_attach.cpp.
    HRESULT Attach(const BlitEndpoint& endpoint);

    // Writes the chain to a file of `fileFormat`, converted first to the nearest format that the
    // file type stores; see image_save.cpp. The file appears whole or not at all.
    [[nodiscard]] HRESULT SaveToFile(LPCSTR name, ZolkImageFileFormat fileFormat);
    [[nodiscard]] HRESULT SaveToFile(LPCWSTR name, ZolkImageFileFormat fileFormat);

    // Helpers for readers. Both set the owns flag; the palette starts as opaque white.
    [[nodiscard]] HRESULT AllocatePixels(std::size_t bytes);
    [[nodiscard]] HRESULT AllocatePalette();

    // Points the buffer at bytes it does not own, typically the caller's file image.
    void BorrowPixels(const BYTE* bytes) { pixels = const_cast<BYTE*>(bytes); }

    D3DFORMAT format = D3DFMT_UNKNOWN;
    BYTE* pixels = nullptr;
    PALETTEENTRY* palette = nullptr;  // 256 entries or null
    UINT width = 0;
    UINT height = 0;
    UINT depth = 0;
    D3DBOX box = {};  // the meant region, in texels relative to `pixels`
    UINT rowPitch = 0;  // for block formats: bytes from one row of 4x4 blocks to the next
    UINT slicePitch = 0;  // 0 when there is a single slice
    bool ownsPixels = false;
    bool ownsPalette = false;
    bool loadPixels = false;  // set by Decode before each reader: false asks only for a description
    D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE;  // consulted on the head only
    ZolkImageFileFormat fileFormat = ZOLK_IMAGE_FILE_BMP;  // consulted on the head only
    ImageBuffer* nextLevel = nullptr;  // next smaller mip level of the same face or volume
    ImageBuffer* nextFace = nullptr;  // first level of the next cube face; used on face heads only
};

}  // namespace zolk
