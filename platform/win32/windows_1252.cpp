/*
 * Converts between Windows-1252 bytes and Unicode with one 32-entry table for bytes 0x80 to 0x9F;
 * every other byte is the code point of the same value.
 */
#include "platform/win32/windows_1252.h"

namespace zolk::platform {
namespace {

// clang-format off
constexpr char16_t kHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};
// clang-format on

constexpr bool UnassignedBytesMapToThemselves()
{
    // Ties the table to IsUnassignedInWindows1252: a slot may hold its own byte value exactly when
    // that byte is listed as unassigned, so editing either one alone fails the build.
    for (unsigned byte = 0x80; byte < 0xA0; ++byte)
        if (IsUnassignedInWindows1252(static_cast<unsigned char>(byte)) != (kHighRow[byte - 0x80] == byte))
            return false;
    return true;
}
static_assert(UnassignedBytesMapToThemselves());

}  // namespace

char16_t Windows1252ToUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kHighRow[byte - 0x80] : char16_t(byte);
}

int UnicodeToWindows1252(char32_t c)
{
    // Below 0x80 and 0xA0 to 0xFF need no table; everything else is a linear search of the 32
    // slots.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // For example, U+20AC is found in slot 0 and gives 0x80, and U+0081 is in slot 1 and gives
    // 0x81 back; U+0080 is in no slot and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHighRow[i] == c)
            return 0x80 + i;
    }
    return -1;
}

}  // namespace zolk::platform
