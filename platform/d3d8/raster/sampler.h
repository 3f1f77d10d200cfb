// Texture sampling for a run of pixels: one level, point or linear filter, wrap, mirror, clamp,
// border or mirror-once addressing. The format's fetch is compiled into each span routine, so the
// texel loop makes no indirect calls.
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/texel_fetch.h"

namespace zolk::platform::raster {

struct Sampler;
using SampleSpanFunction = void (*)(const Sampler& sampler, const float* u, const float* v, int count, DWORD* out);
// Cube and volume textures take three coordinates per pixel.
using SampleSpan3Function = void (*)(const Sampler& sampler, const float* u, const float* v, const float* w, int count,
                                     DWORD* out);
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

// For cube textures `faces` points at the chosen level's six faces and `width` = `height` is
// their size; for volume textures `level` and `depth` describe the chosen level. Either way
// `sample3` is set and `sample` is not.
struct Sampler {
    TextureLevelView level;
    int width = 1;
    int height = 1;
    int depth = 1;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD addressW = D3DTADDRESS_WRAP;
    D3DCOLOR border = 0;
    SampleSpanFunction sample = nullptr;
    SampleRowFunction sampleRow = nullptr;
    SampleSpan3Function sample3 = nullptr;
    const TextureLevelView* faces = nullptr;
};

// The face a cube texture direction (x, y, z) falls on, and its coordinates there (0..1 across
// the face when the direction is finite): the major axis decides, x before y before z on ties,
// and zero counts as positive. The zero direction gives face +x at its centre.
struct CubeFaceCoordinates {
    int face;
    float s, t;
};
CubeFaceCoordinates CubeFaceOf(float x, float y, float z);

// Prepares `sampler` for `texture` level `level` with `filter` (D3DTEXF_POINT, or LINEAR and
// anything better as linear); false when the format cannot be sampled or the level is empty.
// Cube faces clamp at their edges whatever the addressing modes: a face's texels never wrap onto
// its own opposite edge.
bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler);

// Reference sampler for one coordinate pair, written for clarity; the span routines must agree with it.
DWORD SampleReference(const Sampler& sampler, TexelFetch fetch, bool linear, float u, float v);

}  // namespace zolk::platform::raster
