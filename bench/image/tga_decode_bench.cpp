// Decoding a 2048 x 2048 32-bit TGA, uncompressed bottom-up and run-length encoded, through the
// library and through stb_image, against memcpy of the decoded image's bytes into fresh memory in the
// same run. Each benchmark reports megapixels per second and its processor time relative to that
// memcpy ("vs_memcpy": 1 would mean decoding costs no more than the copy).
#include "zolk/image/image_buffer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

namespace {

constexpr unsigned kSide = 2048;
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;
constexpr std::size_t kImageBytes = kPixels * 4;

// A picture with the mix a run-length encoder meets in practice: flat areas, gradients and noise.
std::vector<unsigned char> TestPicture()
{
    std::vector<unsigned char> pixels(kImageBytes);
    unsigned noise = 12345;
    for (unsigned y = 0; y < kSide; ++y) {
        for (unsigned x = 0; x < kSide; ++x) {
            unsigned char* p = &pixels[(std::size_t(y) * kSide + x) * 4];
            noise = noise * 1103515245u + 12345u;
            const bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            p[0] = flat ? 40 : static_cast<unsigned char>(x / 8);
            p[1] = flat ? 90 : static_cast<unsigned char>(y / 8);
            p[2] = flat ? 160 : static_cast<unsigned char>((noise >> 16) & 0x0F);
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<unsigned char> Header(unsigned char imageType)
{
    return {0, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide & 0xFF, kSide >> 8, kSide & 0xFF, kSide >> 8, 32, 8};
}

std::vector<unsigned char> UncompressedFile(const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> file = Header(2);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

std::vector<unsigned char> RunLengthFile(const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> file = Header(10);
    auto pixel = [&](std::size_t i) { return &pixels[i * 4]; };
    auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(pixel(a), pixel(b), 4) == 0; };
    for (std::size_t rowStart = 0; rowStart < kPixels; rowStart += kSide) {
        const std::size_t rowEnd = rowStart + kSide;
        for (std::size_t i = rowStart; i < rowEnd;) {
            std::size_t run = 1;
            while (i + run < rowEnd && run < 128 && same(i, i + run))
                ++run;
            if (run > 1) {
                file.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
                file.insert(file.end(), pixel(i), pixel(i) + 4);
                i += run;
                continue;
            }
            std::size_t raw = 1;
            while (i + raw < rowEnd && raw < 128 && !(i + raw + 1 < rowEnd && same(i + raw, i + raw + 1)))
                ++raw;
            file.push_back(static_cast<unsigned char>(raw - 1));
            file.insert(file.end(), pixel(i), pixel(i) + raw * 4);
            i += raw;
        }
    }
    return file;
}

const std::vector<unsigned char>& Picture()
{
    static const std::vector<unsigned char> picture = TestPicture();
    return picture;
}
const std::vector<unsigned char>& Uncompressed()
{
    static const std::vector<unsigned char> file = UncompressedFile(Picture());
    return file;
}
const std::vector<unsigned char>& RunLength()
{
    static const std::vector<unsigned char> file = RunLengthFile(Picture());
    return file;
}

// Processor time of this thread: the machine may be shared, and the ratios should not move with its load.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What any decoder pays at least: fresh memory for the image and one pass writing it.
void CopyIntoFreshMemory()
{
    void* fresh = std::malloc(kImageBytes);
    std::memcpy(fresh, Picture().data(), kImageBytes);
    benchmark::DoNotOptimize(fresh);
    std::free(fresh);
}

// Mean seconds of CopyIntoFreshMemory: BM_Memcpy's result, or measured here when a filter left it out.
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

// Runs the benchmark loop and returns processor seconds per iteration.
template <class Body>
double Measure(benchmark::State& state, Body body)
{
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    const double perIteration = (ThreadSeconds() - start) / double(state.iterations());
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kPixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vs_memcpy"] = perIteration / MemcpySeconds();
    return perIteration;
}

void BM_Memcpy(benchmark::State& state)
{
    g_memcpySeconds = Measure(state, CopyIntoFreshMemory);
    state.counters["vs_memcpy"] = 1;
}

void ZolkDecode(benchmark::State& state, const std::vector<unsigned char>& file)
{
    Measure(state, [&] {
        zolk::ImageBuffer buffer;
        if (buffer.Decode(file.data(), UINT(file.size()), nullptr, true) != S_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(buffer.pixels);
    });
}

void StbDecode(benchmark::State& state, const std::vector<unsigned char>& file)
{
    Measure(state, [&] {
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 0);
        if (!pixels)
            state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    });
}

void BM_ZolkTgaBottomUp(benchmark::State& state) { ZolkDecode(state, Uncompressed()); }
void BM_StbTgaBottomUp(benchmark::State& state) { StbDecode(state, Uncompressed()); }
void BM_ZolkTgaRunLength(benchmark::State& state) { ZolkDecode(state, RunLength()); }
void BM_StbTgaRunLength(benchmark::State& state) { StbDecode(state, RunLength()); }

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkTgaBottomUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbTgaBottomUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkTgaRunLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbTgaRunLength)->Unit(benchmark::kMillisecond);

}  // namespace
