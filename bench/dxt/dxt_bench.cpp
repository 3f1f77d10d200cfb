// DXT1 and DXT5 encoding and decoding of photographs: this library's codec against libsquish
// (range and cluster fit) and stb_dxt (normal and high quality), all single-threaded, on the same
// pictures in the same run. Each result reports megapixels per second, its time relative to a
// memcpy of the same RGBA bytes, and the PSNR of the decoded result against the photograph.
//
// The photographs come from the Debian package mate-backgrounds; the benchmark skips when they
// are missing.
#include <benchmark/benchmark.h>

#include <squish.h>
#include <stb/stb_dxt.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "zolk/format/dxt/block_codec.h"
#include "zolk/format/dxt/dxt_block.h"

namespace {

// `LoadPhotographs` drops any photograph narrower or shorter than this.
constexpr unsigned kWidth = 2048, kHeight = 1600;  // the centre of each photograph
constexpr const char* kPhotographs[] = {
    "/usr/share/backgrounds/mate/nature/Aqua.jpg",         "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",     "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
};

// The machine is shared, so results are timed in this thread's processor time, not wall time.
double ThreadSeconds()
{
    // `CLOCK_THREAD_CPUTIME_ID` counts only the processor time of the calling thread.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Photograph {
    // Both arrays are row-major with no padding: 4 bytes per texel in `rgba`, one `ZolkColor` per
    // texel in `texels`.
    std::vector<std::uint8_t> rgba;  // kWidth x kHeight, alpha 255
    std::vector<ZolkColor> texels;  // the same in floats
};

std::vector<Photograph> LoadPhotographs()
{
    std::vector<Photograph> photos;
    for (const char* path : kPhotographs) {
        int w = 0, h = 0, channels = 0;
        // Asking for 4 components makes stbi return RGBA whatever the file holds. The deleter
        // frees the pixels on every path, including `continue`.
        std::unique_ptr<std::uint8_t, void (*)(void*)> pixels(stbi_load(path, &w, &h, &channels, 4), stbi_image_free);
        if (!pixels || w < int(kWidth) || h < int(kHeight))
            continue;
        Photograph p;
        p.rgba.resize(size_t(kWidth) * kHeight * 4);
        p.texels.resize(size_t(kWidth) * kHeight);
        // Takes the centre crop. A 2560 x 1600 picture gives x0 = 256 and y0 = 0.
        const int x0 = (w - int(kWidth)) / 2, y0 = (h - int(kHeight)) / 2;
        for (unsigned y = 0; y < kHeight; ++y)
            std::memcpy(&p.rgba[size_t(y) * kWidth * 4], pixels.get() + (size_t(y0 + y) * w + x0) * 4, kWidth * 4);
        for (size_t i = 0; i < p.texels.size(); ++i) {
            p.rgba[i * 4 + 3] = 255;
            const std::uint8_t* c = &p.rgba[i * 4];
            // Channels become floats in [0, 1], so 255 maps to 1.0.
            p.texels[i] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
        }
        photos.push_back(std::move(p));
    }
    return photos;
}

const std::vector<Photograph>& Photographs()
{
    // Loaded once on first use and shared by every benchmark. It can be empty; `HavePhotographs`
    // checks for that.
    static const std::vector<Photograph> photos = LoadPhotographs();
    return photos;
}

// Each photograph has 3,276,800 pixels, so five photographs give 16,384,000.
double TotalPixels() { return double(Photographs().size()) * kWidth * kHeight; }

// Seconds for one memcpy of every photograph's RGBA bytes: the yardstick of every result.
double MemcpySeconds()
{
    // Computed once on first call. It keeps the fastest of ten passes, so a pass slowed by other
    // work does not set the yardstick.
    static const double seconds = [] {
        const auto& photos = Photographs();
        std::vector<std::uint8_t> target(size_t(kWidth) * kHeight * 4);
        double best = 1e30;
        for (int rep = 0; rep < 10; ++rep) {
            const double start = ThreadSeconds();
            for (const Photograph& p : photos) {
                std::memcpy(target.data(), p.rgba.data(), p.rgba.size());
                benchmark::DoNotOptimize(target.data());
                // Forces each copy to complete in memory so that repeated copies into the same
                // target are not dropped.
                benchmark::ClobberMemory();
            }
            best = std::min(best, ThreadSeconds() - start);
        }
        return best;
    }();
    return seconds;
}

unsigned BlockBytes(bool dxt5) { return dxt5 ? 16 : 8; }
// The image is 512 x 400 = 204,800 blocks. That is 1,638,400 bytes for DXT1 and 3,276,800 bytes
// for DXT5.
size_t CompressedBytes(bool dxt5) { return size_t(kWidth / 4) * (kHeight / 4) * BlockBytes(dxt5); }

// PSNR of the decoded blocks (decoded by this library's block decoder) against the photograph.
double Psnr(const std::vector<std::vector<std::uint8_t>>& compressed, bool dxt5)
{
    const auto& photos = Photographs();
    double squaredError = 0.0;
    for (size_t n = 0; n < photos.size(); ++n) {
        const std::uint8_t* block = compressed[n].data();
        for (unsigned by = 0; by < kHeight / 4; ++by)
            for (unsigned bx = 0; bx < kWidth / 4; ++bx, block += BlockBytes(dxt5)) {
                ZolkColor texels[16];
                (dxt5 ? zolk::dxt::DecodeDxt5Block : zolk::dxt::DecodeDxt1Block)(block, texels);
                for (int i = 0; i < 16; ++i) {
                    // Texel `i` of a block sits at row `i / 4` and column `i % 4` within the
                    // block. Blocks run left to right, then top to bottom.
                    const std::uint8_t* c = &photos[n].rgba[(size_t(by * 4 + i / 4) * kWidth + bx * 4 + i % 4) * 4];
                    const float decoded[3] = {texels[i].r, texels[i].g, texels[i].b};
                    for (int k = 0; k < 3; ++k) {
                        const double d = double(decoded[k]) * 255.0 - c[k];
                        squaredError += d * d;
                    }
                }
            }
    }
    const double rms = std::sqrt(squaredError / (TotalPixels() * 3));
    // An rms error of 5.1 gives 20·log10(50) ≈ 34 dB. An exact match gives rms 0 and an infinite
    // result.
    return 20.0 * std::log10(255.0 / rms);
}

void Report(benchmark::State& state, double secondsPerIteration)
{
    state.counters["MPix/s"] = TotalPixels() / secondsPerIteration / 1e6;
    // For example, 0.05 s per iteration against a 0.005 s memcpy reports `xMemcpy` = 10.
    state.counters["xMemcpy"] = secondsPerIteration / MemcpySeconds();
}

bool HavePhotographs(benchmark::State& state)
{
    if (Photographs().empty()) {
        state.SkipWithError("photographs not found: install mate-backgrounds");
        return false;
    }
    // Takes the one-time memcpy measurement here, before the caller's timed loop, rather than
    // later inside `Report`.
    MemcpySeconds();
    return true;
}

// Runs `compressBlock` (gathered RGBA bytes -> block) over every block of every photograph.
template <class CompressBlock>
void RunBlockEncoder(benchmark::State& state, bool dxt5, CompressBlock compressBlock)
{
    if (!HavePhotographs(state))
        return;
    const auto& photos = Photographs();
    // The output buffers are reused by every iteration. The PSNR therefore comes from the last
    // iteration's blocks.
    std::vector<std::vector<std::uint8_t>> compressed(photos.size(), std::vector<std::uint8_t>(CompressedBytes(dxt5)));
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (size_t n = 0; n < photos.size(); ++n) {
            std::uint8_t* block = compressed[n].data();
            for (unsigned by = 0; by < kHeight / 4; ++by)
                for (unsigned bx = 0; bx < kWidth / 4; ++bx, block += BlockBytes(dxt5)) {
                    // Gathers the 4 x 4 block into 64 contiguous RGBA bytes, the input squish and
                    // stb expect. The gathering is inside the timing. For example, block (bx 2, by
                    // 1), row 0 starts at byte ((4 · 2048) + 8) · 4 = 32,800.
                    std::uint8_t rgba[64];
                    for (int row = 0; row < 4; ++row)
                        std::memcpy(rgba + row * 16, &photos[n].rgba[(size_t(by * 4 + row) * kWidth + bx * 4) * 4], 16);
                    compressBlock(rgba, block);
                }
        }
        seconds += ThreadSeconds() - start;
    }
    Report(state, seconds / double(state.iterations()));
    state.counters["PSNR"] = Psnr(compressed, dxt5);
}

