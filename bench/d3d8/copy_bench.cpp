// CopyRects and UpdateTexture of a 2048 x 2048 A8R8G8B8 level against memcpy of the same bytes,
// measured in the same run. Both copies should run at memory speed: a ratio near 1.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"
#include "zolk/core/com_ptr.h"

namespace {

using zolk::ComPtr;

constexpr UINT kSize = 2048;
// 2048 * 2048 * 4 = 16,777,216 bytes, the size of one A8R8G8B8 level, used for every benchmark's
// bytes per second.
constexpr size_t kBytes = size_t(kSize) * kSize * 4;

// A small windowed device: the back buffer is only 64 x 64 because only off-screen copies are
// timed.
struct Setup {
    ComPtr<IDirect3D8> direct3d;
    ComPtr<IDirect3DDevice8> device;

    Setup()
    {
        zolk::platform::SetDeviceProfile(zolk::platform::DeviceProfile::Full);
        direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                               device.ReleaseAndGetAddressOf());
    }
};

void BM_Memcpy(benchmark::State& state)
{
    std::unique_ptr<char[]> source(new char[kBytes]);
    std::unique_ptr<char[]> destination(new char[kBytes]);
    // Both buffers are written before timing, so first-touch page faults fall outside the loop.
    std::memset(source.get(), 1, kBytes);
    std::memset(destination.get(), 0, kBytes);
    for (auto _ : state) {
        std::memcpy(destination.get(), source.get(), kBytes);
        // Tells the compiler that memory may have been read, so the copy cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
    // Counts the 16 MiB each iteration moves, so the bytes per second line up with the other two
    // benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_CopyRects(benchmark::State& state)
{
    // Declared before the ComPtrs, so the surfaces are released before the device goes away.
    Setup setup;
    ComPtr<IDirect3DSurface8> source, destination;
    // If either surface cannot be made, the benchmark is skipped instead of timing nothing.
    if (FAILED(setup.device->CreateImageSurface(kSize, kSize, D3DFMT_A8R8G8B8, source.ReleaseAndGetAddressOf())) ||
        FAILED(setup.device->CreateImageSurface(kSize, kSize, D3DFMT_A8R8G8B8, destination.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no surfaces");
        return;
    }
    for (auto _ : state) {
        // A null rectangle list with a count of 0 copies the whole 2048 x 2048 surface.
        if (FAILED(setup.device->CopyRects(source.Get(), nullptr, 0, destination.Get(), nullptr)))
            state.SkipWithError("CopyRects failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_CopyRects)->Unit(benchmark::kMillisecond);

// The top level only, so that the bytes match the memcpy baseline.
void BM_UpdateTexture(benchmark::State& state)
{
    Setup setup;
    ComPtr<IDirect3DTexture8> source, destination;
    // One level each, copied from system memory to the default pool, the direction UpdateTexture
    // copies.
    if (FAILED(setup.device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                           source.ReleaseAndGetAddressOf())) ||
        FAILED(setup.device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                           destination.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no textures");
        return;
    }
    for (auto _ : state) {
        source->AddDirtyRect(nullptr);  // otherwise only the first update has anything to send
        if (FAILED(setup.device->UpdateTexture(source.Get(), destination.Get())))
            state.SkipWithError("UpdateTexture failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_UpdateTexture)->Unit(benchmark::kMillisecond);

}  // namespace
