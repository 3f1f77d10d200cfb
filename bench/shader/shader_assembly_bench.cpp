// Lines assembled per second over a corpus of generated vertex and pixel shaders of the sizes
// games use (vs.1.1 of 20-60 instructions with constants and comments, ps.1.1 and ps.1.4 of up to
// their slot limits). Every shader is valid, so the whole road runs: lexer, grammar, token buffer,
// and with validation the runtime's validator. The baseline counts the newlines of the same text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "zolk/core/result.h"
#include "zolk/shader/shader_assembly.h"

namespace {

// Appends pieces one by one (chains of std::string + trip a false -Wrestrict in GCC 12).
void Put(std::string& out, std::initializer_list<std::string_view> pieces)
{
    // Elements of a braced list are evaluated left to right, so callers that pass random() calls
    // in one list draw them in a fixed order and the corpus is the same with every compiler.
    for (std::string_view piece : pieces)
        out.append(piece);
}

std::string Number(std::uint32_t value) { return std::to_string(value); }

// lines is the total number of newlines over all sources, counted once when the corpus is built;
// both benchmarks report it per iteration, so their lines/s figures compare directly.
struct Corpus {
    std::vector<std::string> sources;
    std::size_t lines = 0;
};

const char* Mask(std::mt19937& random)
{
    // An empty mask leaves the destination written in full.
    static const char* const masks[] = {"", ".x", ".xy", ".xyz", ".w", ".xw"};
    return masks[random() % 6];
}

const char* Swizzle(std::mt19937& random)
{
    // The two empty entries make "no swizzle" twice as likely as any other choice: 2 in 7 against
    // 1 in 7.
    static const char* const swizzles[] = {"", "", ".x", ".y", ".xyzz", ".wzyx", ".w"};
    return swizzles[random() % 7];
}

std::string VertexShader(std::mt19937& random)
{
    std::string s = "vs.1.1\n; generated vertex shader\n";
    // Zero to five constants are defined at c90 to c94, above every index the random instructions
    // read directly: c0 to c89, and m3x3 with c8 to c87 reads at most c87 + 2 = c89.
    const int constants = int(random() % 6);
    for (int i = 0; i < constants; ++i)
        Put(s, {"def c", Number(90u + std::uint32_t(i)), ", 0.5, -1.25, 2.0, 1e-3\n"});
    s += "m4x4 oPos, v0, c0          // position\n";
    // The prologue writes r0, r1, r2 and a0.x, and the random sources read only r0 to r2 and
    // c[a0.x + n], so no instruction reads a register that has not been written.
    s += "mov r0, v1\nmov r1, v2\nmov r2, c4\nmov a0.x, v3.x\n";
    static const char* const binary[] = {"add", "mul", "dp3", "dp4", "min", "max", "slt", "sge", "sub", "dst"};
    static const char* const unary[] = {"mov", "rcp", "rsq", "expp", "logp", "lit", "frc"};
    // Between 20 and 59 random instructions follow.
    const int count = 20 + int(random() % 40);
    for (int i = 0; i < count; ++i) {
        std::string dest = "r";
        Put(dest, {Number(random() % 4), Mask(random)});
        std::string a = "r";
        Put(a, {Number(random() % 3), Swizzle(random)});
        std::string c = "c";
        Put(c, {Number(random() % 90)});
        // Five equally likely forms; the default one covers two fifths of the draws.
        switch (random() % 5) {
        case 0:
            Put(s, {unary[random() % 7], " ", dest, ", ", a, "\n"});
            break;
        case 1:
            Put(s, {"mad ", dest, ", ", a, ", ", c, ", -v", Number(random() % 8), "\n"});
            break;
        case 2:
            Put(s, {"mov ", dest, ", c[a0.x + ", Number(random() % 80), "]\n"});
            break;
        case 3:
            Put(s, {"m3x3 r3.xyz, v1, c", Number(8 + random() % 80), "\n"});
            break;
        default:
            Put(s, {binary[random() % 10], " ", dest, ", ", a, ", ", c, "\n"});
            break;
        }
    }
    // The epilogue writes the position's companions: diffuse colour, texture coordinates and fog.
    s += "mov oD0, r0\nmov oT0.xy, v4\nmov oFog.x, r1.w\n";
    return s;
}

std::string PixelShader11(std::mt19937& random)
{
    std::string s = "ps.1.1\ndef c0, 0.5, 0.5, 0.5, 1.0\ntex t0\ntex t1\n";
    // Half the shaders use the dependent texm3x2 pair on t2 and t3 instead of two plain samples.
    if (random() % 2)
        s += "texm3x2pad t2, t1_bx2\ntexm3x2tex t3, t1_bx2\n";
    else
        s += "tex t2\ntex t3\n";
    s += "mul r0, t0, v0 ; base\nmov r1, t1\n";
    // Two to five extra lines; each "+" line is co-issued with the line before it.
    const int count = 2 + int(random() % 4);
    for (int i = 0; i < count; ++i) {
        if (random() % 2)
            Put(s, {"mad_x2 r1.rgb, t1_bx2, c", Number(random() % 8), ", r0\n+ mul r1.a, t2.a, v1.a\n"});
        else
            Put(s, {"lrp r0, c1, r0, t", Number(random() % 4), "\n"});
    }
    s += "add_sat r0, r0, r1\n";
    return s;
}

std::string PixelShader14(std::mt19937& random)
{
    std::string s = "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\ntexcrd r0.xyz, t0\ntexld r1, t1\n";
    // "phase" splits the shader, so the second phase's texld r0, r0 samples with coordinates
    // computed in the first.
    s += "dp3_sat r2, r0_bx2, r1_bx2\nmul r3, r1, c1\nphase\ntexld r4, t2\ntexld r0, r0\n";
    const int count = 2 + int(random() % 5);
    for (int i = 0; i < count; ++i)
        Put(s, {"mad r5.rgb, r4, c", Number(random() % 8), ", r3\n+ mov r5.a, v0.a\n"});
    s += "cmp r0.rgb, r2, r5, 1-r4\nmov r0.a, r5.a\n";
    return s;
}

// The corpus is built on first use and then kept. The fixed seed makes every run's corpus the
// same. i % 4 gives 500 vertex shaders, 250 ps.1.1 and 250 ps.1.4. Every source ends with a
// newline, so the newline count equals the line count.
const Corpus& TheCorpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(20261213);
        for (int i = 0; i < 1000; ++i) {
            const int kind = i % 4;
            c.sources.push_back(kind < 2        ? VertexShader(random)
                                    : kind == 2 ? PixelShader11(random)
                                                : PixelShader14(random));
            for (char ch : c.sources.back())
                c.lines += ch == '\n';
        }
        return c;
    }();
    return corpus;
}

