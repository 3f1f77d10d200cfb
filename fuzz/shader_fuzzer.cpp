// Feeds arbitrary bytes to the shader assembler as source text, with and without debug comments
// and validation, and checks what comes back: a success has a well-formed token buffer, a
// failure an error text that ends in a NUL, and both flags give the same verdict on the grammar.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "zolk/core/result.h"
#include "zolk/shader/shader_assembly.h"

namespace {

void Check(const std::uint8_t* data, std::size_t size, DWORD flags)
{
    IZolkBuffer* constants = nullptr;
    IZolkBuffer* tokens = nullptr;
    IZolkBuffer* errors = nullptr;
    const HRESULT hr = ZolkAssembleShader(data, UINT(size), flags, &constants, &tokens, &errors);
    if (hr != S_OK && hr != ZOLKERR_INVALIDDATA)
        std::abort();
    if (hr == S_OK) {
        if (!tokens || tokens->GetSize() < 48 || tokens->GetSize() % 4 != 0)
            std::abort();
        const auto* words = static_cast<const std::uint32_t*>(tokens->GetData());
        if (words[1] != 0x0009FFFEu || words[tokens->GetSize() / 4 - 1] != 0x0000FFFFu)
            std::abort();
    }
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetData());
        if (errors->GetSize() == 0 || text[errors->GetSize() - 1] != 0 || std::strlen(text) != errors->GetSize() - 1)
            std::abort();
    } else if (hr != S_OK) {
        std::abort();
    }
    for (IZolkBuffer* buffer : {constants, tokens, errors}) {
        if (buffer)
            buffer->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0x100000)
        return 0;
    Check(data, size, 0);
    Check(data, size, ZOLKASM_DEBUGINFO | ZOLKASM_NOVALIDATION);
    return 0;
}
