// Feeds arbitrary bytes to the DDS reader directly and reads every byte that each face, level and
// palette claims to hold, so that the address sanitizer sees any level described past the input.
// Whatever is read must also describe a chain that the writer accepts.
#include "zolk/format/format_info.h"
#include "zolk/image/dds_format.h"
#include "zolk/image/dds_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

unsigned TouchLevel(const zolk::ImageBuffer& level)
{
    const zolk::DdsLevelSize size = zolk::DdsLevelSizeOf(zolk::DdsUnitOf(level.format), level.width, level.height);
    if (size.rowPitch != level.rowPitch || size.slice != level.slicePitch || level.depth == 0 || level.ownsPixels)
        std::abort();
    unsigned sum = 0;
    const std::size_t bytes = std::size_t(level.slicePitch) * level.depth;
    for (std::size_t i = 0; i < bytes; ++i)
        sum += level.pixels[i];
    if (level.palette) {
        for (int i = 0; i < 256; ++i)
            sum += level.palette[i].peRed + level.palette[i].peFlags;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    zolk::ImageBuffer buffer;
    buffer.loadPixels = true;
    if (FAILED(zolk::ReadDds(buffer, data, UINT(size))))
        return 0;
    const bool palettised = zolk::LookupFormatInfo(buffer.format).kind == zolk::FormatKind::Palette;
    if (palettised != (buffer.palette != nullptr))
        std::abort();
    volatile unsigned sink = 0;
    unsigned faces = 0;
    for (const zolk::ImageBuffer* face = &buffer; face; face = face->nextFace, ++faces)
        for (const zolk::ImageBuffer* level = face; level; level = level->nextLevel)
            sink = sink + TouchLevel(*level);
    if (faces != 1 && faces != 6)
        std::abort();
    return 0;
}
