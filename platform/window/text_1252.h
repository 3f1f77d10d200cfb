// Windows-1252, the stand-in's ANSI code page, to UTF-8 for everything that leaves the process
// (terminal, window titles, dialogs).
#pragma once

#include <string>
#include <string_view>

namespace zolk::platform {

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the code page and become U+FFFD.
std::string Utf8FromWindows1252(std::string_view text);

}  // namespace zolk::platform
