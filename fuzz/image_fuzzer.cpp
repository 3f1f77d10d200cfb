// Feeds arbitrary bytes to the image decoder: first only describing, then decoding, and reads
// every byte that the decoded buffers claim to hold, so that the address sanitizer sees any
// description that reaches outside real memory.
#include "zolk/format/format_info.h"
#include "zolk/image/image_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// Rows of blocks, not of pixels: 4x4 blocks for block-compressed formats.
UINT StoredRows(const zolk::ImageBuffer& level)
{
    const UINT blockHeight = zolk::LookupFormatInfo(level.format).blockHeight;
    return (level.height + blockHeight - 1) / blockHeight;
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
    if (FAILED(buffer.Decode(data, UINT(size), &decoded, true)))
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
