// DDS files of 2048 x 2048 texels with their whole mip chains. Loading one into a managed texture of
// the same format (ZolkCreateTextureFromFileInMemoryEx) is reported relative to a memcpy of the file
// into fresh memory ("vs_memcpy"): the reader copies nothing, so the one copy is into the texture.
// Saving an A8R8G8B8 texture with mips to DDS is reported relative to a plain write of the same
// number of bytes to a file ("vs_write"). Times are the thread's processor time plus, for the file
// benchmarks, nothing else: the page cache absorbs both writes alike.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/texture_from_file.h"
#include "zolk/texture/texture_saving.h"

namespace {

constexpr unsigned kSide = 2048;
constexpr unsigned kLevels = 12;

void PutLe32(std::vector<unsigned char>& bytes, std::size_t offset, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A header for a 2048 x 2048 chain of 12 levels, then the levels' bytes: gradients and noise.
std::vector<unsigned char> DdsFile(bool dxt1)
{
    std::vector<unsigned char> file(128, 0);
    PutLe32(file, 0, 0x20534444);
    PutLe32(file, 4, 124);
    PutLe32(file, 8, 0x21007);
    PutLe32(file, 12, kSide);
    PutLe32(file, 16, kSide);
    PutLe32(file, 28, kLevels);
    PutLe32(file, 76, 32);
    if (dxt1) {
        PutLe32(file, 80, 0x4);
        PutLe32(file, 84, 0x31545844);
    } else {
        const unsigned fields[] = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        for (int i = 0; i < 7; ++i)
            PutLe32(file, 80 + 4 * i, fields[i]);
    }
    PutLe32(file, 108, 0x401008);
    std::size_t bytes = 0;
    for (unsigned size = kSide; size >= 1; size /= 2)
        bytes += dxt1 ? std::size_t((size + 3) / 4) * ((size + 3) / 4) * 8 : std::size_t(size) * size * 4;
    unsigned noise = 12345;
    file.reserve(file.size() + bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        noise = noise * 1103515245u + 12345u;
        file.push_back(static_cast<unsigned char>((i / 64) ^ (noise >> 24)));
    }
    return file;
}

const std::vector<unsigned char>& ArgbFile()
{
    static const std::vector<unsigned char> file = DdsFile(false);
    return file;
}

const std::vector<unsigned char>& Dxt1File()
{
    static const std::vector<unsigned char> file = DdsFile(true);
    return file;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Page faults of this thread: memory met for the first time costs a fault per page, which the
// processor time includes, so the counters show whether both sides wrote equally fresh memory.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Timing {
    double seconds;
    double faults;
};

template <class Body>
Timing MeanSeconds(Body body, int repeats)
{
    body();
    const long faults = ThreadPageFaults();
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        body();
    return {(ThreadSeconds() - start) / repeats, double(ThreadPageFaults() - faults) / repeats};
}

template <class Body>
double Measure(benchmark::State& state, Body body)
{
    const long faults = ThreadPageFaults();
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    state.counters["faults"] = double(ThreadPageFaults() - faults) / double(state.iterations());
    return (ThreadSeconds() - start) / double(state.iterations());
}

void CopyIntoFreshMemory(const std::vector<unsigned char>& file)
{
    void* fresh = std::malloc(file.size());
    std::memcpy(fresh, file.data(), file.size());
    benchmark::DoNotOptimize(fresh);
    std::free(fresh);
}

std::string ScratchPath(const char* name) { return "/tmp/zolk-dds-bench-" + std::to_string(getpid()) + "-" + name; }

// The same number of bytes as the saved file, written to a file with one write call.
void PlainWrite(const std::string& path, std::size_t bytes)
{
    const std::vector<unsigned char>& data = ArgbFile();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.data(), bytes) != ssize_t(bytes))
        std::abort();
    ::close(fd);
}

struct Device {
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device;

    Device()
    {
        setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
        direct3d = zolk::ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        if (direct3d)
            direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &parameters, device.ReleaseAndGetAddressOf());
    }
};

void Load(IDirect3DDevice8* device, const std::vector<unsigned char>& file, D3DFORMAT format)
{
    zolk::ComPtr<IDirect3DTexture8> texture;
    if (FAILED(ZolkCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                   ZOLK_DEFAULT, 0, format, D3DPOOL_MANAGED, ZOLK_FILTER_NONE,
                                                   ZOLK_FILTER_NONE, 0, nullptr, nullptr,
                                                   texture.ReleaseAndGetAddressOf())) ||
        texture->GetLevelCount() != kLevels)
        std::abort();
    benchmark::DoNotOptimize(texture.Get());
}

void LoadBenchmark(benchmark::State& state, const std::vector<unsigned char>& file, D3DFORMAT format)
{
    Device d;
    if (!d.device) {
        state.SkipWithError("no device");
        return;
    }
    const Timing copy = MeanSeconds([&] { CopyIntoFreshMemory(file); }, 20);
    const double seconds = Measure(state, [&] { Load(d.device.Get(), file, format); });
    state.counters["vs_memcpy"] = seconds / copy.seconds;
    state.counters["memcpy_ms"] = copy.seconds * 1e3;
    state.counters["memcpy_faults"] = copy.faults;
}

void BM_LoadA8R8G8B8Dds(benchmark::State& state) { LoadBenchmark(state, ArgbFile(), D3DFMT_A8R8G8B8); }
void BM_LoadDxt1Dds(benchmark::State& state) { LoadBenchmark(state, Dxt1File(), D3DFMT_DXT1); }

void BM_SaveA8R8G8B8TextureToDds(benchmark::State& state)
{
    Device d;
    zolk::ComPtr<IDirect3DTexture8> texture;
    if (!d.device ||
        FAILED(ZolkCreateTextureFromFileInMemoryEx(d.device.Get(), ArgbFile().data(), UINT(ArgbFile().size()),
                                                   ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0, nullptr,
                                                   nullptr, texture.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no texture");
        return;
    }
    const std::string saved = ScratchPath("saved.dds"), plain = ScratchPath("plain.bin");
    const std::size_t bytes = ArgbFile().size();
    const double writeSeconds = MeanSeconds([&] { PlainWrite(plain, bytes); }, 10).seconds;
    const double seconds = Measure(state, [&] {
        if (FAILED(ZolkSaveTextureToFileA(saved.c_str(), ZOLK_IMAGE_FILE_DDS, texture.Get(), nullptr)))
            std::abort();
    });
    state.counters["vs_write"] = seconds / writeSeconds;
    state.counters["write_ms"] = writeSeconds * 1e3;
    ::unlink(saved.c_str());
    ::unlink(plain.c_str());
}

BENCHMARK(BM_LoadA8R8G8B8Dds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDxt1Dds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveA8R8G8B8TextureToDds)->Unit(benchmark::kMillisecond);

}  // namespace
