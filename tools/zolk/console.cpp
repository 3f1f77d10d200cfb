/*
 * Serializes all standard-error output behind one mutex and keeps a progress line at the bottom.
 * Each message erases the status line, is written, and then the status line is redrawn after it.
 * ResultText turns library codes into text. ReadFailureReason checks the file system to explain
 * why an input could not be read.
 */
#include "console.h"

#include <cstdio>
#include <mutex>

namespace zolk::tool {

namespace {

// Guards g_status and every write to stderr, so messages from several worker threads never
// interleave.
std::mutex g_lock;
std::string g_status;

void WriteLocked(std::string_view text)
{
    // "\r\033[K" moves to the start of the line and erases to its end, removing the status line
    // before the message is written.
    if (!g_status.empty())
        std::fputs("\r\033[K", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    // The status line has no newline, so it stays as the last line until the next write.
    if (!g_status.empty())
        std::fputs(g_status.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

void ReportFailure(std::string_view file, std::string_view reason)
{
    std::string text = "zolk: ";
    text.append(file).append(": ").append(reason).append("\n");
    const std::lock_guard guard(g_lock);
    WriteLocked(text);
}

void ReportLine(std::string_view line)
{
    std::string text(line);
    text.append("\n");
    const std::lock_guard guard(g_lock);
    WriteLocked(text);
}

// UsageError("convert", "no input given") writes "zolk convert: no input given" and then "Try
// 'zolk convert --help' for more information.". An empty command leaves out both mentions of it.
int UsageError(std::string_view command, std::string_view message)
{
    std::string text = "zolk";
    if (!command.empty())
        text.append(" ").append(command);
    text.append(": ").append(message).append("\nTry 'zolk");
    if (!command.empty())
        text.append(" ").append(command);
    text.append(" --help' for more information.\n");
    const std::lock_guard guard(g_lock);
    WriteLocked(text);
    return kExitUsage;
}

std::string ResultText(HRESULT result)
{
    char text[128] = {};
    ZolkGetErrorStringA(result, text, sizeof text);
    return text;
}

void SetStatusLine(std::string line)
{
    const std::lock_guard guard(g_lock);
    // Nothing is erased when no status was shown and none is being set.
    if (!g_status.empty() || !line.empty())
        std::fputs("\r\033[K", stderr);
    g_status = std::move(line);
    if (!g_status.empty())
        std::fputs(g_status.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace zolk::tool

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolk::tool {

std::string ReadFailureReason(const std::string& path, HRESULT result)
{
    if (path != "-") {
        // "-" is not probed. Opening the path first lets the system's reason, such as a missing
        // file or a denied permission, replace the library's more general code.
        const int descriptor = open(path.c_str(), O_RDONLY);
        if (descriptor < 0)
            return std::strerror(errno);
        struct stat status { };
        // Opening a directory read-only can succeed, so fstat is used to tell it apart from a
        // file.
        const bool directory = fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
        close(descriptor);
        if (directory)
            return std::strerror(EISDIR);
    }
    // These two general codes are reworded to say the content is not a readable image.
    if (result == ZOLKERR_INVALIDDATA || result == E_FAIL)
        return "not an image the library reads (" + ResultText(result) + ")";
    return ResultText(result);
}

}  // namespace zolk::tool
