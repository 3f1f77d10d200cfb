// Texture sampling for a run of pixels: one level, point or linear filter, wrap, mirror, clamp,
// border or mirror-once addressing. The format's fetch is compiled into each span routine, so the
// texel loop makes no indirect calls.
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/texel_fetch.h"

namespace zolk::platform::raster {

struct Sampler;
using SampleSpanFunction = void (*)(const Sampler& sampler, const float* u, const float* v, int count, DWORD* out);
// Point samples of texel columns x, x + step, x + 2 step ... (at most 64 of them, before
// addressing) of texel row y: what the point span routine returns when the coordinates land there.
using SampleRowFunction = void (*)(const Sampler& sampler, int x, int step, int y, int count, DWORD* out);

constexpr float kCoordinateLimit = 16777216.0f;  // keeps float-to-int conversions defined

inline float LimitCoordinate(float t)
{
    t = t < kCoordinateLimit ? t : kCoordinateLimit;  // NaN becomes the limit
    return t > -kCoordinateLimit ? t : -kCoordinateLimit;
}

// floor() for limited values, without a library call.
inline int FloorToInt(float t)
{
    const int i = int(t);
    return i - int(t < float(i));
}

// The texel column (or row) that point sampling picks for coordinate t before addressing.
inline int PointTexelIndex(float t, int size) { return FloorToInt(LimitCoordinate(t * float(size))); }

struct Sampler {
    TextureLevelView level;
    int width = 1;
    int height = 1;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    D3DCOLOR border = 0;
    SampleSpanFunction sample = nullptr;
    SampleRowFunction sampleRow = nullptr;
};

// Prepares `sampler` for `texture` level `level` with `filter` (D3DTEXF_POINT, or LINEAR and
// anything better as linear); false when the format cannot be sampled or the level is empty.
bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler);

// Reference sampler for one coordinate pair, written for clarity; the span routines must agree with it.
DWORD SampleReference(const Sampler& sampler, TexelFetch fetch, bool linear, float u, float v);

}  // namespace zolk::platform::raster
