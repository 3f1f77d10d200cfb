// The fused row conversions on a 2048 x 2048 image against a memcpy of the same number of texels
// at four bytes each, and against the codecs' decode-then-encode of the same rows, all in one run.
// Counters: vs_memcpy (time over the memcpy's; the goal is below 4) and, on the fused lines,
// vs_codecs (time over the codec pair's). Times are processor time of the thread, steadier than
// wall time on a shared machine.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <random>
#include <vector>

#include "zolk/format/format_info.h"
#include "zolk/format/fused_rows.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {
namespace {

// With kSize 2048, kTexels is 4,194,304, so the memcpy baseline moves 16,777,216 bytes at four
// bytes a texel.
constexpr UINT kSize = 2048;
constexpr size_t kTexels = size_t(kSize) * kSize;

// Only differences of two readings are used, so the clock's starting point does not matter;
// seconds and nanoseconds are joined into one double.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds per call of `body`, averaged over `repeats` calls after one warm-up call.
template <class Body>
double SecondsPerCall(int repeats, Body body)
{
    // The untimed first call pays for first-touch page faults and cold caches, so they stay out of
    // the average.
    body();
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        body();
    return (ThreadSeconds() - start) / repeats;
}

// Each image is filled from a generator seeded with 1, so every run and every format starts from
// the same bytes.
struct Image {
    std::vector<BYTE> bytes;
    BlitEndpoint endpoint;

    Image(D3DFORMAT format, DWORD dither = 0)
    {
        // Bytes per texel come from the format's bit count, for example 32 bits for A8R8G8B8 gives
        // 4 and a row pitch of 8192, R8G8B8 gives 3 and 6144, and L8 gives 1 and 2048.
        const UINT bytesPerTexel = LookupFormatInfo(format).bitsPerPixel / 8;
        bytes.resize(kTexels * bytesPerTexel);
        std::mt19937 random(1);
        for (BYTE& b : bytes)
            b = BYTE(random());
        endpoint.pixels = bytes.data();
        endpoint.format = format;
        endpoint.rowPitch = INT(kSize * bytesPerTexel);
        endpoint.extent = endpoint.region = {0, 0, kSize, kSize, 0, 1};
        endpoint.dither = dither;
    }
};

double MemcpySeconds()
{
    // The static lambda runs once, on the first call, so every benchmark divides by the same
    // baseline of 50 timed copies.
    static const double seconds = [] {
        std::vector<BYTE> from(kTexels * 4, 1), to(kTexels * 4, 0);
        return SecondsPerCall(50, [&] {
            std::memcpy(to.data(), from.data(), from.size());
            // ClobberMemory keeps the compiler from dropping the copy as unused.
            benchmark::ClobberMemory();
        });
    }();
    return seconds;
}

// Both codecs of one conversion, prepared as the blit engine prepares them.
struct Conversion {
    // The images are declared before the codecs, so they are built first and the codecs are
    // created from endpoints that already point at their pixels.
    Image source, destination;
    PixelCodecPtr decoder, encoder;
    // One row of colours sits between decoding and encoding and is reused for every row.
    std::vector<ZolkColor> row = std::vector<ZolkColor>(kSize);

    Conversion(D3DFORMAT from, D3DFORMAT to, DWORD dither)
        : source(from), destination(to, dither), decoder(CreatePixelCodec(source.endpoint)),
          encoder(CreatePixelCodec(destination.endpoint))
    {
    }
    // Short-circuiting keeps PrepareConversionFrom from being called on a missing codec; any
    // result other than S_OK counts as not ready.
    bool Ready() { return decoder && encoder && encoder->PrepareConversionFrom(*decoder) == S_OK; }

