// Environment maps from a 256 x 256 cube of faces, per second, next to six Clears of the same
// faces in the same run: clears/map is how many sets of six face Clears one map costs (the map's
// own six face Clears included). Everything goes through the public entry points.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include "platform/d3d8/device_control.h"
#include "zolk/zolk.h"

namespace {

// Each cube face and each target map is 256 x 256.
constexpr UINT kSize = 256;
// One clear colour per face, indexed by the D3DCUBEMAP_FACES value.
constexpr D3DCOLOR kFaceColors[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

// The machine is shared: the thread's own processor time is steadier than the wall clock.
double ThreadSeconds()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time. Adding seconds and
    // nanoseconds gives a double in seconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum class Kind { Cube, Sphere, Hemisphere, Parabolic };

// Owns the device and every object the maps draw into, for the length of one benchmark.
struct Bench {
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IZolkRenderToEnvMap* map = nullptr;
    IDirect3DCubeTexture8* cube = nullptr;
    IDirect3DTexture8* maps[2] = {};

    Bench()
    {
        zolk::platform::SetDeviceProfile(zolk::platform::DeviceProfile::Full);
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        // Any failure returns early and leaves the later members null. The maps are made last, so
        // Ready is true only when every step worked.
        if (!direct3d ||
            FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device)) ||
            FAILED(ZolkCreateRenderToEnvMap(device, kSize, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &map)) ||
            FAILED(device->CreateCubeTexture(kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube)))
            return;
        for (IDirect3DTexture8*& texture : maps)
            device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture);
    }
    ~Bench()
    {
        // Releases in reverse order of creation and skips nulls, so a half-built Bench is torn
        // down too. The device profile is cleared last.
        for (IUnknown* object :
             {static_cast<IUnknown*>(maps[0]), static_cast<IUnknown*>(maps[1]), static_cast<IUnknown*>(cube),
              static_cast<IUnknown*>(map), static_cast<IUnknown*>(device), static_cast<IUnknown*>(direct3d)})
            if (object)
                object->Release();
        zolk::platform::ClearDeviceProfile();
    }
    bool Ready() const { return maps[0] && maps[1]; }

    // The baseline: each face of the cube cleared once, bracketed as a scene.
    void ClearFaces()
    {
        IDirect3DSurface8* saved = nullptr;
        // GetRenderTarget adds a reference, which is dropped once the original target is set back.
        device->GetRenderTarget(&saved);
        for (UINT face = 0; face < 6; ++face) {
            IDirect3DSurface8* surface = nullptr;
            // Takes level 0 of each face. GetCubeMapSurface adds a reference, released after the
            // Clear.
            cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
            device->SetRenderTarget(surface, nullptr);
            device->BeginScene();
            // Only the target is cleared; the depth value 1.f has no effect without
            // D3DCLEAR_ZBUFFER.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kFaceColors[face], 1.f, 0);
            device->EndScene();
            surface->Release();
        }
        device->SetRenderTarget(saved, nullptr);
        saved->Release();
    }

    // One map whose six faces are each a Clear.
    void MakeMap(Kind kind)
    {
        // The Begin call chooses which textures receive the map.
        switch (kind) {
        case Kind::Cube:
            map->BeginCube(cube);
            break;
        case Kind::Sphere:
            map->BeginSphere(maps[0]);
            break;
        case Kind::Hemisphere:
            map->BeginHemisphere(maps[0], maps[1]);
            break;
        case Kind::Parabolic:
            map->BeginParabolic(maps[0], maps[1]);
            break;
        }
        for (UINT face = 0; face < 6; ++face) {
            // Each face is begun through the map, then cleared as in the baseline, so the ratio
            // counts the map's work beyond six Clears.
            map->BeginFace(D3DCUBEMAP_FACES(face));
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kFaceColors[face], 1.f, 0);
        }
        map->End();
    }

    double SixClearsSeconds()
    {
        // Runs one untimed round first, then averages 200 rounds in thread processor time.
        ClearFaces();
        constexpr int kRounds = 200;
        const double start = ThreadSeconds();
        for (int i = 0; i < kRounds; ++i)
            ClearFaces();
        return (ThreadSeconds() - start) / kRounds;
    }
};

void Report(benchmark::State& state, Bench& bench, double start)
{
    // Taken before SixClearsSeconds runs, so the baseline's own time is not counted in this
    // benchmark.
    const double seconds = ThreadSeconds() - start;
    // Uses at least 1, which guards the division against a count of zero.
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["maps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Thread seconds per map divided by seconds per six Clears. For example, 3 ms per map against
    // 1 ms per six Clears gives 3. For BM_SixFaceClears it comes out near 1, since it times the
    // same work.
    state.counters["clears/map"] = seconds / iterations / bench.SixClearsSeconds();
}

void BM_SixFaceClears(benchmark::State& state)
{
    Bench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    const double start = ThreadSeconds();
    for (auto _ : state)
        bench.ClearFaces();
    Report(state, bench, start);
}
BENCHMARK(BM_SixFaceClears)->Unit(benchmark::kMillisecond);

void BM_EnvMap(benchmark::State& state, Kind kind)
{
    Bench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    bench.MakeMap(kind);  // the projection grids and state blocks are made once, at the first map
    const double start = ThreadSeconds();
    for (auto _ : state)
        bench.MakeMap(kind);
    Report(state, bench, start);
}
// Registered as BM_EnvMap/Cube, /Sphere, /Hemisphere and /Parabolic.
BENCHMARK_CAPTURE(BM_EnvMap, Cube, Kind::Cube)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvMap, Sphere, Kind::Sphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvMap, Hemisphere, Kind::Hemisphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvMap, Parabolic, Kind::Parabolic)->Unit(benchmark::kMillisecond);

}  // namespace
