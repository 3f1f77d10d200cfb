// Feeds arbitrary bytes to the image decoder: first only describing, then decoding, and reads
// every byte that the decoded buffers claim to hold, so that the address sanitizer sees any
// description that reaches outside real memory.
#include "zolk/image/image_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

constexpr D3DFORMAT kBlockFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};

// Rows of 4x4 blocks, not of pixels, for block-compressed formats.
UINT StoredRows(const zolk::ImageBuffer& level)
{
    const bool blocks =
        std::find(std::begin(kBlockFormats), std::end(kBlockFormats), level.format) != std::end(kBlockFormats);
    return blocks ? (level.height + 3) / 4 : level.height;
}

unsigned TouchLevel(const zolk::ImageBuffer& level)
{
    const D3DBOX& box = level.box;
    if (box.Left != 0 || box.Top != 0 || box.Front != 0 || box.Right != level.width || box.Bottom != level.height ||
        box.Back != level.depth)
        std::abort();
    unsigned sum = 0;
    const std::size_t slices = level.slicePitch ? level.depth : 1;
    const std::size_t sliceBytes =
        level.slicePitch ? level.slicePitch : std::size_t(level.rowPitch) * StoredRows(level);
    for (std::size_t i = 0; i < slices * sliceBytes; ++i)
        sum += level.pixels[i];
    if (level.palette) {
        for (int i = 0; i < 256; ++i)
            sum += level.palette[i].peFlags;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    ZolkImageInfo described = {};
    const HRESULT describeResult = ZolkGetImageInfoFromFileInMemory(data, UINT(size), &described);

    zolk::ImageBuffer buffer;
    ZolkImageInfo decoded = {};
    if (FAILED(buffer.Decode(data, UINT(size), &decoded, TRUE)))
        return 0;
    // Describing needs less than decoding: whatever decodes can also be described, alike.
    if (FAILED(describeResult) || described.width != decoded.width || described.height != decoded.height ||
        described.format != decoded.format || described.mipLevels != decoded.mipLevels)
        std::abort();
    volatile unsigned sink = 0;
    for (const zolk::ImageBuffer* face = &buffer; face; face = face->nextFace)
        for (const zolk::ImageBuffer* level = face; level; level = level->nextLevel)
            sink = sink + TouchLevel(*level);
    return 0;
}
