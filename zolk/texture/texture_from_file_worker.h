// The worker behind every texture-from-file entry point.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"
#include "zolk/image/image_info.h"

namespace zolk {

class ImageBuffer;

// What the caller asks for; 0 or ZOLK_DEFAULT leave sizes and levels to the file and the device,
// D3DFMT_UNKNOWN leaves the format to the file.
struct TextureRequest {
    UINT width;
    UINT height;
    UINT depth;
    UINT levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD filter;  // for the levels the file holds
    DWORD mipFilter;  // for the levels it does not
    D3DCOLOR colorKey;
    D3DRESOURCETYPE resourceType;  // texture, volume texture or cube texture
};

// Decodes `data` and makes the texture. `info` and `paletteOut` may be null.
[[nodiscard]] HRESULT TextureFromFileWorker(IDirect3DDevice8* device, const void* data, UINT size,
                                            const TextureRequest& request, ZolkImageInfo* info,
                                            PALETTEENTRY* paletteOut, ComPtr<IDirect3DBaseTexture8>& texture);

// The worker's second half on an image already decoded: a chain of levels, and for cube textures
// of six faces.
[[nodiscard]] HRESULT TextureFromImage(IDirect3DDevice8* device, const ImageBuffer& image,
                                       const TextureRequest& request, PALETTEENTRY* paletteOut,
                                       ComPtr<IDirect3DBaseTexture8>& texture);

}  // namespace zolk
