// Filling the mip levels of a texture below a source level from that level's contents.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"

// `pPalette` serves as source and destination palette of every level. SrcLevel ZOLK_DEFAULT is
// level 0. Filter ZOLK_DEFAULT is the box filter for power-of-two textures, else dithered
// triangle filtering; cube textures always filter with mirrored edges. Point and box filtering
// make each level from the one above it, the other filters every level from the source level.
ZOLK_API HRESULT WINAPI ZolkFilterTexture(IDirect3DBaseTexture8* pBaseTexture, const PALETTEENTRY* pPalette,
                                          UINT SrcLevel, DWORD Filter);