zolk::BlitEndpoint Endpoint(void* blocks, bool dxt5)
{
    zolk::BlitEndpoint e;
    e.pixels = blocks;
    e.format = dxt5 ? D3DFMT_DXT5 : D3DFMT_DXT1;
    // A row of blocks is 512 blocks: 4,096 bytes for DXT1 and 8,192 for DXT5.
    e.rowPitch = int(kWidth / 4 * BlockBytes(dxt5));
    e.extent = e.region = {0, 0, kWidth, kHeight, 0, 1};
    return e;
}

void BM_Memcpy(benchmark::State& state)
{
    if (!HavePhotographs(state))
        return;
    // The loop only reads the cached value. The reported figures come from the one-time
    // measurement.
    for (auto _ : state)
        benchmark::DoNotOptimize(MemcpySeconds());
    Report(state, MemcpySeconds());
}

// This library: rows of ZolkColor through the block codec, as the blit engine drives it.
void BM_ZolkEncode(benchmark::State& state, bool dxt5)
{
    if (!HavePhotographs(state))
        return;
    const auto& photos = Photographs();
    std::vector<std::vector<std::uint8_t>> compressed(photos.size(), std::vector<std::uint8_t>(CompressedBytes(dxt5)));
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (size_t n = 0; n < photos.size(); ++n) {
            // A codec is created per photograph inside the timing, so its setup cost is counted.
            // `EncodeRow` is fed one row of floats at a time.
            std::unique_ptr<zolk::PixelCodec> codec(zolk::CreateBlockCodec(Endpoint(compressed[n].data(), dxt5)));
            for (unsigned y = 0; y < kHeight; ++y)
                (void)codec->EncodeRow(y, 0, &photos[n].texels[size_t(y) * kWidth]);
        }
        seconds += ThreadSeconds() - start;
    }
    Report(state, seconds / double(state.iterations()));
    state.counters["PSNR"] = Psnr(compressed, dxt5);
}

