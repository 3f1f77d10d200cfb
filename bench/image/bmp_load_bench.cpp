// A 2048 x 2048 24-bit bitmap file loaded into an A8R8G8B8 surface through
// ZolkLoadSurfaceFromFileInMemory, bottom-up (as bitmaps are usually stored: the reader reverses the
// rows into a buffer of its own) and top-down (the reader uses the file's rows in place), against a
// memcpy of the file's pixel bytes into fresh memory in the same run ("vs_memcpy": 1 would mean the
// whole load costs no more than that copy). The filter is ZOLK_FILTER_NONE, which converts without
// resampling; the default filter is measured as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/surface_loading.h"

namespace {

constexpr unsigned kSide = 2048;
constexpr std::size_t kRowBytes = kSide * 3;  // a multiple of 4: no padding
constexpr std::size_t kPixelBytes = kRowBytes * kSide;

void PutLe32(unsigned char* p, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Gradients, flat areas and noise, as a photograph-like picture has them.
std::vector<unsigned char> BitmapFile(bool topDown)
{
    std::vector<unsigned char> file(54 + kPixelBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(&file[2], unsigned(file.size()));
    PutLe32(&file[10], 54);
    PutLe32(&file[14], 40);
    PutLe32(&file[18], kSide);
    PutLe32(&file[22], topDown ? 0u - kSide : kSide);
    file[26] = 1;
    file[28] = 24;
    unsigned noise = 12345;
    unsigned char* p = file.data() + 54;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            p[0] = flat ? 40 : static_cast<unsigned char>(x / 8);
            p[1] = flat ? 90 : static_cast<unsigned char>(y / 8);
            p[2] = flat ? 160 : static_cast<unsigned char>((noise >> 16) & 0x3F);
        }
    return file;
}

const std::vector<unsigned char>& BottomUp()
{
    static const std::vector<unsigned char> file = BitmapFile(false);
    return file;
}
const std::vector<unsigned char>& TopDown()
{
    static const std::vector<unsigned char> file = BitmapFile(true);
    return file;
}

// Processor time of this thread: the machine may be shared, and the ratios should not move with its load.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void CopyIntoFreshMemory()
{
    void* fresh = std::malloc(kPixelBytes);
    std::memcpy(fresh, BottomUp().data() + 54, kPixelBytes);
    benchmark::DoNotOptimize(fresh);
    std::free(fresh);
}

double g_memcpySeconds = 0;

double MemcpySeconds()
{
    if (g_memcpySeconds > 0)
        return g_memcpySeconds;
    static const double seconds = [] {
        constexpr int kRepeats = 100;
        CopyIntoFreshMemory();
        const double start = ThreadSeconds();
        for (int i = 0; i < kRepeats; ++i)
            CopyIntoFreshMemory();
        return (ThreadSeconds() - start) / kRepeats;
    }();
    return seconds;
}

template <class Body>
double Measure(benchmark::State& state, Body body)
{
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    const double perIteration = (ThreadSeconds() - start) / double(state.iterations());
    state.counters["vs_memcpy"] = perIteration / MemcpySeconds();
    return perIteration;
}

void BM_Memcpy(benchmark::State& state)
{
    g_memcpySeconds = Measure(state, CopyIntoFreshMemory);
    state.counters["vs_memcpy"] = 1;
}

zolk::ComPtr<IDirect3DDevice8> HeadlessDevice(zolk::ComPtr<IDirect3D8>& direct3d)
{
    direct3d = zolk::ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    zolk::ComPtr<IDirect3DDevice8> device;
    if (!direct3d ||
        FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, device.ReleaseAndGetAddressOf())))
        return {};
    return device;
}

void LoadIntoSurface(benchmark::State& state, const std::vector<unsigned char>& file, DWORD filter)
{
    setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
    zolk::ComPtr<IDirect3DSurface8> surface;
    if (!device ||
        FAILED(device->CreateImageSurface(kSide, kSide, D3DFMT_A8R8G8B8, surface.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no device or surface");
        return;
    }
    Measure(state, [&] {
        if (FAILED(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), UINT(file.size()),
                                                   nullptr, filter, 0, nullptr)))
            std::abort();
        benchmark::ClobberMemory();
    });
}

void BM_ZolkBmpBottomUp(benchmark::State& state) { LoadIntoSurface(state, BottomUp(), ZOLK_FILTER_NONE); }
void BM_ZolkBmpTopDown(benchmark::State& state) { LoadIntoSurface(state, TopDown(), ZOLK_FILTER_NONE); }
void BM_ZolkBmpBottomUpDefaultFilter(benchmark::State& state) { LoadIntoSurface(state, BottomUp(), ZOLK_DEFAULT); }

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkBmpBottomUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkBmpTopDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkBmpBottomUpDefaultFilter)->Unit(benchmark::kMillisecond);

}  // namespace
