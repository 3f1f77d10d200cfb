// One image reader on arbitrary bytes, called directly as ImageBuffer::Decode would call it: first
// describing only, then decoding, after which every byte the buffer claims to hold is read, so that
// the address sanitizer sees a description reaching outside real memory.
#pragma once

#include "zolk/image/image_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zolk::fuzz {

using Reader = HRESULT (*)(ImageBuffer& buffer, const BYTE* data, UINT size);

inline unsigned TouchImage(const ImageBuffer& buffer)
{
    unsigned sum = 0;
    const std::size_t bytes = std::size_t(buffer.rowPitch) * buffer.height;
    for (std::size_t i = 0; i < bytes; ++i)
        sum += buffer.pixels[i];
    if (buffer.palette) {
        for (int i = 0; i < 256; ++i)
            sum += buffer.palette[i].peRed + buffer.palette[i].peFlags;
    }
    return sum;
}

inline int RunReader(Reader read, const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    ImageBuffer described;
    described.loadPixels = false;
    const HRESULT describeResult = read(described, data, UINT(size));

    ImageBuffer decoded;
    decoded.loadPixels = true;
    if (FAILED(read(decoded, data, UINT(size))))
        return 0;
    // Describing needs less than decoding: whatever decodes can also be described, alike.
    if (FAILED(describeResult) || described.width != decoded.width || described.height != decoded.height ||
        described.format != decoded.format || described.rowPitch != decoded.rowPitch || decoded.depth != 1 ||
        decoded.width == 0 || decoded.height == 0 || !decoded.pixels)
        std::abort();
    volatile unsigned sink = TouchImage(decoded);
    (void)sink;
    return 0;
}

}  // namespace zolk::fuzz