void BM_SquishEncode(benchmark::State& state, bool dxt5, int fit)
{
    // One flag word carries both the block format and the colour-fit method.
    const int flags = (dxt5 ? squish::kDxt5 : squish::kDxt1) | fit;
    RunBlockEncoder(state, dxt5,
                    [flags](const std::uint8_t* rgba, std::uint8_t* block) { squish::Compress(rgba, block, flags); });
}

void BM_StbEncode(benchmark::State& state, bool dxt5, int mode)
{
    RunBlockEncoder(state, dxt5, [dxt5, mode](const std::uint8_t* rgba, std::uint8_t* block) {
        // The third argument tells stb to encode alpha, which is set only for DXT5.
        stb_compress_dxt_block(block, rgba, dxt5 ? 1 : 0, mode);
    });
}

// Blocks made once by this library's encoder, for the decoders.
const std::vector<std::uint8_t>& ZolkBlocks(size_t n, bool dxt5)
{
    // Indexed by `dxt5` as 0 or 1. Each format's blocks are encoded for every photograph on the
    // first call and kept afterwards. `n` must be below the photograph count.
    static std::vector<std::vector<std::uint8_t>> cache[2];
    auto& blocks = cache[dxt5];
    if (blocks.empty()) {
        for (const Photograph& p : Photographs()) {
            blocks.emplace_back(CompressedBytes(dxt5));
            std::unique_ptr<zolk::PixelCodec> codec(zolk::CreateBlockCodec(Endpoint(blocks.back().data(), dxt5)));
            for (unsigned y = 0; y < kHeight; ++y)
                (void)codec->EncodeRow(y, 0, &p.texels[size_t(y) * kWidth]);
        }
    }
    return blocks[n];
}

