// The worker behind the three requirement checks, shared with the texture-from-file pipeline.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace zolk {

// Corrects the request in place for `resourceType` (texture, volume texture or cube texture).
// Null pointers are absent values. D3DERR_INVALIDCALL for a null device, usage bits outside
// render target, depth stencil, write-only and dynamic, or an unknown pool; D3DERR_NOTAVAILABLE
// when the device takes no format of the table.
[[nodiscard]] HRESULT CheckResourceRequirements(IDirect3DDevice8* device, DWORD usage, UINT* width, UINT* height,
                                                UINT* depth, UINT* levels, D3DFORMAT* format, D3DPOOL pool,
                                                D3DRESOURCETYPE resourceType);

}  // namespace zolk
