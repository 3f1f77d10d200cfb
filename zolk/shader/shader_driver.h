// The assembly driver shared by the entry points: one source in memory to the three results.
#pragma once

#include "zolk/shader/shader_assembly.h"

namespace zolk {

struct ShaderOutputs {
    IZolkBuffer** constants;
    IZolkBuffer** tokens;
    IZolkBuffer** errors;
};

// `fileName` may be null (no name). Never throws; the result is that of the assembly.
HRESULT AssembleShader(const void* source, std::size_t length, const char* fileName, UINT firstLine, DWORD flags,
                       const ShaderOutputs& outputs);

// Sets each requested output to null.
void ClearShaderOutputs(const ShaderOutputs& outputs);

}  // namespace zolk
