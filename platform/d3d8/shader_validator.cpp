/*
 * Implements the four exported shader validation entry points, which run a vertex or pixel stream
 * check and turn the first recorded fault into an optional message. Diagnosis::Fail keeps only the
 * first fault, in a brief and a detailed form. Validate chooses between the two forms by its debug
 * flag and copies the text onto the process heap.
 */
#include "platform/d3d8/shader_validator.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/d3d8types.h"
#include "platform/d3d8/shader_stream.h"
#include "platform/win32/heap.h"

namespace zolk::platform {

namespace shader {

bool Diagnosis::Fail(const Instruction* at, const char* opName, const char* briefText, const char* detailFormat, ...)
{
    // Only the first fault is kept. Later calls leave both texts unchanged.
    if (failed)
        return false;
    failed = true;
    // Passing briefText through "%s" keeps it from being read as a format, and the copy is cut at
    // 127 characters.
    std::snprintf(brief, sizeof brief, "%s", briefText);
    char text[192];
    va_list arguments;
    va_start(arguments, detailFormat);
    std::vsnprintf(text, sizeof text, detailFormat, arguments);
    va_end(arguments);
    // Faults tied to an instruction get its 1-based index and opcode name as a prefix.
    if (at)
        std::snprintf(detail, sizeof detail, "instruction %d (%s): %s", at->index, opName, text);
    else
        std::snprintf(detail, sizeof detail, "%s", text);
    return false;
}

}  // namespace shader

namespace {

using StreamCheck = bool (*)(const DWORD*, shader::Diagnosis&);

HRESULT Validate(const char* kind, StreamCheck check, const DWORD* stream, bool debug, BOOL returnErrors, char** errors)
{
    // Cleared first, so success, a refused allocation or an unrequested message all leave *errors
    // null.
    if (errors)
        *errors = nullptr;
    shader::Diagnosis diagnosis;
    // A null stream is recorded as a fault rather than passed to the check.
    if (!stream)
        diagnosis.Fail(nullptr, "", "no shader", "the shader pointer is null");
    else
        check(stream, diagnosis);
    if (!diagnosis.failed)
        return S_OK;
    // Text is produced only when both returnErrors and errors are set, but the result is E_FAIL
    // either way.
    if (returnErrors && errors) {
        char text[384];
        if (debug)
            std::snprintf(text, sizeof text, "(Validation Error) %s shader: %s", kind, diagnosis.detail);
        else
            std::snprintf(text, sizeof text, "(Validation Error) %s shader: %s", kind, diagnosis.brief);
        const std::size_t length = std::strlen(text) + 1;
        // If the heap refuses the block, *errors stays null and E_FAIL is still returned.
        if (void* copy = HeapAlloc(GetProcessHeap(), 0, length)) {
            std::memcpy(copy, text, length);
            *errors = static_cast<char*>(copy);
        }
    }
    return E_FAIL;
}

}  // namespace

// The non-debug entry points report the brief text, and both ignore the caps argument.
extern "C" HRESULT ValidateVertexShader(const DWORD* pFunction, const DWORD*, const D3DCAPS8*, BOOL bReturnErrors,
                                        char** ppErrors)
{
    return Validate("vertex", &shader::ValidateVertexStream, pFunction, false, bReturnErrors, ppErrors);
}

extern "C" HRESULT ValidatePixelShader(const DWORD* pFunction, const D3DCAPS8*, BOOL bReturnErrors, char** ppErrors)
{
    return Validate("pixel", &shader::ValidatePixelStream, pFunction, false, bReturnErrors, ppErrors);
}

// The debug entry points report the detailed text, including the instruction index when one is
// known.
extern "C" HRESULT ValidateVertexShaderDebug(const DWORD* pFunction, const DWORD*, const D3DCAPS8*, BOOL bReturnErrors,
                                             char** ppErrors)
{
    return Validate("vertex", &shader::ValidateVertexStream, pFunction, true, bReturnErrors, ppErrors);
}

extern "C" HRESULT ValidatePixelShaderDebug(const DWORD* pFunction, const D3DCAPS8*, BOOL bReturnErrors,
                                            char** ppErrors)
{
    return Validate("pixel", &shader::ValidatePixelStream, pFunction, true, bReturnErrors, ppErrors);
}

}  // namespace zolk::platform
