/*
 * Turns ANSI or UTF-16 text into UTF-32 code points for layout. A negative count means the text
 * runs to its terminator. DecodeAnsi maps each byte through Windows-1252, and DecodeWide joins
 * surrogate pairs, so D800 DC00 gives U+10000.
 */
#include <cstring>

#include "platform/gdi/text_layout.h"
#include "platform/win32/windows_1252.h"

namespace zolk::platform::gdi {

std::u32string DecodeAnsi(LPCSTR text, int count)
{
    const std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
    std::u32string out(length, U'\0');
    for (std::size_t i = 0; i < length; ++i)
        out[i] = Windows1252ToUnicode(static_cast<unsigned char>(text[i]));
    return out;
}

// A surrogate without its partner stands for U+FFFD.
std::u32string DecodeWide(LPCWSTR text, int count)
{
    std::size_t length = 0;
    if (count < 0)
        while (text[length])
            ++length;
    else
        length = static_cast<std::size_t>(count);
    std::u32string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        // A pair is joined only when both units lie within length; a high surrogate in the last
        // position becomes U+FFFD.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            out += U'\uFFFD';
        } else {
            out += unit;
        }
    }
    return out;
}

}  // namespace zolk::platform::gdi