void Assemble(benchmark::State& state, DWORD flags)
{
    const Corpus& corpus = TheCorpus();
    // Every shader must assemble; a failure would measure the error path instead.
    for (const std::string& source : corpus.sources) {
        // This untimed check asks for no output buffers; only the result code matters.
        if (ZolkAssembleShader(source.data(), UINT(source.size()), flags, nullptr, nullptr, nullptr) != S_OK) {
            std::string message = "a generated shader does not assemble:\n";
            message += source;
            state.SkipWithError(message.c_str());
            return;
        }
    }
    // Each iteration assembles all 1000 shaders and releases both buffers after each one, so
    // memory does not grow over the run.
    for (auto _ : state) {
        for (const std::string& source : corpus.sources) {
            IZolkBuffer* tokens = nullptr;
            IZolkBuffer* constants = nullptr;
            const HRESULT hr =
                ZolkAssembleShader(source.data(), UINT(source.size()), flags, &constants, &tokens, nullptr);
            benchmark::DoNotOptimize(hr);
            if (tokens)
                tokens->Release();
            if (constants)
                constants->Release();
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(corpus.lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CountLinesBaseline(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const std::string& source : corpus.sources) {
            // Each match steps p one past the newline and searches only the bytes that remain.
            // When the text ends in a newline, p reaches the end, the remaining length is 0,
            // memchr returns null and the loop stops.
            for (const char* p = source.data();
                 (p = static_cast<const char*>(std::memchr(p, '\n', source.size() - std::size_t(p - source.data()))));
                 ++p)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(corpus.lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Flags 0 includes the validator; ZOLKASM_NOVALIDATION leaves it out, so the difference between
// the two is the validator's cost.
void BM_AssembleValidated(benchmark::State& state) { Assemble(state, 0); }
void BM_AssembleNotValidated(benchmark::State& state) { Assemble(state, ZOLKASM_NOVALIDATION); }

// Milliseconds, since one iteration covers the whole corpus of 1000 shaders.
BENCHMARK(BM_CountLinesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleValidated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleNotValidated)->Unit(benchmark::kMillisecond);

}  // namespace
