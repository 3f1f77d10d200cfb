// Shader assembly: vertex and pixel shader source text (vs.1.0-1.1, ps.1.0-1.4) to Direct3D 8
// shader token streams, checked by the runtime's own validators, with the messages as text.
#pragma once

#include "platform/win32/types.h"
#include "zolk/api.h"

inline constexpr IID IID_IZolkBuffer = {0x8BA5FB08, 0x5195, 0x40E2, {0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02}};

// A reference-counted block of bytes: token streams, constant definitions and error texts.
struct IZolkBuffer : IUnknown {
    virtual LPVOID STDMETHODCALLTYPE GetData() = 0;
    virtual DWORD STDMETHODCALLTYPE GetSize() = 0;

protected:
    ~IZolkBuffer() = default;
};

// Flags of the assembly entry points; other bits are ignored.
constexpr DWORD ZOLKASM_DEBUGINFO = 1;  // file, line and source-text comments in the token stream
constexpr DWORD ZOLKASM_NOVALIDATION = 2;  // skip the runtime's validation

// A buffer whose data starts on a 16-byte boundary.
ZOLK_API HRESULT WINAPI ZolkCreateBuffer(DWORD NumBytes, IZolkBuffer** ppBuffer);

// Each output is optional and set to null first. ppConstants receives a vertex shader's constant
// definitions (five words each); a pixel shader's stand in its token stream. The result is
// ZOLKERR_INVALIDDATA when the source has errors, and ppErrors then holds one line per message.
ZOLK_API HRESULT WINAPI ZolkAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags, IZolkBuffer** ppConstants,
                                           IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors);
ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromFileA(LPCSTR pSrcFile, DWORD Flags, IZolkBuffer** ppConstants,
                                                    IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors);
ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromFileW(LPCWSTR pSrcFile, DWORD Flags, IZolkBuffer** ppConstants,
                                                    IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors);
// The resource is raw data (RT_RCDATA) of `hSrcModule`.
ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, DWORD Flags,
                                                        IZolkBuffer** ppConstants, IZolkBuffer** ppCompiledShader,
                                                        IZolkBuffer** ppErrors);
ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource, DWORD Flags,
                                                        IZolkBuffer** ppConstants, IZolkBuffer** ppCompiledShader,
                                                        IZolkBuffer** ppErrors);
