// Fill rate of the software rasteriser: full-screen textured quads at 1024x768 into A8R8G8B8,
// next to a memcpy of the same render target in the same run: memcpys/screen is how many copies
// of the render target's bytes one screenful of drawing costs (both timed by the wall clock).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/d3d8/raster/raster.h"
#include "sprite_states.h"

namespace {

using namespace zolk::platform::raster;
using zolk::platform::raster::bench::TLVertex;
using zolk::platform::raster::bench::UseSpriteStates;

// kTextureSize divides both screen sides exactly (1024 = 4 × 256, 768 = 3 × 256), so the tiling in
// BM_SpritesAtTextureSize covers the screen with twelve whole sprites and no partial ones.
constexpr UINT kWidth = 1024, kHeight = 768;
constexpr UINT kTextureSize = 256;

// One screenful of drawing is one textured quad over the whole target; the target is never cleared
// between draws, so each iteration writes over the last one's pixels.
struct Scene {
    std::vector<DWORD> target = std::vector<DWORD>(size_t(kWidth) * kHeight, 0xFF8080A4);
    std::vector<DWORD> texels = std::vector<DWORD>(size_t(kTextureSize) * kTextureSize);
    TextureView texture;
    RenderTargets targets;
    RasterState state;

    // The filter serves both magnification and minification, blend switches source-alpha blending
    // on, and color is the diffuse of all four vertices, which stage 0 multiplies into each texel.
    Scene(DWORD filter, bool blend, D3DCOLOR color)
    {
        DWORD seed = 12345;
        // A fixed-seed linear congruential step, wrapping modulo 2^32 in the DWORD, gives every
        // run the same noisy texels, including their alpha, so blending has varied inputs.
        for (DWORD& t : texels) {
            seed = seed * 1664525u + 1013904223u;
            t = seed;
        }
        texture.format = D3DFMT_A8R8G8B8;
        texture.levelCount = 1;
        texture.levels[0] = {reinterpret_cast<const BYTE*>(texels.data()), INT(kTextureSize * 4), kTextureSize,
                             kTextureSize};
        // The pitch is kWidth × 4 = 4096 bytes, one DWORD per A8R8G8B8 pixel.
        targets.color = {reinterpret_cast<BYTE*>(target.data()), INT(kWidth * 4), kWidth, kHeight, D3DFMT_A8R8G8B8};
        // state keeps the address of this Scene's texture member, so a copy of a Scene would still
        // sample the original's texels.
        UseSpriteStates(state, texture, filter, blend);
        // Corners at -0.5 and size - 0.5 put the edges half a pixel outside the pixel centres, so
        // exactly the 1024 × 768 centres are covered; the 256-texel texture is stretched over
        // them.
        quad[0] = {-0.5f, -0.5f, 0, 1, color, 0, 0};
        quad[1] = {kWidth - 0.5f, -0.5f, 0, 1, color, 1, 0};
        quad[2] = {kWidth - 0.5f, kHeight - 0.5f, 0, 1, color, 1, 1};
        quad[3] = {-0.5f, kHeight - 0.5f, 0, 1, color, 0, 1};
    }

