// Arbitrary bytes straight into the PPM reader; see reader_fuzz.h.
#include "reader_fuzz.h"
#include "zolk/image/ppm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zolk::fuzz::RunReader(zolk::ReadPpm, data, size);
}
