// Arbitrary bytes straight into the JPEG reader; see reader_fuzz.h.
#include "reader_fuzz.h"
#include "zolk/image/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zolk::fuzz::RunReader(zolk::ReadJpeg, data, size);
}
