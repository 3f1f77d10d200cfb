// The demo's frame without the device: clear the 1024x768 back buffer, draw the 64x64 sprite a
// hundred times where the demo puts it (each sprite its own draw, as each has its own Begin/End),
// and present the frame to a window-less presenter. Reported in frames per second, next to the
// memcpy of the render target in the same run (BM_MemcpyRenderTarget).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/d3d8/raster/raster.h"
#include "platform/window/presenter.h"
#include "sprite_states.h"

namespace {

using namespace zolk::platform::raster;
using zolk::platform::raster::bench::TLVertex;
using zolk::platform::raster::bench::UseSpriteStates;

constexpr UINT kWidth = 1024, kHeight = 768;
constexpr UINT kSprites = 100;
constexpr D3DCOLOR kBackground = 0xFF8080A4;

struct LVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// segment.tga: 32-bit, uncompressed, bottom-up; a procedural ring of the same kind when it is missing.
std::vector<DWORD> LoadSprite(UINT size)
{
    std::vector<DWORD> texels(size_t(size) * size);
    if (FILE* file = std::fopen(ZOLK_ASSET_DIR "/segment.tga", "rb")) {
        BYTE header[18];
        std::vector<DWORD> rows(texels.size());
        const bool read = std::fread(header, 1, 18, file) == 18 && header[12] == size && header[14] == size &&
            std::fread(rows.data(), 4, rows.size(), file) == rows.size();
        std::fclose(file);
        if (read) {
            for (UINT y = 0; y < size; ++y)
                for (UINT x = 0; x < size; ++x)
                    texels[size_t(y) * size + x] = rows[size_t(size - 1 - y) * size + x];
            return texels;
        }
    }
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x) {
            const double r = std::hypot(x - 31.5, y - 31.5);
            const DWORD a = DWORD(std::max(0.0, 255.0 - std::fabs(r - 21.0) * 30.0));
            texels[size_t(y) * size + x] = (a << 24) | 0xE0A040;
        }
    return texels;
}

// Sprite i of frame c, as the demo places it.
void SpritePosition(int c, int i, float& x, float& y)
{
    const float k = 6.28f;
    const double ry = std::cos(double(c + 5 * i) * k / 360) * double(i - 200);
    const double r = std::cos((c * 0.35 + 2 * i) * k / 360) * 300;
    const double rx = std::cos((c * 2.35 + 5 * i) * k / 360) * r;
    y = float(std::trunc(ry) + 365);
    x = float(std::trunc(rx) + 500);
}

struct DemoScene {
    std::vector<DWORD> target = std::vector<DWORD>(size_t(kWidth) * kHeight);
    std::vector<DWORD> texels;
    std::vector<WORD> texels16;
    TextureView texture;
    RenderTargets targets;
    RasterState state;
    bool pretransformed;
    int frame = 0;

    // The full profile blends 32-bit texels; the minimal one alpha-tests 16-bit ones.
    DemoScene(bool blend, bool transformed) : texels(LoadSprite(64)), pretransformed(!transformed)
    {
        texture.levelCount = 1;
        if (blend) {
            texture.format = D3DFMT_A8R8G8B8;
            texture.levels[0] = {reinterpret_cast<const BYTE*>(texels.data()), 64 * 4, 64, 64};
        } else {
            texels16.resize(texels.size());
            for (size_t i = 0; i < texels.size(); ++i) {
                const DWORD t = texels[i];
                texels16[i] =
                    WORD(((t >> 28) << 12) | (((t >> 20) & 0xF) << 8) | (((t >> 12) & 0xF) << 4) | ((t >> 4) & 0xF));
            }
            texture.format = D3DFMT_A4R4G4B4;
            texture.levels[0] = {reinterpret_cast<const BYTE*>(texels16.data()), 64 * 2, 64, 64};
        }
        targets.color = {reinterpret_cast<BYTE*>(target.data()), INT(kWidth * 4), kWidth, kHeight, D3DFMT_X8R8G8B8};
        UseSpriteStates(state, texture, D3DTEXF_LINEAR, blend);
        if (!blend) {
            state.alphaTestEnable = TRUE;
            state.alphaFunc = D3DCMP_GREATEREQUAL;
            state.alphaRef = 0x7F;
        }
        if (transformed) {
            // Pixel coordinates with the half-pixel offset, as the sprite renderer's world matrix.
            state.world = D3DMATRIX{};
            state.world._11 = 2.0f / kWidth;
            state.world._22 = -2.0f / kHeight;
            state.world._41 = -1.0f / kWidth - 1.0f;
            state.world._42 = 1.0f / kHeight + 1.0f;
            state.world._44 = 1.0f;
        }
    }

    void DrawSprite(float x, float y)
    {
        if (pretransformed) {
            const float l = x - 0.5f, t = y - 0.5f, r = x + 63.5f, b = y + 63.5f;
            const TLVertex quad[4] = {{l, t, 0, 1, 0xFFFFFFFF, 0, 0},
                                      {l, b, 0, 1, 0xFFFFFFFF, 0, 1},
                                      {r, b, 0, 1, 0xFFFFFFFF, 1, 1},
                                      {r, t, 0, 1, 0xFFFFFFFF, 1, 0}};
            DrawPrimitives(targets, state, D3DPT_TRIANGLEFAN, 2, quad, 4, sizeof(TLVertex),
                           D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        } else {
            const LVertex quad[4] = {{x, y, 0, 0xFFFFFFFF, 0, 0},
                                     {x, y + 64, 0, 0xFFFFFFFF, 0, 1},
                                     {x + 64, y + 64, 0, 0xFFFFFFFF, 1, 1},
                                     {x + 64, y, 0, 0xFFFFFFFF, 1, 0}};
            DrawPrimitives(targets, state, D3DPT_TRIANGLEFAN, 2, quad, 4, sizeof(LVertex),
                           D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        }
    }

    void RenderFrame()
    {
        const D3DVIEWPORT8 viewport{0, 0, kWidth, kHeight, 0, 1};
        Clear(targets, viewport, 0, nullptr, D3DCLEAR_TARGET, kBackground, 0, 0);
        ++frame;
        for (UINT i = 0; i < kSprites; ++i) {
            float x, y;
            SpritePosition(frame, int(i), x, y);
            DrawSprite(x, y);
        }
    }
};

void ReportFrames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DemoFrame(benchmark::State& state)
{
    DemoScene scene(true, false);
    for (auto _ : state) {
        scene.RenderFrame();
        zolk::platform::PresentFrame(nullptr, scene.target.data(), kWidth, kHeight, INT(kWidth * 4), D3DFMT_X8R8G8B8);
        benchmark::ClobberMemory();
    }
    ReportFrames(state);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);

// The rasteriser's share of the frame: clear and sprites, each mode of the sprite renderer.
void BM_DemoFrameRaster(benchmark::State& state)
{
    DemoScene scene(state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state) {
        scene.RenderFrame();
        benchmark::ClobberMemory();
    }
    ReportFrames(state);
}
BENCHMARK(BM_DemoFrameRaster)
    ->ArgNames({"blend", "transformed"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
