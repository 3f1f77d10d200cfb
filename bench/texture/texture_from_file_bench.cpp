// ZolkCreateTextureFromFileInMemory on a 2048 x 2048 32-bit TGA (managed pool, full mip chain,
// default filters) against its peer in the same run: stb_image decoding the same file and
// stb_image_resize building the same chain, each level from the one above. Every benchmark reports
// processor time relative to a memcpy of the decoded image into fresh memory ("vs_memcpy"); the
// library's also relative to the peer ("vs_peer": 0.5 means half the peer's time).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/texture_from_file.h"

namespace {

// Side of the square test image; 2048 gives a full chain of twelve levels, 2048 down to 1.
constexpr unsigned kSide = 2048;
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;
// Four bytes per pixel, both for the 32-bit TGA body and for what stb_image returns with four
// channels.
constexpr std::size_t kImageBytes = kPixels * 4;

// Gradients, flat areas and noise, as a photograph-like texture has them.
std::vector<unsigned char> TgaFile()
{
    // The 18-byte TGA header: type 2 is uncompressed true colour, width and height are
    // little-endian byte pairs, 32 bits per pixel, and descriptor 8 declares eight alpha bits.
    std::vector<unsigned char> file = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide & 0xFF, kSide >> 8, kSide & 0xFF, kSide >> 8, 32, 8};
    file.resize(18 + kImageBytes);
    unsigned noise = 12345;
    unsigned char* p = file.data() + 18;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x, p += 4) {
            noise = noise * 1103515245u + 12345u;
            // One 64 x 64 cell in three, in diagonal bands, is a single flat colour; the rest hold
            // gradients with noise in one channel.
            const bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            // TGA stores pixels blue, green, red, alpha; x / 8 and y / 8 run 0 to 255 across the
            // 2048 side.
            p[0] = flat ? 40 : static_cast<unsigned char>(x / 8);
            p[1] = flat ? 90 : static_cast<unsigned char>(y / 8);
            p[2] = flat ? 160 : static_cast<unsigned char>((noise >> 16) & 0x3F);
            // Alpha stays between 240 and 255.
            p[3] = static_cast<unsigned char>(255 - ((noise >> 24) & 0x0F));
        }
    return file;
}

const std::vector<unsigned char>& File()
{
    // Built once on first use and shared by every benchmark, so all of them decode identical
    // bytes.
    static const std::vector<unsigned char> file = TgaFile();
    return file;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void CopyIntoFreshMemory()
{
    // The allocation is inside the measured body, so the reference includes obtaining the
    // destination memory as well as copying into it.
    void* fresh = std::malloc(kImageBytes);
    // Skips the 18-byte header and copies only the pixel bytes.
    std::memcpy(fresh, File().data() + 18, kImageBytes);
    benchmark::DoNotOptimize(fresh);
    std::free(fresh);
}

// Measures `body` alone when the benchmark that would have measured it was filtered out.
template <class Body>
double MeanSeconds(Body body, int repeats)
{
    // An untimed first call absorbs first-use costs such as building the file.
    body();
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        body();
    return (ThreadSeconds() - start) / repeats;
}

// Seconds per call from BM_Memcpy and BM_StbDecodeAndMipChain; zero means that benchmark has not
// run in this process, and the helpers below measure afresh.
double g_memcpySeconds = 0;
double g_peerSeconds = 0;

void StbDecodeAndChain()
{
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds.
    unsigned char* top = stbi_load_from_memory(File().data(), int(File().size()), &w, &h, &channels, 4);
    if (!top)
        std::abort();
    std::vector<unsigned char*> levels{top};
    // Each level is resized from the one above, twice its side: for w = 2048 the loop builds 1024
    // down to 1, eleven levels, twelve with the top.
    for (int size = w / 2; size >= 1; size /= 2) {
        auto* level = static_cast<unsigned char*>(std::malloc(std::size_t(size) * size * 4));
        // Strides of 0 mean tightly packed rows.
        stbir_resize_uint8(levels.back(), size * 2, size * 2, 0, level, size, size, 0, 4);
        levels.push_back(level);
    }
    benchmark::DoNotOptimize(levels.back());
    // The top level came from stb_image and goes back through its own free; the resized levels
    // came from malloc.
    stbi_image_free(top);
    for (std::size_t i = 1; i < levels.size(); ++i)
        std::free(levels[i]);
}

// Fifty repeats for the cheap copy, three for the slow decode and chain.
double MemcpySeconds() { return g_memcpySeconds > 0 ? g_memcpySeconds : MeanSeconds(CopyIntoFreshMemory, 50); }
double PeerSeconds() { return g_peerSeconds > 0 ? g_peerSeconds : MeanSeconds(StbDecodeAndChain, 3); }

template <class Body>
double Measure(benchmark::State& state, Body body)
{
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    const double perIteration = (ThreadSeconds() - start) / double(state.iterations());
    // Every benchmark gets this ratio, computed after the timed loop so any reference measurement
    // stays untimed.
    state.counters["vs_memcpy"] = perIteration / MemcpySeconds();
    return perIteration;
}

void BM_Memcpy(benchmark::State& state)
{
    g_memcpySeconds = Measure(state, CopyIntoFreshMemory);
    // Overrides the ratio Measure set, since the copy is its own reference.
    state.counters["vs_memcpy"] = 1;
}

void BM_StbDecodeAndMipChain(benchmark::State& state) { g_peerSeconds = Measure(state, StbDecodeAndChain); }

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

void BM_ZolkCreateTextureFromFileInMemory(benchmark::State& state)
{
    // Set before HeadlessDevice creates Direct3D; the final 0 keeps a value already in the
    // environment.
    setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    // Creation and release of the texture both fall inside each iteration, since the pointer goes
    // out of scope at the end of the lambda.
    const double seconds = Measure(state, [&] {
        zolk::ComPtr<IDirect3DTexture8> texture;
        // Twelve levels confirms the full chain was built, so the work matches the peer's.
        if (FAILED(ZolkCreateTextureFromFileInMemory(device.Get(), File().data(), UINT(File().size()),
                                                     texture.ReleaseAndGetAddressOf())) ||
            texture->GetLevelCount() != 12)
            std::abort();
        benchmark::DoNotOptimize(texture.Get());
    });
    // Below 1 the library is faster than the peer.
    state.counters["vs_peer"] = seconds / PeerSeconds();
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbDecodeAndMipChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkCreateTextureFromFileInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
