// ZolkComputeNormalMap on a 2048 x 2048 L8 height map into A8R8G8B8, against a plain loop that
// computes the same normals into a float buffer; ZolkFillTexture on a 1024 x 1024 A8R8G8B8 texture
// with its full mip chain through a trivial function, against a plain loop that calls the same
// function for every texel of every level into a float buffer. Each library benchmark reports its
// processor time relative to its loop measured in the same run ("vs_loop": 1.5 means half as slow
// again); the fills also report nanoseconds per texel ("ns_per_texel").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <time.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/normal_map.h"
#include "zolk/texture/texture_fill.h"

namespace {

// Side of the square height map; HeightCodes, the L8 texture and the plain loop's buffer of three
// floats per texel all use it.
constexpr unsigned kHeightSide = 2048;
// Side of the top fill level; with a full chain the levels run 1024, 512, ..., 1, eleven in all,
// which BM_ZolkFillTexture checks.
constexpr unsigned kFillSide = 1024;
// Height scale shared by the plain loop and the library call, so both produce normals of the same
// steepness.
constexpr float kAmplitude = 4.0f;

// Processor time used by the calling thread, in seconds; unlike wall-clock time it leaves out time
// the thread spends descheduled.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Measures `body` alone when the benchmark that would have measured it was filtered out.
template <class Body>
double MeanSeconds(Body body, int repeats)
{
    // One untimed call first, so first-use costs such as building the static height codes or
    // touching the buffer do not land in the mean.
    body();
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        body();
    return (ThreadSeconds() - start) / repeats;
}

// Times the whole benchmark loop with thread processor time and divides by the iteration count,
// giving seconds per call for the caller's counters.
template <class Body>
double Measure(benchmark::State& state, Body body)
{
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    return (ThreadSeconds() - start) / double(state.iterations());
}

zolk::ComPtr<IDirect3DDevice8> HeadlessDevice(zolk::ComPtr<IDirect3D8>& direct3d)
{
    // The final 0 keeps any display setting already in the environment; it is set before
    // Direct3DCreate8 so the device is created headless.
    setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
    // The IDirect3D8 goes back through the parameter, so the caller holds it for as long as the
    // device.
    direct3d = zolk::ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters{};
    // A small windowed back buffer is enough, since these benchmarks only create textures and
    // never present.
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    zolk::ComPtr<IDirect3DDevice8> device;
    // Any failure yields an empty pointer, which the benchmarks report with SkipWithError.
    if (!direct3d ||
        FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, device.ReleaseAndGetAddressOf())))
        return {};
    return device;
}

// --- Normal map --------------------------------------------------------------------------------------

// Hills, ridges and noise.
const std::vector<unsigned char>& HeightCodes()
{
    // Built once, on the first call, and shared by the plain loop and the texture upload so both
    // work on the same heights.
    static const std::vector<unsigned char> codes = [] {
        std::vector<unsigned char> c(std::size_t(kHeightSide) * kHeightSide);
        unsigned noise = 12345;
        for (unsigned y = 0; y < kHeightSide; ++y)
            for (unsigned x = 0; x < kHeightSide; ++x) {
                // A linear congruential step; bits 16 to 19 of it give noise from 0 to 15 below.
                noise = noise * 1103515245u + 12345u;
                const float hill = 100.0f * std::sin(float(x) * 0.02f) * std::cos(float(y) * 0.015f);
                // 128 plus a hill of -100 to 100 plus noise of 0 to 15 stays within 28 to 243, so
                // the cast never wraps.
                c[std::size_t(y) * kHeightSide + x] =
                    static_cast<unsigned char>(128.0f + hill + float((noise >> 16) & 15));
            }
        return c;
    }();
    return codes;
}

