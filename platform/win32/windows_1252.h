// Windows-1252, the stand-in's ANSI code page: the one table of the characters of its bytes, for
// the kernel's code-page conversion and the window system's text alike.
#pragma once

namespace zolk::platform {

// The character of a byte. The code page differs from Latin-1 only in 0x80-0x9F; the five bytes it
// leaves unassigned there (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as the platform's own table does, so that they survive a round trip.
char16_t Windows1252ToUnicode(unsigned char byte);

// The byte of a code point, or -1 when the code page has none.
int UnicodeToWindows1252(char32_t c);

// Whether a byte is one of the five the code page leaves unassigned.
constexpr bool IsUnassignedInWindows1252(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace zolk::platform
