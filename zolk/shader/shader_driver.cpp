// Runs one assembly, lays out the token stream, asks the runtime to validate it and hands out
// the results.
#include "zolk/shader/shader_driver.h"

#include <clocale>
#include <cstring>
#include <locale.h>

#include "platform/d3d8/d3d8caps.h"
#include "platform/registry/registry.h"
#include "platform/win32/heap.h"
#include "platform/win32/modules.h"
#include "zolk/core/com_ptr.h"
#include "zolk/core/result.h"
#include "zolk/shader/shader_assembler.h"
#include "zolk/shader/zolk_buffer.h"

namespace zolk {

namespace {

// Written after the version word as a nine-word comment; kBannerComment is the comment token
// 0xFFFE with 9 in its upper half.
constexpr char kBanner[] = "ZOLK8 Shader Assembler Version 0.91";
static_assert(sizeof kBanner == 36, "the banner fills nine words with its NUL");
constexpr std::uint32_t kBannerComment = 0x0009FFFEu;
constexpr std::uint32_t kEndToken = 0x0000FFFFu;

using ValidateVertexShaderFunction = HRESULT(WINAPI*)(const DWORD* function, const DWORD* declaration,
                                                      const D3DCAPS8* caps, BOOL returnErrors, char** errors);
using ValidatePixelShaderFunction = HRESULT(WINAPI*)(const DWORD* function, const D3DCAPS8* caps, BOOL returnErrors,
                                                     char** errors);

// Numbers are read in the "C" convention whatever the caller's locale. The switch is made for
// this thread only, so assemblies on other threads and the rest of the process are not affected.
class CNumericLocale {
public:
    // The "C" locale object is created once per process and kept; if it cannot be made, nothing is
    // switched and the destructor has nothing to restore.
    CNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

HRESULT CreatePlain(std::size_t size, ComPtr<IZolkBuffer>& buffer)
{
    // A size that does not fit the DWORD the buffer takes is refused as out of memory.
    if (size > 0xFFFFFFFFu)
        return E_OUTOFMEMORY;
    PlainBuffer* created = nullptr;
    ZOLK_TRY(PlainBuffer::Create(DWORD(size), &created));
    buffer = ComPtr<IZolkBuffer>::Adopt(created);
    return S_OK;
}

std::uint8_t* CopyWords(std::uint8_t* out, const TokenStack& words)
{
    // An empty stack may have no storage yet, so memcpy is skipped; the returned pointer is just
    // past the copied words.
    if (words.Count() != 0)
        std::memcpy(out, words.Data(), words.Count() * 4);
    return out + words.Count() * 4;
}

HRESULT BuildTokenBuffer(const ShaderAssembler& assembler, ComPtr<IZolkBuffer>& buffer)
{
    const TokenStack& definitions = assembler.Definitions();
    const TokenStack& instructions = assembler.Instructions();
    // The 48 bytes are the version word, the banner comment word, the 36-byte banner and the end
    // token; a vertex shader with 10 instruction words needs 48 + 40 = 88 bytes, and its
    // definitions are left out.
    const std::size_t size = 48 + instructions.Count() * 4 + (assembler.IsPixelShader() ? definitions.Count() * 4 : 0);
    ZOLK_TRY(CreatePlain(size, buffer));
    auto* out = static_cast<std::uint8_t*>(buffer->GetData());
    const std::uint32_t header[2] = {assembler.Version(), kBannerComment};
    std::memcpy(out, header, sizeof header);
    std::memcpy(out + 8, kBanner, sizeof kBanner);
    out += 8 + sizeof kBanner;
    // Pixel definitions sit between the banner and the instructions.
    if (assembler.IsPixelShader())
        out = CopyWords(out, definitions);
    out = CopyWords(out, instructions);
    std::memcpy(out, &kEndToken, 4);
    return S_OK;
}

bool DebugRuntimeWanted()
{
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Direct3D", &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status =
        RegQueryValueExA(key, "LoadDebugRuntime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Only a 4-byte DWORD value other than zero asks for the debug runtime; a missing key or value
    // means no.
    return status == ERROR_SUCCESS && type == REG_DWORD && size == 4 && value != 0;
}

HMODULE FindRuntime(const char* name)
{
    // Loaded once for the rest of the process: the runtime is never unloaded.
    if (HMODULE module = GetModuleHandleA(name))
        return module;
    return LoadLibraryA(name);
}

// The runtime's verdict on the token stream; the validator's text, if any, becomes a message.
void Validate(ShaderAssembler& assembler, const IZolkBuffer& tokens, bool wantText)
{
    HMODULE runtime = nullptr;
    // The debug runtime is tried first when asked for, and the plain one otherwise or when it is
    // missing; without a runtime or an entry point the stream goes unvalidated and the assembly is
    // not marked failed.
    if (DebugRuntimeWanted())
        runtime = FindRuntime("d3d8d.dll");
    if (!runtime)
        runtime = FindRuntime("d3d8.dll");
    if (!runtime)
        return;
    const FARPROC entry =
        GetProcAddress(runtime, assembler.IsPixelShader() ? "ValidatePixelShader" : "ValidateVertexShader");
    if (!entry)
        return;
    const auto* stream = static_cast<const DWORD*>(const_cast<IZolkBuffer&>(tokens).GetData());
    char* text = nullptr;
    // The validator is asked for text only when the caller wants errors; caps are passed as null.
    char** textOut = wantText ? &text : nullptr;
    HRESULT hr;
    if (assembler.IsPixelShader())
        hr = reinterpret_cast<ValidatePixelShaderFunction>(reinterpret_cast<void (*)()>(entry))(stream, nullptr,
                                                                                                wantText, textOut);
    else
        hr = reinterpret_cast<ValidateVertexShaderFunction>(reinterpret_cast<void (*)()>(entry))(
            stream, nullptr, nullptr, wantText, textOut);
    if (FAILED(hr))
        assembler.SetFailed();
    // The message list keeps its own copy, so the validator's text is released right after it is
    // added.
    if (text) {
        assembler.Messages().Add(text);
        HeapFree(GetProcessHeap(), 0, text);
    }
}

HRESULT BuildErrorBuffer(MessageList& messages, ComPtr<IZolkBuffer>& buffer)
{
    // One byte per message for its newline, plus one for the final NUL: two messages of 10 and 20
    // characters take 2 + 30 + 1 = 33 bytes.
    ZOLK_TRY(CreatePlain(messages.Count() + messages.TotalLength() + 1, buffer));
    auto* out = static_cast<char*>(buffer->GetData());
    for (std::size_t i = 0; i < messages.Count(); ++i) {
        const std::size_t length = std::strlen(messages.At(i));
        std::memcpy(out, messages.At(i), length);
        out += length;
        *out++ = '\n';
    }
    *out = 0;
    return S_OK;
}

}  // namespace

void ClearShaderOutputs(const ShaderOutputs& outputs)
{
    // Clearing first means any early return leaves every requested output null.
    for (IZolkBuffer** output : {outputs.constants, outputs.tokens, outputs.errors}) {
        if (output)
            *output = nullptr;
    }
}

HRESULT AssembleShader(const void* source, std::size_t length, const char* fileName, UINT firstLine, DWORD flags,
                       const ShaderOutputs& outputs)
{
    ClearShaderOutputs(outputs);
    // Rejected after clearing, so the caller still gets null outputs.
    if (!source || length == 0)
        return D3DERR_INVALIDCALL;

    ShaderAssembler assembler;
    assembler.Begin(static_cast<const char*>(source), length, fileName, firstLine, (flags & ZOLKASM_DEBUGINFO) != 0);
    {
        // The locale switch lasts only for the parse, where numbers are read, and is undone when
        // this scope ends.
        CNumericLocale numbers;
        if (assembler.Parse() != 0)
            assembler.SetFailed();
    }

    // Buffers are built only after a clean parse, but messages are returned either way.
    if (!assembler.Failed()) {
        // Vertex definitions become their own buffer of raw words; pixel definitions are already
        // part of the token stream.
        if (outputs.constants && !assembler.IsPixelShader()) {
            ComPtr<IZolkBuffer> constants;
            ZOLK_TRY(CreatePlain(assembler.Definitions().Count() * 4, constants));
            CopyWords(static_cast<std::uint8_t*>(constants->GetData()), assembler.Definitions());
            *outputs.constants = constants.Detach();
        }
        const bool validate = (flags & ZOLKASM_NOVALIDATION) == 0;
        // Without a token buffer for the caller, one is still made for the validator.
        if (outputs.tokens || validate) {
            ComPtr<IZolkBuffer> tokens;
            ZOLK_TRY(BuildTokenBuffer(assembler, tokens));
            if (validate) {
                // An empty body is reported instead of validated, and the report marks the
                // assembly failed.
                if (assembler.Instructions().Count() == 0)
                    assembler.Report("statement expected");
                else
                    Validate(assembler, *tokens, outputs.errors != nullptr);
            }
            if (outputs.tokens)
                *outputs.tokens = tokens.Detach();
        }
    }

    MessageList& messages = assembler.Messages();
    // An error buffer is made only when there is message text to put in it.
    if (outputs.errors && messages.Count() != 0 && messages.TotalLength() != 0) {
        ComPtr<IZolkBuffer> errors;
        ZOLK_TRY(BuildErrorBuffer(messages, errors));
        *outputs.errors = errors.Detach();
    }
    return assembler.Failed() ? ZOLKERR_INVALIDDATA : S_OK;
}

}  // namespace zolk
