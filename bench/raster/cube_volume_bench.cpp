// Full-screen draws of a cube texture and of a volume texture at 1024x768, each next to the same
// draw with a two-dimensional texture timed in the same run: "x 2D" is how many such draws one
// cube- or volume-textured draw costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/d3d8/raster/raster.h"

namespace {

using namespace zolk::platform::raster;

// Every draw covers all 1024 × 768 = 786432 pixels of the target.
constexpr UINT kWidth = 1024, kHeight = 768;

// Field order must match kVertex3Format, since DrawPrimitives gets that format and sizeof(Vertex3)
// as the stride; three texture coordinates carry cube directions and volume coordinates.
struct Vertex3 {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v, w;
};
constexpr DWORD kVertex3Format = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

std::vector<DWORD> RandomTexels(size_t count)
{
    std::vector<DWORD> texels(count);
    DWORD seed = 12345;
    for (DWORD& t : texels) {
        // Fixed seed, so every scene gets the same texels in every run.
        seed = seed * 1664525u + 1013904223u;
        t = seed;
    }
    return texels;
}

enum class Kind { Planar, Cube, Volume };

// One texture of each kind, about a megabyte of texels each, and a screen-filling quad whose
// coordinates suit it: the plane's 0..1, the cube's directions through +z and across its seams,
// the volume's 0..1 with w along the diagonal.
struct Scene {
    // 512² texels at 4 bytes is 1 MiB; six 256² faces are 1.5 MiB; 64³ texels is 1 MiB.
    static constexpr UINT kPlaneSize = 512, kCubeSize = 256, kVolumeSize = 64;

    std::vector<DWORD> target = std::vector<DWORD>(size_t(kWidth) * kHeight, 0xFF8080A4);
    std::vector<DWORD> texels;
    TextureLevelView cubeFaces[kCubeFaces];
    TextureView texture;
    RenderTargets targets;
    RasterState state;
    Vertex3 quad[4];

    Scene(Kind kind, DWORD filter)
    {
        texture.format = D3DFMT_A8R8G8B8;
        texture.levelCount = 1;
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            const float cx = corners[i][0], cy = corners[i][1];
            // The half-pixel offset puts the quad from -0.5 to 1023.5 across and -0.5 to 767.5
            // down; w rises from 0 at the top-left corner to 1 at the bottom-right.
            quad[i] = {cx * kWidth - 0.5f, cy * kHeight - 0.5f, 0, 1, 0xFFFFFFFF, cx, cy, (cx + cy) / 2};
        }
        switch (kind) {
        case Kind::Planar:
            texels = RandomTexels(size_t(kPlaneSize) * kPlaneSize);
            texture.levels[0] = {Bytes(0), INT(kPlaneSize * 4), kPlaneSize, kPlaneSize};
            break;
        case Kind::Cube: {
            const size_t face = size_t(kCubeSize) * kCubeSize;
            texels = RandomTexels(6 * face);
            texture.kind = TextureKind::Cube;
            // Face f starts f·256² texels into the one shared array.
            for (UINT f = 0; f < kCubeFaces; ++f)
                cubeFaces[f] = {Bytes(f * face), INT(kCubeSize * 4), kCubeSize, kCubeSize};
            texture.cubeFaces = cubeFaces;
            texture.levels[0] = cubeFaces[0];
            for (Vertex3& v : quad) {
                // u and v go from 0..1 to -1.5..1.5 with w = 1: corner (0, 0) becomes direction
                // (-1.5, -1.5, 1), off the +z face, so the draw crosses onto neighbouring faces.
                v.u = v.u * 3 - 1.5f;
                v.v = v.v * 3 - 1.5f;
                v.w = 1;
            }
            break;
        }
        case Kind::Volume:
            texels = RandomTexels(size_t(kVolumeSize) * kVolumeSize * kVolumeSize);
            texture.kind = TextureKind::Volume;
            // Row pitch 64·4 = 256 bytes, slice pitch 64·64·4 = 16384 bytes.
            texture.levels[0] = {Bytes(0),    INT(kVolumeSize * 4), kVolumeSize,
                                 kVolumeSize, kVolumeSize,          INT(kVolumeSize * kVolumeSize * 4)};
            break;
        }
        targets.color = {reinterpret_cast<BYTE*>(target.data()), INT(kWidth * 4), kWidth, kHeight, D3DFMT_A8R8G8B8};
        // Culling off, so the fan's winding does not matter.
        state.cullMode = D3DCULL_NONE;
        StageState& s = state.stages[0];
        s.texture = &texture;
        // Texture modulated by white diffuse in colour and alpha, so each pixel samples the
        // texture.
        s.colorOp = s.alphaOp = D3DTOP_MODULATE;
        s.colorArg1 = s.alphaArg1 = D3DTA_TEXTURE;
        s.colorArg2 = s.alphaArg2 = D3DTA_DIFFUSE;
        s.addressU = s.addressV = s.addressW = D3DTADDRESS_CLAMP;
        s.magFilter = s.minFilter = filter;
    }

    // Points into texels, so texels must hold its final contents before views are made; Scene must
    // not be copied, as the views would still point into the original's arrays.
    const BYTE* Bytes(size_t firstTexel) const { return reinterpret_cast<const BYTE*>(texels.data() + firstTexel); }

    void Draw()
    {
        // Two triangles from the four fan vertices.
        DrawPrimitives(targets, state, D3DPT_TRIANGLEFAN, 2, quad, 4, sizeof(Vertex3), kVertex3Format);
        benchmark::ClobberMemory();
    }
};

using Clock = std::chrono::steady_clock;

// Seconds per draw of `scene`, warm, averaged over a few: the same-run baseline.
double SecondsPerDraw(Scene& scene)
{
    // One untimed draw first, to warm caches.
    scene.Draw();
    constexpr int kDraws = 8;
    const auto start = Clock::now();
    for (int i = 0; i < kDraws; ++i)
        scene.Draw();
    return std::chrono::duration<double>(Clock::now() - start).count() / kDraws;
}

void DrawAgainstPlane(benchmark::State& state, Kind kind, DWORD filter)
{
    Scene scene(kind, filter);
    const auto start = Clock::now();
    for (auto _ : state)
        scene.Draw();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Built after the timed loop, so its setup and draws are not in the measured time.
    Scene plane(Kind::Planar, filter);
    // kIsRate divides by the run's time, giving megapixels per second.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
    state.counters["x 2D"] =
        seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / SecondsPerDraw(plane);
}

void BM_CubePoint(benchmark::State& state) { DrawAgainstPlane(state, Kind::Cube, D3DTEXF_POINT); }
void BM_CubeLinear(benchmark::State& state) { DrawAgainstPlane(state, Kind::Cube, D3DTEXF_LINEAR); }
void BM_VolumePoint(benchmark::State& state) { DrawAgainstPlane(state, Kind::Volume, D3DTEXF_POINT); }
void BM_VolumeLinear(benchmark::State& state) { DrawAgainstPlane(state, Kind::Volume, D3DTEXF_LINEAR); }
BENCHMARK(BM_CubePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubeLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeLinear)->Unit(benchmark::kMillisecond);

}  // namespace
