// The blit engine's resampling against memcpy of the same source bytes and against
// stb_image_resize on the same data, measured in one run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace zolk {
namespace {

// Every source image is 2048 texels on a side, so the 1024 x 1024 destinations are exact halvings.
constexpr unsigned kSize = 2048;

// An image with tightly packed rows: the pitch is width times bytes per texel, with no padding.
struct Image {
    D3DFORMAT format;
    unsigned bytesPerTexel, width, height;
    std::vector<std::uint8_t> bytes;

    Image(D3DFORMAT format, unsigned bytesPerTexel, unsigned width, unsigned height)
        : format(format), bytesPerTexel(bytesPerTexel), width(width), height(height),
          bytes(std::size_t{width} * height * bytesPerTexel)
    {
    }
    int Pitch() const { return static_cast<int>(width * bytesPerTexel); }
    // Describes the whole image to the blitter. The region equals the extent, so a blit reads or
    // writes all of it. It is not const because the endpoint holds a writable pointer to the
    // bytes.
    BlitEndpoint Endpoint()
    {
        BlitEndpoint e;
        e.pixels = bytes.data();
        e.format = format;
        e.rowPitch = Pitch();
        e.extent = e.region = {0, 0, width, height, 0, 1};
        return e;
    }
};

// A photograph-like source: smooth gradients with some noise.
const Image& Source(D3DFORMAT format, unsigned bytesPerTexel)
{
    // Keeps one image per format, made on first request and kept for the whole process. std::map
    // nodes never move, so references already handed out stay valid as more formats are added. A
    // later call with the same format ignores bytesPerTexel.
    static std::map<D3DFORMAT, Image> images;
    auto found = images.find(format);
    if (found != images.end())
        return found->second;
    Image image(format, bytesPerTexel, kSize, kSize);
    std::uint32_t noise = 12345;
    for (std::size_t n = 0; n < image.bytes.size(); ++n) {
        // A linear congruential step. Its top three bits add noise of 0 to 7.
        noise = noise * 1664525u + 1013904223u;
        const std::size_t texel = n / bytesPerTexel;
        const unsigned x = texel % kSize, y = static_cast<unsigned>(texel / kSize);
        // Channel c of texel (x, y) is (x + y*(c+1))/9 plus noise, cut to 8 bits, so the gradients
        // wrap. For example, texel (18, 0) channel 0 gives 2 + noise. Each channel slopes
        // differently along y.
        image.bytes[n] = static_cast<std::uint8_t>((x + y * (n % bytesPerTexel + 1)) / 9 + (noise >> 29));
    }
    return images.emplace(format, std::move(image)).first->second;
}

void SetRate(benchmark::State& state, std::size_t outputTexels)
{
    // Reports output megapixels per second: kIsRate divides the total by the measured time.
    state.counters["out_Mpx/s"] = benchmark::Counter(
        static_cast<double>(outputTexels) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void MemcpySource(benchmark::State& state, D3DFORMAT format, unsigned bytesPerTexel)
{
    const Image& source = Source(format, bytesPerTexel);
    // The destination is made before the loop, so only the copy is timed.
    std::vector<std::uint8_t> copy(source.bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.bytes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void ZolkBlit(benchmark::State& state, D3DFORMAT format, unsigned bytesPerTexel, DWORD filter)
{
    const auto width = static_cast<unsigned>(state.range(0)), height = static_cast<unsigned>(state.range(1));
    // Takes a copy of the cached image, because Endpoint needs a non-const Image.
    Image source = Source(format, bytesPerTexel);
    Image destination(format, bytesPerTexel, width, height);
    for (auto _ : state) {
        BlitEndpoint to = destination.Endpoint();
        const BlitEndpoint from = source.Endpoint();
        // A fresh Blitter is made each iteration, so its construction is part of the measured
        // cost.
        Blitter blitter;
        if (blitter.Blit(to, from, filter) != S_OK)
            state.SkipWithError("blit failed");
        benchmark::DoNotOptimize(destination.bytes.data());
    }
    SetRate(state, std::size_t{width} * height);
}

// The A8R8G8B8 source resampled into another format: the filters' output goes through its codec.
void ZolkBlitInto(benchmark::State& state, D3DFORMAT format, unsigned bytesPerTexel, DWORD filter)
{
    const auto width = static_cast<unsigned>(state.range(0)), height = static_cast<unsigned>(state.range(1));
    // Always uses the A8R8G8B8 source, whatever the destination format.
    Image source = Source(D3DFMT_A8R8G8B8, 4);
    Image destination(format, bytesPerTexel, width, height);
    for (auto _ : state) {
        BlitEndpoint to = destination.Endpoint();
        const BlitEndpoint from = source.Endpoint();
        Blitter blitter;
        if (blitter.Blit(to, from, filter) != S_OK)
            state.SkipWithError("blit failed");
        benchmark::DoNotOptimize(destination.bytes.data());
    }
    SetRate(state, std::size_t{width} * height);
}

void StbResize(benchmark::State& state, stbir_filter filter)
{
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Image& source = Source(D3DFMT_A8R8G8B8, 4);
    std::vector<std::uint8_t> destination(std::size_t(width) * height * 4);
    for (auto _ : state) {
        // Uses four channels with none treated as alpha, clamped edges and a linear colour space,
        // so stb does no alpha weighting or sRGB conversion. The destination is tightly packed.
        if (!stbir_resize_uint8_generic(source.bytes.data(), kSize, kSize, source.Pitch(), destination.data(), width,
                                        height, width * 4, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter,
                                        STBIR_COLORSPACE_LINEAR, nullptr))
            state.SkipWithError("stb failed");
        benchmark::DoNotOptimize(destination.data());
    }
    SetRate(state, std::size_t(width) * height);
}

// Every level of a 2048 x 2048 chain, each halved from the one above, as mip-chain filtering does.
void MipChain(benchmark::State& state)
{
    std::vector<Image> levels;
    levels.push_back(Source(D3DFMT_A8R8G8B8, 4));
    // Adds levels of 1024, 512, down to 1: eleven halvings below the 2048 top. Halving 1 gives 0,
    // which ends the loop.
    for (unsigned size = kSize / 2; size >= 1; size /= 2)
        levels.emplace_back(D3DFMT_A8R8G8B8, 4, size, size);
    for (auto _ : state) {
        // Each level is made from the one just written, so the order matters and every iteration
        // redoes the whole chain.
        for (std::size_t level = 1; level < levels.size(); ++level) {
            BlitEndpoint to = levels[level].Endpoint();
            const BlitEndpoint from = levels[level - 1].Endpoint();
            Blitter blitter;
            if (blitter.Blit(to, from, ZOLK_FILTER_BOX) != S_OK)
                state.SkipWithError("blit failed");
        }
        benchmark::DoNotOptimize(levels.back().bytes.data());
    }
}

void RegisterAll()
{
    // Destination sizes come from state.range(0) and range(1). These Args also become the name
    // suffix, as in box/A8R8G8B8/1024/1024, which main's ratio lookups rely on.
    const auto half = [](benchmark::internal::Benchmark* b) { b->Args({kSize / 2, kSize / 2}); };
    // 1000 x 600 is a non-integer scale from 2048, measured beside the exact halving.
    const auto both = [](benchmark::internal::Benchmark* b) { b->Args({1000, 600})->Args({kSize / 2, kSize / 2}); };

    benchmark::RegisterBenchmark("memcpy/A8R8G8B8", MemcpySource, D3DFMT_A8R8G8B8, 4u);
    benchmark::RegisterBenchmark("memcpy/R5G6B5", MemcpySource, D3DFMT_R5G6B5, 2u);
    benchmark::RegisterBenchmark("box/A8R8G8B8", ZolkBlit, D3DFMT_A8R8G8B8, 4u, DWORD{ZOLK_FILTER_BOX})->Apply(half);
    benchmark::RegisterBenchmark("box/R5G6B5", ZolkBlit, D3DFMT_R5G6B5, 2u, DWORD{ZOLK_FILTER_BOX})->Apply(half);
    benchmark::RegisterBenchmark("triangle/zolk", ZolkBlit, D3DFMT_A8R8G8B8, 4u, DWORD{ZOLK_FILTER_TRIANGLE})
        ->Apply(both);
    benchmark::RegisterBenchmark("linear/zolk", ZolkBlit, D3DFMT_A8R8G8B8, 4u, DWORD{ZOLK_FILTER_LINEAR})->Apply(both);
    benchmark::RegisterBenchmark("triangle/stb", StbResize, STBIR_FILTER_TRIANGLE)->Apply(both);
    benchmark::RegisterBenchmark("box/stb", StbResize, STBIR_FILTER_BOX)->Apply(both);
    benchmark::RegisterBenchmark("mipchain/A8R8G8B8", MipChain);
    for (const auto& [name, format, bytes] :
         {std::tuple{"R5G6B5", D3DFMT_R5G6B5, 2u}, std::tuple{"A4R4G4B4", D3DFMT_A4R4G4B4, 2u},
          std::tuple{"A8L8", D3DFMT_A8L8, 2u}}) {
        const std::string to = std::string("A8R8G8B8_to_") + name;
        // The name is a temporary, but the library keeps its own copy, so c_str() is enough. Point
        // conversions run undithered and box conversions dithered, which main's labels follow.
        benchmark::RegisterBenchmark(("point/" + to).c_str(), ZolkBlitInto, format, bytes, DWORD{ZOLK_FILTER_POINT})
            ->Apply(half);
        benchmark::RegisterBenchmark(("box/" + to).c_str(), ZolkBlitInto, format, bytes,
                                     DWORD{ZOLK_FILTER_BOX | ZOLK_FILTER_DITHER})
            ->Apply(half);
    }
}

// Keeps each run's processor time per iteration (steadier than wall time on a shared machine) so that
// the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only per-iteration runs, not aggregates such as mean or median. A later run with the
    // same name overwrites an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        // The table is still printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints measured time over baseline time; below 1, the measured one is faster. All benchmarks
    // here keep the default time unit, so the two times compare directly.
    void PrintRatio(const char* what, const std::string& measured, const std::string& baseline) const
    {
        const auto a = m_seconds.find(measured), b = m_seconds.find(baseline);
        // Nothing is printed when either run is missing, for instance after a --benchmark_filter
        // that left it out.
        if (a == m_seconds.end() || b == m_seconds.end())
            return;
        std::printf("%-58s %6.2fx  (%s / %s)\n", what, a->second / b->second, measured.c_str(), baseline.c_str());
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace
}  // namespace zolk

int main(int argc, char** argv)
{
    // Parses the benchmark flags first, then registers, then runs. The ratios need the reporter's
    // times, so they come after RunSpecifiedBenchmarks.
    benchmark::Initialize(&argc, argv);
    zolk::RegisterAll();
    zolk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime ratios (below 1: the first is faster)\n");
    // The names must match the registered ones exactly, arguments included. The memcpy baselines
    // have no arguments.
    reporter.PrintRatio("box halving A8R8G8B8 vs memcpy of its source (goal <= 2)", "box/A8R8G8B8/1024/1024",
                        "memcpy/A8R8G8B8");
    reporter.PrintRatio("box halving R5G6B5 vs memcpy of its source", "box/R5G6B5/1024/1024", "memcpy/R5G6B5");
    for (const char* size : {"1000/600", "1024/1024"}) {
        const std::string s = size;
        reporter.PrintRatio(("triangle vs stb triangle " + s + " (goal <= 0.5)").c_str(), "triangle/zolk/" + s,
                            "triangle/stb/" + s);
        reporter.PrintRatio(("triangle vs stb box " + s).c_str(), "triangle/zolk/" + s, "box/stb/" + s);
        reporter.PrintRatio(("linear vs stb triangle " + s + " (goal <= 0.5)").c_str(), "linear/zolk/" + s,
                            "triangle/stb/" + s);
        reporter.PrintRatio(("linear vs stb box " + s).c_str(), "linear/zolk/" + s, "box/stb/" + s);
    }
    reporter.PrintRatio("mip chain vs memcpy of the top level", "mipchain/A8R8G8B8", "memcpy/A8R8G8B8");
    for (const char* to : {"R5G6B5", "A4R4G4B4", "A8L8"})
        for (const char* filter : {"point", "box"}) {
            const std::string name = std::string(filter) + "/A8R8G8B8_to_" + to + "/1024/1024";
            // filter[0] == 'b' picks the box runs, which are the ones registered with
            // ZOLK_FILTER_DITHER.
            reporter.PrintRatio((std::string(filter) + (filter[0] == 'b' ? " (dithered)" : "") + " A8R8G8B8 to " + to +
                                 " halved vs memcpy of the source")
                                    .c_str(),
                                name, "memcpy/A8R8G8B8");
        }
    benchmark::Shutdown();
    return 0;
}
