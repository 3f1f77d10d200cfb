// What the sprite renderer draws with: its pre-transformed vertex, and the states it sets for a
// draw (stage 0 modulates the texture by the diffuse colour, clamped, without culling; blending
// source alpha over the target when asked).
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster::bench {

struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

inline void UseSpriteStates(RasterState& state, const TextureView& texture, DWORD filter, bool blend)
{
    state.cullMode = D3DCULL_NONE;
    StageState& s = state.stages[0];
    s.texture = &texture;
    s.colorOp = s.alphaOp = D3DTOP_MODULATE;
    s.colorArg1 = s.alphaArg1 = D3DTA_TEXTURE;
    s.colorArg2 = s.alphaArg2 = D3DTA_DIFFUSE;
    s.addressU = s.addressV = D3DTADDRESS_CLAMP;
    s.magFilter = s.minFilter = filter;
    state.alphaBlendEnable = blend;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
}

}  // namespace zolk::platform::raster::bench