    void Draw()
    {
        DrawPrimitives(targets, state, D3DPT_TRIANGLEFAN, 2, quad, 4, sizeof(TLVertex),
                       D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }

    // The quad is public so BM_SpritesAtTextureSize can move it between draws.
    TLVertex quad[4];
};

using Clock = std::chrono::steady_clock;

// One copy of the render target's bytes, warm, averaged over a hundred: the same-run baseline.
double RenderTargetCopySeconds()
{
    std::vector<DWORD> source(size_t(kWidth) * kHeight, 1), destination(size_t(kWidth) * kHeight);
    // This untimed copy touches the destination's pages first, so the timed copies pay for no
    // first-touch faults.
    std::memcpy(destination.data(), source.data(), source.size() * 4);
    constexpr int kCopies = 100;
    const auto start = Clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(destination.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // Mean seconds per copy; it is timed after Report takes its own time, so it never counts
    // toward the benchmark's seconds.
    return std::chrono::duration<double>(Clock::now() - start).count() / kCopies;
}

// Mpixel/s of the screenfuls drawn, and how many copies of the render target one screenful costs.
void Report(benchmark::State& state, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Each iteration counts one screenful, 1024 × 768 = 786432 pixels, about 0.79 Mpixel, whether
    // drawn as one quad or as twelve tiles.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
    // Seconds per screenful over seconds per copy: for example, 2 ms per screen against 0.25 ms
    // per copy reports 8. The max keeps a zero iteration count from dividing by zero.
    state.counters["memcpys/screen"] =
        seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / RenderTargetCopySeconds();
}

void BM_MemcpyRenderTarget(benchmark::State& state)
{
    // Unlike the baseline copy, the destination is not warmed first, so the first iteration may
    // include page faults.
    std::vector<DWORD> source(size_t(kWidth) * kHeight, 1), destination(size_t(kWidth) * kHeight);
    const auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_MemcpyRenderTarget)->Unit(benchmark::kMicrosecond);

void BM_TexturedLinearBlended(benchmark::State& state)
{
    Scene scene(D3DTEXF_LINEAR, true, 0xFFFFFFFF);
    const auto start = Clock::now();
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_TexturedLinearBlended)->Unit(benchmark::kMicrosecond);

void BM_TexturedLinearBlendedTinted(benchmark::State& state)
{
    // A non-white diffuse makes the modulation change every texel, and its 0x80 alpha byte scales
    // the texture's alpha by about a half before blending.
    Scene scene(D3DTEXF_LINEAR, true, 0x80FF8040);
    const auto start = Clock::now();
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_TexturedLinearBlendedTinted)->Unit(benchmark::kMicrosecond);

void BM_TexturedPointOpaque(benchmark::State& state)
{
    // Point sampling without blending: the cheapest of the three quad cases.
    Scene scene(D3DTEXF_POINT, false, 0xFFFFFFFF);
    const auto start = Clock::now();
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_TexturedPointOpaque)->Unit(benchmark::kMicrosecond);

// The demo's case: sprites drawn at their texture's size with the half-pixel offset, blended;
// twelve 256x256 sprites tile the screen.
void BM_SpritesAtTextureSize(benchmark::State& state)
{
    Scene scene(D3DTEXF_LINEAR, true, 0xFFFFFFFF);
    const auto start = Clock::now();
    for (auto _ : state) {
        // ty takes 0, 256 and 512 and tx takes 0, 256, 512 and 768, giving twelve draws per
        // iteration.
        for (UINT ty = 0; ty < kHeight; ty += kTextureSize)
            for (UINT tx = 0; tx < kWidth; tx += kTextureSize) {
                const float l = float(tx) - 0.5f, t = float(ty) - 0.5f;
                // Right and bottom are one texture size on, so each texel lands on exactly one
                // pixel.
                const float r = l + kTextureSize, b = t + kTextureSize;
                scene.quad[0] = {l, t, 0, 1, 0xFFFFFFFF, 0, 0};
                scene.quad[1] = {r, t, 0, 1, 0xFFFFFFFF, 1, 0};
                scene.quad[2] = {r, b, 0, 1, 0xFFFFFFFF, 1, 1};
                scene.quad[3] = {l, b, 0, 1, 0xFFFFFFFF, 0, 1};
                scene.Draw();
            }
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_SpritesAtTextureSize)->Unit(benchmark::kMicrosecond);

void BM_ClearRenderTarget(benchmark::State& state)
{
    // Only scene.targets is used, so the filter, blend and colour passed here do not matter.
    Scene scene(D3DTEXF_POINT, false, 0xFFFFFFFF);
    const D3DVIEWPORT8 viewport{0, 0, kWidth, kHeight, 0, 1};
    const auto start = Clock::now();
    for (auto _ : state) {
        // Only D3DCLEAR_TARGET is passed, with no rectangles (count 0, null list), filling the
        // target with the same colour the Scene starts with.
        Clear(scene.targets, viewport, 0, nullptr, D3DCLEAR_TARGET, 0xFF8080A4, 0, 0);
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_ClearRenderTarget)->Unit(benchmark::kMicrosecond);

}  // namespace
