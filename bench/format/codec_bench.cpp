// Row throughput of the codecs on a 2048 x 2048 image, reported in megapixels per second (the
// "items_per_second" counter, in texels) next to a memcpy of the same bytes in the same run.
// Compare each codec with the MemcpyImage line of the same texel size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "zolk/format/format_info.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {
namespace {

// 2048 x 2048 is 4,194,304 texels per image.
constexpr UINT kSize = 2048;

struct Image {
    std::vector<BYTE> bytes;
    BlitEndpoint endpoint;

    Image(D3DFORMAT format, UINT bytesPerTexel) : bytes(size_t(kSize) * kSize * bytesPerTexel)
    {
        // A fixed seed gives the same random bytes on every run. Each byte keeps the low 8 bits of
        // one draw.
        std::mt19937 random(1);
        for (BYTE& b : bytes)
            b = BYTE(random());
        endpoint.pixels = bytes.data();
        endpoint.format = format;
        endpoint.rowPitch = INT(kSize * bytesPerTexel);
        // Rows are tightly packed, so the row pitch is width times bytes per texel.
        endpoint.extent = endpoint.region = {0, 0, kSize, kSize, 0, 1};
    }
};

// A palette of 256 distinct colours so that the nearest-entry search does real work.
std::vector<PALETTEENTRY> TestPalette()
{
    std::vector<PALETTEENTRY> palette(256);
    for (int n = 0; n < 256; ++n)
        palette[n] = {BYTE(n * 37), BYTE(n * 91), BYTE(n * 13), 255};
    return palette;
}

// Integer division of the format's bits per pixel: `R5G6B5`'s 16 bits give 2.
UINT BytesPerTexel(D3DFORMAT f) { return LookupFormatInfo(f).bitsPerPixel / 8; }

// Items are counted as iterations x 4,194,304, so `items_per_second` is texels per second.
void SetTexelCounters(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize); }

void MemcpyImage(benchmark::State& state)
{
    // `range(0)` is the bytes per texel given by `Arg`, from 1 to 4.
    const size_t bytes = size_t(kSize) * kSize * state.range(0);
    std::vector<BYTE> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    SetTexelCounters(state);
}
BENCHMARK(MemcpyImage)->ArgName("bytes_per_texel")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state, D3DFORMAT format)
{
    const auto palette = TestPalette();
    Image image(format, BytesPerTexel(format));
    // Every format's endpoint gets the palette, whether or not the format reads one.
    image.endpoint.palette = palette.data();
    PixelCodecPtr codec = CreatePixelCodec(image.endpoint);
    std::vector<ZolkColor> row(kSize);
    for (auto _ : state) {
        for (UINT y = 0; y < kSize; ++y)
            (void)codec->DecodeRow(y, 0, row.data());
        benchmark::DoNotOptimize(row.data());
    }
    SetTexelCounters(state);
}

void Encode(benchmark::State& state, D3DFORMAT format, bool dither)
{
    const auto palette = TestPalette();
    Image image(format, BytesPerTexel(format));
    image.endpoint.palette = palette.data();
    image.endpoint.dither = dither;
    PixelCodecPtr codec = CreatePixelCodec(image.endpoint);
    // A smooth gradient: neighbouring texels differ, as in a photograph.
    std::vector<ZolkColor> row(kSize);
    for (UINT x = 0; x < kSize; ++x)
        row[x] = {float(x) / kSize, float(kSize - x) / kSize, float(x % 256) / 255, 1.0f};
    for (auto _ : state) {
        for (UINT y = 0; y < kSize; ++y)
            (void)codec->EncodeRow(y, 0, row.data());
        benchmark::ClobberMemory();
    }
    SetTexelCounters(state);
}

// The row-conversion path of a blit: decode a source row, encode it into the destination.
void Convert(benchmark::State& state, D3DFORMAT from, D3DFORMAT to)
{
    Image source(from, BytesPerTexel(from));
    Image destination(to, BytesPerTexel(to));
    PixelCodecPtr decoder = CreatePixelCodec(source.endpoint);
    PixelCodecPtr encoder = CreatePixelCodec(destination.endpoint);
    // Any result other than `S_OK` skips the benchmark before timing.
    if (encoder->PrepareConversionFrom(*decoder) != S_OK) {
        state.SkipWithError("no memory");
        return;
    }
    std::vector<ZolkColor> row(kSize);
    for (auto _ : state) {
        // The same row buffer carries each decoded source row straight into the encoder.
        for (UINT y = 0; y < kSize; ++y) {
            (void)decoder->DecodeRow(y, 0, row.data());
            (void)encoder->EncodeRow(y, 0, row.data());
        }
        benchmark::ClobberMemory();
    }
    SetTexelCounters(state);
}

// Registers three benchmarks per format: decode, encode, and encode with dithering (its name has a
// `_dithered` suffix).
#define ZOLK_CODEC_BENCHMARKS(format)                                                                                  \
    BENCHMARK_CAPTURE(Decode, format, format)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_CAPTURE(Encode, format, format, false)->Unit(benchmark::kMillisecond);                                   \
    BENCHMARK_CAPTURE(Encode, format##_dithered, format, true)->Unit(benchmark::kMillisecond)

ZOLK_CODEC_BENCHMARKS(D3DFMT_A8R8G8B8);
ZOLK_CODEC_BENCHMARKS(D3DFMT_X8R8G8B8);
ZOLK_CODEC_BENCHMARKS(D3DFMT_R8G8B8);
ZOLK_CODEC_BENCHMARKS(D3DFMT_R5G6B5);
ZOLK_CODEC_BENCHMARKS(D3DFMT_A1R5G5B5);
ZOLK_CODEC_BENCHMARKS(D3DFMT_L8);
ZOLK_CODEC_BENCHMARKS(D3DFMT_P8);

// The benchmark is named `<from>_to_<to>` after its two formats.
#define ZOLK_CONVERT_BENCHMARK(from, to)                                                                               \
    BENCHMARK_CAPTURE(Convert, from##_to_##to, from, to)->Unit(benchmark::kMillisecond)

ZOLK_CONVERT_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_R8G8B8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_R8G8B8, D3DFMT_A8R8G8B8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_L8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_L8, D3DFMT_A8R8G8B8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_R8G8B8, D3DFMT_L8);
ZOLK_CONVERT_BENCHMARK(D3DFMT_L8, D3DFMT_X8R8G8B8);

}  // namespace
}  // namespace zolk
