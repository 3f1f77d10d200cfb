/*
 * Converts Windows-1252 text to UTF-8 one byte at a time. Each byte becomes one UTF-16 code unit
 * through the shared table, or U+FFFD if unassigned. AppendUtf8 then encodes that unit in one to
 * three bytes.
 */
#include "platform/window/text_1252.h"

#include <cstdint>

#include "platform/win32/windows_1252.h"

namespace zolk::platform {
namespace {

// For example, U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view text)
{
    std::string out;
    // Two bytes per input byte covers the one- and two-byte forms; three-byte forms make the
    // string grow further.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const auto byte = static_cast<std::uint8_t>(ch);
        AppendUtf8(out, IsUnassignedInWindows1252(byte) ? u'\uFFFD' : Windows1252ToUnicode(byte));
    }
    return out;
}

}  // namespace zolk::platform
