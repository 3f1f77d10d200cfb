/*
 * Keeps a text progress bar on the console's status line. The constructor draws it once, each
 * Advance counts one finished file and its bytes under a mutex and redraws, and the destructor
 * clears the line. Redraws come at most once per 100 ms, except the first one and the one for the
 * last file, which are forced. A total of zero turns the bar off, which also keeps Draw from
 * dividing by m_total.
 */
#include "progress_bar.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console.h"

namespace zolk::tool {

namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Clock(double seconds)
{
    // Rounds to whole seconds and prints minutes:seconds, so 125.6 s gives "2:06".
    const long whole = long(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool enabled)
    : m_total(total), m_enabled(enabled && total > 0), m_start(std::chrono::steady_clock::now()), m_lastDraw(m_start)
{
    if (m_enabled)
        Draw(true);
}

ProgressBar::~ProgressBar()
{
    if (m_enabled)
        SetStatusLine({});
}

bool ProgressBar::StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::Advance(std::uint64_t bytes)
{
    if (!m_enabled)
        return;
    // Draw reads and updates m_lastDraw and the counters, so it runs under the same lock as the
    // increments.
    const std::lock_guard guard(m_lock);
    ++m_done;
    m_bytes += bytes;
    Draw(m_done == m_total);
}

void ProgressBar::Draw(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    // With 3 of 8 files done, 3 * 24 / 8 = 9 of the 24 cells are filled.
    const int filled = int(m_done * kBarWidth / m_total);
    std::string line = "[";
    line.append(std::size_t(filled), '#').append(std::size_t(kBarWidth - filled), '.').append("] ");
    char text[160];
    std::snprintf(text, sizeof text, "%zu/%zu files", m_done, m_total);
    line.append(text);
    if (m_done > 0 && elapsed > 0) {
        std::snprintf(text, sizeof text, "  %.1f MB/s  %s left", double(m_bytes) / 1e6 / elapsed,
                      Clock(elapsed / double(m_done) * double(m_total - m_done)).c_str());
        line.append(text);
    }
    SetStatusLine(std::move(line));
}

}  // namespace zolk::tool