// The same normals as the library's (wrap-around edges, central differences, unit length), written
// as three floats per texel.
void PlainNormalLoop(std::vector<float>& normals)
{
    const unsigned char* codes = HeightCodes().data();
    const unsigned n = kHeightSide;
    constexpr float kRecip255 = 1.0f / 255.0f;
    for (unsigned y = 0; y < n; ++y) {
        // Rows above and below wrap: for y = 0, (0 + 2048 - 1) % 2048 = 2047, the last row; adding
        // n before subtracting keeps the unsigned value from going below zero.
        const unsigned char* up = codes + std::size_t((y + n - 1) % n) * n;
        const unsigned char* row = codes + std::size_t(y) * n;
        const unsigned char* down = codes + std::size_t((y + 1) % n) * n;
        float* out = normals.data() + std::size_t(y) * n * 3;
        for (unsigned x = 0; x < n; ++x) {
            const unsigned left = (x + n - 1) % n, right = (x + 1) % n;
            // Example: left 130 and right 120 give dx = 10 / 255 * 4 * 0.5 ≈ 0.0784; with dy = 0
            // the scale is 1 / sqrt(1.00615) ≈ 0.9969, so the normal is about (0.0782, 0, 0.9969).
            const float dx = (float(row[left]) - float(row[right])) * kRecip255 * kAmplitude * 0.5f;
            const float dy = (float(up[x]) - float(down[x])) * kRecip255 * kAmplitude * 0.5f;
            // Normalises (dx, dy, 1) by its length; z is the scale itself, so it is always
            // positive.
            const float scale = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            out[x * 3] = dx * scale;
            out[x * 3 + 1] = dy * scale;
            out[x * 3 + 2] = scale;
        }
    }
    // Keeps the compiler from dropping the writes, which nothing else reads.
    benchmark::DoNotOptimize(normals.data());
}

// Seconds per plain loop, set by BM_NormalMapPlainLoop; zero means that benchmark has not run in
// this process.
double g_normalLoopSeconds = 0;

double NormalLoopSeconds()
{
    // The plain benchmark is registered first, so the library benchmark normally reuses its
    // figure; otherwise five fresh runs are averaged.
    if (g_normalLoopSeconds > 0)
        return g_normalLoopSeconds;
    std::vector<float> normals(std::size_t(kHeightSide) * kHeightSide * 3);
    return MeanSeconds([&] { PlainNormalLoop(normals); }, 5);
}

void BM_NormalMapPlainLoop(benchmark::State& state)
{
    std::vector<float> normals(std::size_t(kHeightSide) * kHeightSide * 3);
    g_normalLoopSeconds = Measure(state, [&] { PlainNormalLoop(normals); });
    // The loop is its own reference, so its ratio is 1.
    state.counters["vs_loop"] = 1;
}