void BM_ZolkDecode(benchmark::State& state, bool dxt5)
{
    if (!HavePhotographs(state))
        return;
    const size_t count = Photographs().size();
    // Fills the cache before timing, so encoding is not counted as decoding.
    for (size_t n = 0; n < count; ++n)
        ZolkBlocks(n, dxt5);
    std::vector<ZolkColor> row(kWidth);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (size_t n = 0; n < count; ++n) {
            // `Endpoint` takes a non-const pointer; the decode only reads through it.
            auto& blocks = const_cast<std::vector<std::uint8_t>&>(ZolkBlocks(n, dxt5));
            std::unique_ptr<zolk::PixelCodec> codec(zolk::CreateBlockCodec(Endpoint(blocks.data(), dxt5)));
            for (unsigned y = 0; y < kHeight; ++y) {
                (void)codec->DecodeRow(y, 0, row.data());
                benchmark::DoNotOptimize(row.data());
            }
        }
        seconds += ThreadSeconds() - start;
    }
    Report(state, seconds / double(state.iterations()));
}

void BM_SquishDecode(benchmark::State& state, bool dxt5)
{
    if (!HavePhotographs(state))
        return;
    const size_t count = Photographs().size();
    const int flags = dxt5 ? squish::kDxt5 : squish::kDxt1;
    std::vector<std::uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (size_t n = 0; n < count; ++n) {
            const std::uint8_t* block = ZolkBlocks(n, dxt5).data();
            for (unsigned by = 0; by < kHeight / 4; ++by)
                for (unsigned bx = 0; bx < kWidth / 4; ++bx, block += BlockBytes(dxt5)) {
                    std::uint8_t texels[64];
                    // Decodes each block to 64 RGBA bytes and scatters its four rows into the full
                    // image. This mirrors the gather in `RunBlockEncoder`.
                    squish::Decompress(texels, block, flags);
                    for (int row = 0; row < 4; ++row)
                        std::memcpy(&rgba[(size_t(by * 4 + row) * kWidth + bx * 4) * 4], texels + row * 16, 16);
                }
            benchmark::DoNotOptimize(rgba.data());
        }
        seconds += ThreadSeconds() - start;
    }
    Report(state, seconds / double(state.iterations()));
}

}  // namespace

// Fixed iteration counts replace the library's automatic count, and each iteration covers every
// photograph. Cluster fit gets a single iteration.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZolkEncode, Dxt1, false)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_StbEncode, Dxt1Normal, false, STB_DXT_NORMAL)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_StbEncode, Dxt1HighQuality, false, STB_DXT_HIGHQUAL)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_SquishEncode, Dxt1RangeFit, false, squish::kColourRangeFit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_SquishEncode, Dxt1ClusterFit, false, squish::kColourClusterFit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ZolkEncode, Dxt5, true)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_StbEncode, Dxt5Normal, true, STB_DXT_NORMAL)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_SquishEncode, Dxt5RangeFit, true, squish::kColourRangeFit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ZolkDecode, Dxt1, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SquishDecode, Dxt1, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ZolkDecode, Dxt5, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SquishDecode, Dxt5, true)->Unit(benchmark::kMillisecond)->Iterations(5);
