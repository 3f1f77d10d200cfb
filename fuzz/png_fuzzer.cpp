// Arbitrary bytes straight into the PNG reader; see reader_fuzz.h.
#include "reader_fuzz.h"
#include "zolk/image/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zolk::fuzz::RunReader(zolk::ReadPng, data, size);
}
