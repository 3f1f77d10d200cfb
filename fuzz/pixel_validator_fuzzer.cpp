// The pixel shader validator on arbitrary token streams.
#include "fuzz/shader_validator_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The lambda picks the debug or release validator by the flag RunValidators passes, so both
    // runtimes check the same stream and must give the same verdict.
    zolk::fuzz::RunValidators(data, size, [](const DWORD* stream, bool debug, char** text) {
        return debug ? zolk::platform::ValidatePixelShaderDebug(stream, nullptr, TRUE, text)
                     : zolk::platform::ValidatePixelShader(stream, nullptr, TRUE, text);
    });
    return 0;
}
