/*
 * Converts between 8-bit strings and UTF-16 for two code pages: Windows-1252, which CP_ACP also
 * selects, and UTF-8. Each conversion reads one code point at a time from the input, through
 * DecodeUtf8, DecodeUtf16 or the Windows-1252 table, and encodes it into an Output. Output writes
 * what fits and counts everything, so the same loop answers both the size query and the real
 * conversion. Callers first ask with an output size of 0, then call again with a buffer of the
 * returned size. Failures set the last error and return 0.
 */
#include "platform/win32/codepage.h"

#include <climits>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/windows_1252.h"

using zolk::platform::UnicodeToWindows1252;
using zolk::platform::Windows1252ToUnicode;

namespace {

constexpr UINT kWindows1252 = 1252;
constexpr char32_t kReplacement = U'\uFFFD';
// Lies outside the Unicode range, so it cannot be mistaken for any decoded character; callers
// either replace it with U+FFFD or fail.
constexpr char32_t kMalformed = 0xFFFFFFFF;
constexpr char kDefaultChar = '?';

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Collects output units. With no buffer (capacity 0) it only counts; with a buffer it writes
// what fits and remembers that the rest did not.
template <class Unit>
class Output {
public:
    // The capacity is never negative here, because both entry points refuse a negative output size
    // before building an Output.
    Output(Unit* buffer, int capacity) : m_buffer(buffer), m_capacity(std::size_t(capacity)) { }

    void Put(Unit unit)
    {
        // Units past the capacity are counted but not stored, so after an overflow the buffer
        // holds a cut-off prefix and Result reports failure.
        if (m_length < m_capacity)
            m_buffer[m_length] = unit;
        ++m_length;
    }

