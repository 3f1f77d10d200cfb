// Filling every level, cube face and slice of a texture with colours that a caller's function
// computes for each texel.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/math/types.h"

// Called once per texel, in row order: store the texel's colour (r, g, b, a as x, y, z, w) in
// `pOut`, which starts as (0, 0, 0, 0). `pTexCoord` is the texel's centre in 0 ... 1 and
// `pTexelSize` the size of one texel in the same units.
typedef void (*ZolkFill2D)(ZolkVector4* pOut, const ZolkVector2* pTexCoord, const ZolkVector2* pTexelSize,
                           LPVOID pData);
// For volumes `pTexCoord` is the texel's centre in 0 ... 1; for cube faces it is the direction from
// the cube's centre through the texel's centre, not normalised (the major axis is +-1), and the
// texel size is 0 along the face's major axis.
typedef void (*ZolkFill3D)(ZolkVector4* pOut, const ZolkVector3* pTexCoord, const ZolkVector3* pTexelSize,
                           LPVOID pData);

// Each encodes the colours through the level's pixel codec with ordered dithering; values outside
// the format's range saturate. Levels of the default pool are written through a scratch copy.
ZOLK_API HRESULT WINAPI ZolkFillTexture(IDirect3DTexture8* pTexture, ZolkFill2D pFunction, LPVOID pData);
ZOLK_API HRESULT WINAPI ZolkFillCubeTexture(IDirect3DCubeTexture8* pCubeTexture, ZolkFill3D pFunction, LPVOID pData);
ZOLK_API HRESULT WINAPI ZolkFillVolumeTexture(IDirect3DVolumeTexture8* pVolumeTexture, ZolkFill3D pFunction,
                                              LPVOID pData);