void BM_ZolkComputeNormalMap(benchmark::State& state)
{
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
    zolk::ComPtr<IDirect3DTexture8> heights, normals;
    // One level each, L8 for the heights and A8R8G8B8 for the normals, both in the managed pool.
    if (!device ||
        FAILED(device->CreateTexture(kHeightSide, kHeightSide, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED,
                                     heights.ReleaseAndGetAddressOf())) ||
        FAILED(device->CreateTexture(kHeightSide, kHeightSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     normals.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no device or textures");
        return;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(heights->LockRect(0, &locked, nullptr, 0))) {
        state.SkipWithError("no lock");
        return;
    }
    // Copied row by row because the locked pitch may exceed the 2048-byte row width.
    for (unsigned y = 0; y < kHeightSide; ++y)
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + std::ptrdiff_t(locked.Pitch) * y,
                    HeightCodes().data() + std::size_t(y) * kHeightSide, kHeightSide);
    heights->UnlockRect(0);
    // Only the normal map call is timed; device and texture setup and the upload stay outside.
    const double seconds = Measure(state, [&] {
        // A failed call aborts rather than skips, so no ratio is ever reported for work not done.
        if (FAILED(ZolkComputeNormalMap(normals.Get(), heights.Get(), nullptr, 0, ZOLK_CHANNEL_RED, kAmplitude)))
            std::abort();
    });
    // Above 1 the library is slower than the plain loop.
    state.counters["vs_loop"] = seconds / NormalLoopSeconds();
}

// --- Fill --------------------------------------------------------------------------------------------

void Trivial(ZolkVector4* out, const ZolkVector2* centre, const ZolkVector2* size, LPVOID)
{
    *out = ZolkVector4(centre->x, centre->y, size->x, 1.0f);
}

// Called through a pointer the compiler cannot see through, as the library calls it.
ZolkFill2D volatile g_trivial = Trivial;

// Texels over the whole chain: 1024² + 512² + ... + 1² = (4¹¹ - 1) / 3 = 1398101.
std::size_t FillTexels()
{
    std::size_t texels = 0;
    for (unsigned size = kFillSide; size >= 1; size /= 2)
        texels += std::size_t(size) * size;
    return texels;
}

void PlainFillLoop(std::vector<ZolkVector4>& colours)
{
    // Read once from the volatile pointer; the compiler still cannot see which function the local
    // holds.
    const ZolkFill2D function = g_trivial;
    // Each level writes from the start of the buffer over the level before, so a buffer sized for
    // the top level serves every level in turn.
    for (unsigned size = kFillSide; size >= 1; size /= 2) {
        // The size argument is the reciprocal of the level side: 1/1024 on the top level, 1 on the
        // last.
        const ZolkVector2 texelSize(1.0f / float(size), 1.0f / float(size));
        for (unsigned y = 0; y < size; ++y) {
            // Texel centres in 0 to 1: for a side of 4, y = 0 gives v = 0.125 and y = 3 gives
            // 0.875.
            const float v = (float(y) + 0.5f) / float(size);
            ZolkVector4* row = colours.data() + std::size_t(y) * size;
            for (unsigned x = 0; x < size; ++x) {
                const ZolkVector2 centre((float(x) + 0.5f) / float(size), v);
                function(&row[x], &centre, &texelSize, nullptr);
            }
        }
    }
    benchmark::DoNotOptimize(colours.data());
}

double g_fillLoopSeconds = 0;

double FillLoopSeconds()
{
    if (g_fillLoopSeconds > 0)
        return g_fillLoopSeconds;
    std::vector<ZolkVector4> colours(std::size_t(kFillSide) * kFillSide);
    return MeanSeconds([&] { PlainFillLoop(colours); }, 5);
}

void BM_FillPlainLoop(benchmark::State& state)
{
    std::vector<ZolkVector4> colours(std::size_t(kFillSide) * kFillSide);
    g_fillLoopSeconds = Measure(state, [&] { PlainFillLoop(colours); });
    state.counters["vs_loop"] = 1;
    // Nanoseconds per texel over the whole chain, so every mip level counts.
    state.counters["ns_per_texel"] = g_fillLoopSeconds * 1e9 / double(FillTexels());
}

void BM_ZolkFillTexture(benchmark::State& state)
{
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
    zolk::ComPtr<IDirect3DTexture8> texture;
    // A level count of 0 asks for the full chain; any count other than 11 would make FillTexels
    // describe different work, so the benchmark is skipped.
    if (!device ||
        FAILED(device->CreateTexture(kFillSide, kFillSide, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     texture.ReleaseAndGetAddressOf())) ||
        texture->GetLevelCount() != 11) {
        state.SkipWithError("no device or texture");
        return;
    }
    const double seconds = Measure(state, [&] {
        // One call fills every level, the same texels the plain loop visits.
        if (FAILED(ZolkFillTexture(texture.Get(), g_trivial, nullptr)))
            std::abort();
    });
    state.counters["vs_loop"] = seconds / FillLoopSeconds();
    state.counters["ns_per_texel"] = seconds * 1e9 / double(FillTexels());
}

BENCHMARK(BM_NormalMapPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkComputeNormalMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkFillTexture)->Unit(benchmark::kMillisecond);

}  // namespace
