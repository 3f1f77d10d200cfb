// Turning a height map into a map of unit surface normals.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"

// Which channel of the height map holds the heights.
#define ZOLK_CHANNEL_RED 1u
#define ZOLK_CHANNEL_BLUE 2u
#define ZOLK_CHANNEL_GREEN 4u
#define ZOLK_CHANNEL_ALPHA 8u
#define ZOLK_CHANNEL_LUMINANCE 16u  // 0.0721 blue + 0.7154 green + 0.2125 red

// Without a mirror flag the height map wraps around at that pair of edges; with one, the slope at
// the edge is the one-sided difference toward the inside.
#define ZOLK_NORMALMAP_MIRROR_U 0x10000u
#define ZOLK_NORMALMAP_MIRROR_V 0x20000u
#define ZOLK_NORMALMAP_MIRROR (ZOLK_NORMALMAP_MIRROR_U | ZOLK_NORMALMAP_MIRROR_V)
#define ZOLK_NORMALMAP_INVERTSIGN 0x80000u
#define ZOLK_NORMALMAP_COMPUTE_OCCLUSION 0x100000u  // alpha holds how open the texel is to the sky

// Writes into every level of `pTexture` the normals of the same level of `pSrcTexture` (same size
// and level count): n = normalise((left - right) * amplitude / 2, (up - down) * amplitude / 2, 1),
// stored as (n + 1) / 2 in red, green and blue. `pSrcPalette` is accepted and not used; Flags and
// Channel take ZOLK_DEFAULT (none, red). The two textures may be the same object.
ZOLK_API HRESULT WINAPI ZolkComputeNormalMap(IDirect3DTexture8* pTexture, IDirect3DTexture8* pSrcTexture,
                                             const PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel,
                                             float Amplitude);
