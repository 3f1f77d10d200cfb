/*
 * Tests MultiByteToWideChar and WideCharToMultiByte with Windows-1252, reached both as CP_ACP and
 * as 1252, and with UTF-8, using char16_t strings for the wide side. The helpers call each
 * function twice: first with no output buffer to learn the length, then to fill exactly that many
 * units. The cases cover the 0x80-0x9F table, round trips, default characters for input with no
 * mapping, UTF-8 decoding and malformed sequences, terminated input, short buffers and refused
 * arguments. Each failure returns 0 and reports its cause through GetLastError.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"

namespace {

std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
    // The first call, with no output buffer, returns the number of units needed.
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    // The string is pre-filled with '#', so any unit the second call fails to write shows in the
    // comparison.
    std::u16string wide(std::size_t(length), u'#');
    // When the first call returns 0, as it does for empty input, the result is an empty string and
    // the second call is skipped.
    if (length > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), wide.data(), length), length);
    }
    return wide;
}

std::string ToNarrow(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr,
                     const char* defaultChar = nullptr)
{
    // Same two-call pattern for the narrow side, with defaultChar and usedDefault passed to both
    // calls.
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, defaultChar, usedDefault);
    std::string bytes(std::size_t(length), '#');
    if (length > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), bytes.data(), length, defaultChar,
                                      usedDefault),
                  length);
    }
    return bytes;
}

TEST(CodePage, Windows1252HighRangeFollowsItsTable)
{
    // The 0x80-0x9F row of Windows-1252; the unassigned bytes stand for the controls of their value.
    const char16_t expected[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int byte = 0x80; byte < 0xA0; ++byte)
        EXPECT_EQ(ToWide(CP_ACP, std::string(1, char(byte))), std::u16string(1, expected[byte - 0x80])) << byte;
}

TEST(CodePage, Windows1252RoundTripsEveryByte)
{
    // Every byte except zero, as one string; the size check below then shows that each byte maps
    // to exactly one UTF-16 unit.
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += char(byte);
    const std::u16string wide = ToWide(1252, all);
    ASSERT_EQ(wide.size(), all.size());
    for (int byte = 1; byte < 256; ++byte) {
        // Only the 0x80-0x9F row differs from its own value, and the test above checks that row.
        if (byte < 0x80 || byte >= 0xA0) {
            EXPECT_EQ(wide[std::size_t(byte - 1)], char16_t(byte));  // ASCII and Latin-1 are themselves
        }
    }
    // usedDefault starts TRUE, so the call must clear it to pass.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToNarrow(CP_ACP, wide, &usedDefault), all);
    EXPECT_FALSE(usedDefault);
}

TEST(CodePage, Windows1252WithoutTheCharacterUsesTheDefault)
{
    BOOL usedDefault = FALSE;
    // U+0100, U+0080 (a control the code page lacks), and one supplementary character.
    EXPECT_EQ(ToNarrow(CP_ACP, u"a\u0100b\u0080c\U0001F600d", &usedDefault), "a?b?c?d");
    EXPECT_TRUE(usedDefault);
    // A given default character takes the place of the question mark.
    EXPECT_EQ(ToNarrow(CP_ACP, u"x\u0100", nullptr, "*"), "x*");
    // U+00E4 maps to byte 0xE4, and the euro sign maps to 0x80 through the table.
    EXPECT_EQ(ToNarrow(CP_ACP, u"Hej v\u00e4rlden \u20ac"), "Hej v\xe4rlden \x80");
}

TEST(CodePage, Utf8DecodesEveryLength)
{
    EXPECT_EQ(ToWide(CP_UTF8, "A\xc3\xa5\xe2\x82\xac\xf0\x9f\x98\x80"), u"A\u00e5\u20ac\U0001F600");
    EXPECT_EQ(ToWide(CP_UTF8, "\xef\xbf\xbd"), u"\uFFFD");
    EXPECT_EQ(ToWide(CP_UTF8, "\xef\xbf\xbd", MB_ERR_INVALID_CHARS), u"\uFFFD") << "a real U+FFFD is no fault";
}

TEST(CodePage, Utf8FaultsBecomeReplacementsOrFail)
{
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    // The replacement counts follow the cases: the overlong form, the surrogate and the form above
    // U+10FFFF give one U+FFFD per byte, while a sequence cut short gives one for all its bytes.
    const Case cases[] = {
        // clang-format off
        {"\xc0\x80", u"\uFFFD\uFFFD"},                  // overlong two-byte zero
        {"a\xe2\x82", u"a\uFFFD"},                      // cut short at the end
        {"\xe2\x82z", u"\uFFFDz"},                      // cut short before a plain byte
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},        // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80x", u"\uFFFDx"},                          // a lone continuation byte
        // clang-format on
        {"\xff", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.expected) << c.bytes;
        WCHAR out[8];
        SetLastError(0);
        // Length -1 reads up to the terminator, and one bad sequence makes the whole call fail
        // with ERROR_NO_UNICODE_TRANSLATION.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, -1, out, 8), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST(CodePage, Utf8EncodesAndReplacesLoneSurrogates)
{
    EXPECT_EQ(ToNarrow(CP_UTF8, u"\u00e5\u20ac\U0001F600"), "\xc3\xa5\xe2\x82\xac\xf0\x9f\x98\x80");
    // A high surrogate followed by a plain unit, and a low surrogate with none before it, each
    // become the three bytes of U+FFFD.
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(ToNarrow(CP_UTF8, lone),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");
    char out[16];
    // WC_ERR_INVALID_CHARS makes the same lone surrogates a failure instead of a replacement.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 4, out, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, TerminatedInputCountsTheTerminator)
{
    // With length -1 the terminator is converted and counted, so "abc" needs four units.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // U+00E5 takes two UTF-8 bytes, plus one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e5", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(CodePage, ShortOutputFailsWithoutWritingPastIt)
{
    WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
    SetLastError(0);
    // Six units do not fit in three, so the call fails, and wide[3] still holds its mark.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 6, wide, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(wide[3], u'#');

    char narrow[4] = {'#', '#', '#', '#'};
    // The euro sign needs three bytes in UTF-8; only two fit after "a".
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\u20ac", 2, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(narrow[3], '#');
}

TEST(CodePage, BadArgumentsAreRefused)
{
    // Static, so the lambdas below can use them without captures and convert to plain function
    // pointers.
    static WCHAR wide[8];
    static char narrow[8];
    static BOOL used = FALSE;
    struct Case {
        const char* what;
        int (*call)();
        LONG error;
    };
    // A length of 0 is refused, unlike -1; UTF-8 output refuses a usedDefault pointer; and each
    // code page refuses the flag that its case names.
    const Case cases[] = {
        {"empty input", [] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null output", [] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 8); }, ERROR_INVALID_PARAMETER},
        {"other code page", [] { return MultiByteToWideChar(437, 0, "abc", 3, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"flag UTF-8 lacks", [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"UTF-8 default", [] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, narrow, 8, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"flag 1252 lacks",
         [] { return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"abc", 3, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"negative length", [] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -2, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), DWORD(c.error)) << c.what;
    }
}

}  // namespace