    void ThroughCodecs()
    {
        for (UINT y = 0; y < kSize; ++y) {
            (void)decoder->DecodeRow(y, 0, row.data());
            (void)encoder->EncodeRow(y, 0, row.data());
        }
        benchmark::ClobberMemory();
    }
};

void Report(benchmark::State& state, double secondsPerIteration)
{
    // The rate counter multiplies 4.194304 megapixels by the iterations and divides by the elapsed
    // time.
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kTexels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    // For example, 8 ms per iteration over a 2 ms copy gives 4, the goal's limit.
    state.counters["vs_memcpy"] = secondsPerIteration / MemcpySeconds();
}

void MemcpyFourBytesPerTexel(benchmark::State& state)
{
    std::vector<BYTE> from(kTexels * 4, 1), to(kTexels * 4, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    // Reporting the shared baseline rather than this loop's own time makes this line's vs_memcpy
    // exactly 1.
    Report(state, MemcpySeconds());
}
BENCHMARK(MemcpyFourBytesPerTexel)->Unit(benchmark::kMillisecond);

void Codecs(benchmark::State& state, D3DFORMAT from, D3DFORMAT to, DWORD dither)
{
    Conversion c(from, to, dither);
    if (!c.Ready()) {
        state.SkipWithError("no codecs");
        return;
    }
    const double start = ThreadSeconds();
    for (auto _ : state)
        c.ThroughCodecs();
    Report(state, (ThreadSeconds() - start) / double(state.iterations()));
}

void Fused(benchmark::State& state, D3DFORMAT from, D3DFORMAT to, DWORD dither)
{
    Conversion c(from, to, dither);
    // The converter is sought only when both codecs are ready; otherwise it stays
    // default-constructed.
    const FusedRowConverter fused = c.Ready() ? FindFusedRowConverter(*c.decoder, *c.encoder) : FusedRowConverter();
    if (!fused) {
        state.SkipWithError("no fused path");
        return;
    }
    const auto convert = [&] {
        for (UINT y = 0; y < kSize; ++y)
            (void)fused.ConvertRow(y, 0);
        benchmark::ClobberMemory();
    };
    // The codec pair is timed in the same run (five calls after a warm-up), so vs_codecs compares
    // against the same machine state.
    const double codecSeconds = SecondsPerCall(5, [&] { c.ThroughCodecs(); });
    const double start = ThreadSeconds();
    for (auto _ : state)
        convert();
    const double seconds = (ThreadSeconds() - start) / double(state.iterations());
    Report(state, seconds);
    // For example, a fused pass of 3 ms against 12 ms through the codecs gives 0.25.
    state.counters["vs_codecs"] = seconds / codecSeconds;
}

// Both benchmarks share one name, so each fused line and its codec line appear under the same
// conversion; the caller supplies the final semicolon.
#define ZOLK_FUSED_BENCHMARK(from, to, dither, name)                                                                   \
    BENCHMARK_CAPTURE(Fused, name, from, to, dither)->Unit(benchmark::kMillisecond);                                   \
    BENCHMARK_CAPTURE(Codecs, name, from, to, dither)->Unit(benchmark::kMillisecond)

ZOLK_FUSED_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 0, A8R8G8B8_to_X8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0, X8R8G8B8_to_A8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, 0, A8R8G8B8_to_R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, 0, R8G8B8_to_A8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 0, R8G8B8_to_X8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_L8, 0, A8R8G8B8_to_L8);
// The dither value reaches only the destination endpoint, so this line differs from the one above
// only in how L8 is written.
ZOLK_FUSED_BENCHMARK(D3DFMT_A8R8G8B8, D3DFMT_L8, 1, A8R8G8B8_to_L8_dithered);
ZOLK_FUSED_BENCHMARK(D3DFMT_X8R8G8B8, D3DFMT_L8, 0, X8R8G8B8_to_L8);
ZOLK_FUSED_BENCHMARK(D3DFMT_R8G8B8, D3DFMT_L8, 0, R8G8B8_to_L8);
ZOLK_FUSED_BENCHMARK(D3DFMT_L8, D3DFMT_A8R8G8B8, 0, L8_to_A8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_L8, D3DFMT_X8R8G8B8, 0, L8_to_X8R8G8B8);
ZOLK_FUSED_BENCHMARK(D3DFMT_L8, D3DFMT_R8G8B8, 0, L8_to_R8G8B8);

}  // namespace
}  // namespace zolk
