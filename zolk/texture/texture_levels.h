// Uniform access to the levels of the three texture kinds: a level is a surface of a texture or
// of one cube face, or a volume of a volume texture.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"

namespace zolk {

constexpr UINT kCubeFaces = 6;

inline UINT FaceCount(D3DRESOURCETYPE type) { return type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1; }

// Level `level` of face `face` (0 for textures) of a texture or cube texture.
[[nodiscard]] HRESULT GetLevelSurface(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                                      ComPtr<IDirect3DSurface8>& surface);
// Level `level` of a volume texture.
[[nodiscard]] HRESULT GetLevelVolume(IDirect3DBaseTexture8* texture, UINT level, ComPtr<IDirect3DVolume8>& volume);

}  // namespace zolk
