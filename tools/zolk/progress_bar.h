// The progress of a batch on a terminal: a bar, files done of all, throughput and time left.
// Off when standard error is not a terminal, so logs and pipes get only the messages.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zolk::tool {

class ProgressBar {
public:
    ProgressBar(std::size_t total, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // One more file finished (well or not), `bytes` of input read for it. Safe from any thread.
    void Advance(std::uint64_t bytes);

    static bool StandardErrorIsTerminal();

private:
    void Draw(bool force);

    std::mutex m_lock;
    const std::size_t m_total;
    const bool m_enabled;
    std::size_t m_done = 0;
    std::uint64_t m_bytes = 0;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace zolk::tool
