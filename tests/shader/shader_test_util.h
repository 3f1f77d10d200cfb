// Helpers for the shader tests: assembling a source and reading the results as words and text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zolk/core/result.h"
#include "zolk/shader/shader_assembly.h"

namespace zolk::test {

struct Assembly {
    HRESULT hr = E_FAIL;
    bool hasConstants = false;
    bool hasTokens = false;
    bool hasErrors = false;
    std::vector<std::uint32_t> constants;
    std::vector<std::uint32_t> tokens;
    std::string errors;  // without the final NUL
    std::size_t errorBufferSize = 0;
};

inline std::vector<std::uint32_t> Words(IZolkBuffer* buffer)
{
    std::vector<std::uint32_t> words(buffer->GetSize() / 4);
    if (!words.empty())
        std::memcpy(words.data(), buffer->GetData(), words.size() * 4);
    return words;
}

inline Assembly Assemble(const std::string& source, DWORD flags = 0)
{
    Assembly result;
    IZolkBuffer* constants = nullptr;
    IZolkBuffer* tokens = nullptr;
    IZolkBuffer* errors = nullptr;
    result.hr = ZolkAssembleShader(source.data(), UINT(source.size()), flags, &constants, &tokens, &errors);
    if (constants) {
        result.hasConstants = true;
        result.constants = Words(constants);
        constants->Release();
    }
    if (tokens) {
        result.hasTokens = true;
        result.tokens = Words(tokens);
        tokens->Release();
    }
    if (errors) {
        result.hasErrors = true;
        result.errorBufferSize = errors->GetSize();
        result.errors.assign(static_cast<const char*>(errors->GetData()), errors->GetSize() - 1);
        errors->Release();
    }
    return result;
}

// The words after the version, the banner comment and the banner, without the end token.
inline std::vector<std::uint32_t> Body(const Assembly& assembly)
{
    if (assembly.tokens.size() < 12)
        return {};
    return {assembly.tokens.begin() + 11, assembly.tokens.end() - 1};
}

inline std::uint32_t FloatWord(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace zolk::test
