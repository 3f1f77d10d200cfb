// The runtime's shader validators, exported by "d3d8.dll" and "d3d8d.dll" as
// "ValidateVertexShader" and "ValidatePixelShader": they check an assembled vs.1.0-1.1 or
// ps.1.0-1.4 token stream against the rules of its version. The debug runtime gives the same
// verdicts with a more detailed message (instruction number, opcode and the exact fault).
#pragma once

#include "platform/d3d8/d3d8caps.h"

namespace zolk::platform {

// The stream runs from the version token to the end token 0x0000FFFF; nothing past the end
// token is read. With bReturnErrors and ppErrors, a failure's text is returned in memory of
// the process heap (free it with HeapFree). The caps may be null: then the version's minimum
// register counts apply. Device declarations are not checked.
extern "C" HRESULT ValidateVertexShader(const DWORD* pFunction, const DWORD* pDeclaration, const D3DCAPS8* pCaps,
                                        BOOL bReturnErrors, char** ppErrors);
extern "C" HRESULT ValidatePixelShader(const DWORD* pFunction, const D3DCAPS8* pCaps, BOOL bReturnErrors,
                                       char** ppErrors);

// The debug runtime's exports under the same names.
extern "C" HRESULT ValidateVertexShaderDebug(const DWORD* pFunction, const DWORD* pDeclaration, const D3DCAPS8* pCaps,
                                             BOOL bReturnErrors, char** ppErrors);
extern "C" HRESULT ValidatePixelShaderDebug(const DWORD* pFunction, const D3DCAPS8* pCaps, BOOL bReturnErrors,
                                            char** ppErrors);

}  // namespace zolk::platform
