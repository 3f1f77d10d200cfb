// Texture sampling for a run of pixels: one level, point or linear filter, wrap, mirror, clamp,
// border or mirror-once addressing. The format's fetch is compiled into each span routine, so the
// texel loop makes no indirect calls.
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/texel_fetch.h"

namespace zolk::platform::raster {

struct Sampler;
using SampleSpanFunction = void (*)(const Sampler& sampler, const float* u, const float* v, int count, DWORD* out);

struct Sampler {
    TextureLevelView level;
    int width = 1;
    int height = 1;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    D3DCOLOR border = 0;
    SampleSpanFunction sample = nullptr;
};

// Prepares `sampler` for `texture` level `level` with `filter` (D3DTEXF_POINT, or LINEAR and
// anything better as linear); false when the format cannot be sampled or the level is empty.
bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler);

// Reference sampler for one coordinate pair, written for clarity; the span routines must agree with it.
DWORD SampleReference(const Sampler& sampler, TexelFetch fetch, bool linear, float u, float v);

}  // namespace zolk::platform::raster
