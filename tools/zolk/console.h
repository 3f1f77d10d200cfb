// Everything the tool writes to standard error goes through here, so that messages from workers
// come out whole and a progress bar on a terminal is cleared before a message and drawn again
// after it.
#pragma once

#include <string>
#include <string_view>

#include <zolk/zolk.h>

namespace zolk::tool {

enum ExitStatus : int { kExitSuccess = 0, kExitSomeFailed = 1, kExitUsage = 2 };

// "zolk: FILE: REASON".
void ReportFailure(std::string_view file, std::string_view reason);
// "zolk COMMAND: MESSAGE" and a pointer to --help; returns kExitUsage.
int UsageError(std::string_view command, std::string_view message);
// A line of standard error as it is (compiler-style messages).
void ReportLine(std::string_view line);

// The library's text for a result code, such as "D3DERR_INVALIDCALL" or "E_OUTOFMEMORY".
std::string ResultText(HRESULT result);

// The current progress line, or an empty one for none; it stays under later messages.
void SetStatusLine(std::string line);

}  // namespace zolk::tool

namespace zolk::tool {

// Why a file could not be read as an image: the system's reason when it cannot be opened at all,
// otherwise the library's result.
std::string ReadFailureReason(const std::string& path, HRESULT result);

}  // namespace zolk::tool
