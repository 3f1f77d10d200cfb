// The demo's own frame through the real road: the headless window, the full-screen device, the
// texture pipeline's segment.tga and the sprite renderer, then RenderFrame (clear, a hundred
// sprites each with its own Begin/End, present) in frames per second of wall-clock time (the CPU
// column shows processor time, which other programs on the machine do not inflate). The baseline
// is a copy of the 1024x768 back buffer's bytes: memcpys/frame is a frame's time over a copy's,
// both measured in the same run.
#include "app/demo_app.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBackBufferBytes = size_t(1024) * 768 * 4;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The time of one copy of the back buffer's bytes, warm, averaged over a hundred.
double BackBufferCopySeconds()
{
    std::vector<BYTE> source(kBackBufferBytes, 1), destination(kBackBufferBytes);
    std::memcpy(destination.data(), source.data(), kBackBufferBytes);
    constexpr int kCopies = 100;
    const auto start = Clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(destination.data(), source.data(), kBackBufferBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    return Seconds(Clock::now() - start) / kCopies;
}

// The demo from start-up to its message loop, headless, in the asset directory; torn down in
// reverse order when the benchmark ends.
class RunningDemo {
public:
    RunningDemo()
    {
        ::setenv("ZOLK_PLATFORM_DISPLAY", "headless", 1);
        ::unsetenv("ZOLK_PLATFORM_FRAMES");
        ::unsetenv("ZOLK_PLATFORM_SCREENSHOT");
        if (::getcwd(previous_, sizeof previous_) == nullptr || ::chdir(ZOLK_ASSET_DIR) != 0)
            return;
        solvarv1::DemoApp& demo = solvarv1::TheDemo();
        demo = solvarv1::DemoApp{};
        demo.instance = reinterpret_cast<HINSTANCE>(0x400000);
        started_ = SUCCEEDED(solvarv1::InitWindow()) && SUCCEEDED(solvarv1::InitDirect3D()) &&
            SUCCEEDED(solvarv1::LoadResources());
    }
    ~RunningDemo()
    {
        solvarv1::ReleaseResources();
        solvarv1::ReleaseDirect3D();
        // The demo leaves its window and class to the end of the process; the benchmark runs it
        // more than once, so it removes them itself.
        if (solvarv1::TheDemo().window)
            DestroyWindow(solvarv1::TheDemo().window);
        solvarv1::ForgetWindow();
        UnregisterClassA(solvarv1::kAppName, solvarv1::TheDemo().instance);
        if (previous_[0])
            (void)::chdir(previous_);
    }
    RunningDemo(const RunningDemo&) = delete;
    RunningDemo& operator=(const RunningDemo&) = delete;

    bool Started() const { return started_; }

private:
    char previous_[4096] = {};
    bool started_ = false;
};

void BM_DemoRenderFrame(benchmark::State& state)
{
    RunningDemo demo;
    if (!demo.Started()) {
        state.SkipWithError("the demo did not start (segment.tga, window or device)");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        if (FAILED(solvarv1::RenderFrame())) {
            state.SkipWithError("RenderFrame failed");
            break;
        }
    }
    const double frameSeconds = Seconds(Clock::now() - start) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["memcpys/frame"] = frameSeconds / BackBufferCopySeconds();
}
BENCHMARK(BM_DemoRenderFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// The baseline: one copy of the back buffer's bytes.
void BM_MemcpyBackBuffer(benchmark::State& state)
{
    std::vector<BYTE> source(kBackBufferBytes, 1), destination(kBackBufferBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kBackBufferBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBackBufferBytes));
    state.counters["copies/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyBackBuffer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