    // The platform's answer: the length, or 0 with the reason when it does not fit.
    int Result() const
    {
        // With capacity 0 only the INT_MAX bound applies, so the count comes back as the size
        // needed; with capacity 3 and 5 units put, the result is 0 with ERROR_INSUFFICIENT_BUFFER.
        if ((m_capacity != 0 && m_length > m_capacity) || m_length > std::size_t(INT_MAX)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        return int(m_length);
    }

private:
    Unit* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

// Decodes one UTF-8 sequence at `p` (before `end`) and advances past it. A malformed sequence
// yields kMalformed and consumes its longest valid-looking prefix, at least one byte, so that the
// next sequence starts at the first byte that did not fit.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int trailing;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trailing byte
    // Leads 0x80 to 0xC1 (stray continuation bytes and overlong two-byte forms) and 0xF5 to 0xFF
    // reach the final else and are malformed after one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return kMalformed;
    }
    // Example: E2 82 AC starts with c = 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
    // 0x20AC. Only the first trailing byte gets the narrowed range; the range is reset to 80 to BF
    // for the rest.
    for (int i = 0; i < trailing; ++i) {
        // The offending byte is not consumed: for E2 41 only E2 is used up, so 41 decodes as 'A'
        // on the next call.
        if (p == end || *p < low || *p > high)
            return kMalformed;
        c = (c << 6) | (*p++ & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

// Decodes one UTF-16 code point; an unpaired surrogate comes back as itself.
char32_t DecodeUtf16(const char16_t*& p, const char16_t* end)
{
    const char16_t first = *p++;
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the
    // end of the input, or before a unit that is not a low surrogate, comes back alone, and so
    // does a lone low surrogate.
    if (first >= 0xD800 && first <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
        const char16_t second = *p++;
        return 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
    }
    return first;
}

void PutUtf16(Output<WCHAR>& out, char32_t c)
{
    // The inverse of DecodeUtf16: 0x1F600 becomes 0xF600, which gives D800 + 0x3D = D83D and DC00
    // + 0x200 = DE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out.Put(WCHAR(0xD800 + (c >> 10)));
        out.Put(WCHAR(0xDC00 + (c & 0x3FF)));
    } else {
        out.Put(WCHAR(c));
    }
}

// Its only caller passes code points up to 0x10FFFF and replaces lone surrogates first; for
// example, U+20AC gives E2 82 AC.
void PutUtf8(Output<char>& out, char32_t c)
{
    if (c < 0x80) {
        out.Put(char(c));
    } else if (c < 0x800) {
        out.Put(char(0xC0 | (c >> 6)));
        out.Put(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.Put(char(0xE0 | (c >> 12)));
        out.Put(char(0x80 | ((c >> 6) & 0x3F)));
        out.Put(char(0x80 | (c & 0x3F)));
    } else {
        out.Put(char(0xF0 | (c >> 18)));
        out.Put(char(0x80 | ((c >> 12) & 0x3F)));
        out.Put(char(0x80 | ((c >> 6) & 0x3F)));
        out.Put(char(0x80 | (c & 0x3F)));
    }
}

bool IsWindows1252(UINT codePage) { return codePage == CP_ACP || codePage == kWindows1252; }

int Fail(LONG error)
{
    SetLastError(DWORD(error));
    return 0;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    if (!IsWindows1252(CodePage) && CodePage != CP_UTF8)
        return Fail(ERROR_INVALID_PARAMETER);
    // A zero input length is refused instead of giving an empty result.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowedFlags = CodePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
    if (dwFlags & ~allowedFlags)
        return Fail(ERROR_INVALID_FLAGS);

    // With -1 the terminating zero is converted too, so the output and the returned count include
    // a terminating zero.
    const std::size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : std::size_t(cbMultiByte);
    const auto* p = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    const auto* end = p + length;
    Output<WCHAR> out(lpWideCharStr, cchWideChar);
    if (IsWindows1252(CodePage)) {
        while (p != end)
            out.Put(Windows1252ToUnicode(*p++));
    } else {
        while (p != end) {
            char32_t c = DecodeUtf8(p, end);
            if (c == kMalformed) {
                // Failing here returns 0 even though units before the bad sequence may already be
                // in the buffer.
                if (dwFlags & MB_ERR_INVALID_CHARS)
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                c = kReplacement;
            }
            PutUtf16(out, c);
        }
    }
    return out.Result();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (!IsWindows1252(CodePage) && CodePage != CP_UTF8)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 can hold every character, so it takes no default character.
    if (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowedFlags = CodePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (dwFlags & ~allowedFlags)
        return Fail(ERROR_INVALID_FLAGS);

    std::size_t length = 0;
    // As with -1 in MultiByteToWideChar, the count includes the terminator.
    if (cchWideChar == -1) {
        while (lpWideCharStr[length] != 0)
            ++length;
        ++length;
    } else {
        length = std::size_t(cchWideChar);
    }
    const char16_t* p = lpWideCharStr;
    const char16_t* end = p + length;
    Output<char> out(lpMultiByteStr, cbMultiByte);
    if (CodePage == CP_UTF8) {
        while (p != end) {
            char32_t c = DecodeUtf16(p, end);
            // Only an unpaired surrogate can fall in this range, because DecodeUtf16 has already
            // combined any pair.
            if (IsSurrogate(c)) {
                if (dwFlags & WC_ERR_INVALID_CHARS)
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                c = kReplacement;
            }
            PutUtf8(out, c);
        }
    } else {
        const char defaultChar = lpDefaultChar ? *lpDefaultChar : kDefaultChar;
        bool usedDefault = false;
        while (p != end) {
            // Pairs are decoded first, so a character outside the BMP costs one default character,
            // not two.
            const int byte = UnicodeToWindows1252(DecodeUtf16(p, end));
            usedDefault |= byte < 0;
            out.Put(byte < 0 ? defaultChar : char(byte));
        }
        // Written only for Windows-1252, because the UTF-8 path refuses this pointer earlier.
        if (lpUsedDefaultChar)
            *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    return out.Result();
}
