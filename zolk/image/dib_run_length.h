// The run-length streams of device-independent bitmaps (8-bit and 4-bit indices), decoded into a
// buffer of one index byte per pixel.
#pragma once

#include "zolk/image/byte_reader.h"
#include "zolk/image/image_buffer.h"

namespace zolk {

// The buffer's `pixels` (rowPitch x height bytes) must be allocated and cleared: pixels that the
// stream skips keep their value. The stream starts at the bottom row. A run or a delta that reaches
// past the end of a row, and a stream that ends before its end-of-bitmap code, give E_FAIL; a delta
// or end of row leaving the top of the image ends the decoding successfully.
[[nodiscard]] HRESULT DecodeRunLength8(ImageBuffer& buffer, ByteSpan& stream);
[[nodiscard]] HRESULT DecodeRunLength4(ImageBuffer& buffer, ByteSpan& stream);

}  // namespace zolk
