#include "gdi_test_support.h"

namespace zolk::platform::testing {
namespace {

constexpr std::uint32_t kRedPixel = 0x00FF0000;  // a DIB pixel: blue in the low byte
constexpr COLORREF kRed = RGB(255, 0, 0);

using DrawTextTest = GdiCanvas;

RECT Calc(HDC dc, const char* text, RECT rect, UINT format, int* height = nullptr)
{
    const int h = DrawTextA(dc, text, -1, &rect, format | DT_CALCRECT);
    if (height)
        *height = h;
    return rect;
}

TEST_F(DrawTextTest, CalcRectBoundsTheTextAndDrawsNothing)
{
    const TEXTMETRICA tm = Metrics();
    const LONG hello = Extent("Hello").cx;
    struct Case {
        const char* text;
        UINT format;
        LONG width;
        LONG lines;
    };
    const Case cases[] = {
        {"Hello", 0, hello, 1},
        {"Hello\nHello, world", 0, Extent("Hello, world").cx, 2},
        {"Hello\r\n\r\nHello", 0, hello, 3},
        {"Hello\rHello\n", 0, hello, 2},  // a final break starts no line
        {"Hello\nHello", DT_SINGLELINE, 2 * hello, 1},
        {"", 0, 0, 0},
    };
    Clear(0x123456);
    for (const Case& c : cases) {
        int height = -1;
        const RECT r = Calc(m_dc, c.text, {10, 20, 11, 21}, c.format, &height);
        EXPECT_EQ(r.left, 10) << c.text;
        EXPECT_EQ(r.top, 20) << c.text;
        EXPECT_NEAR(r.right - r.left, c.width, 1) << c.text;  // kerning across the joined words
        EXPECT_EQ(r.bottom - r.top, c.lines * tm.tmHeight) << c.text;
        EXPECT_EQ(height, c.lines * tm.tmHeight) << c.text;
    }
    EXPECT_EQ(InkBox(0x123456).right, 0);

    // External leading is added between lines only when asked for.
    int plain = 0, leading = 0;
    Calc(m_dc, "a\nb", {0, 0, 100, 100}, 0, &plain);
    Calc(m_dc, "a\nb", {0, 0, 100, 100}, DT_EXTERNALLEADING, &leading);
    EXPECT_EQ(leading - plain, 2 * tm.tmExternalLeading);
}

TEST_F(DrawTextTest, OpaqueBackgroundCoversEachLineAtItsAlignment)
{
    SetBkColor(m_dc, kRed);
    const TEXTMETRICA tm = Metrics();
    const LONG w = Extent("Wide").cx;
    struct Case {
        UINT format;
        LONG left;  // of the filled box, in the rectangle (20, 10, 220, 70)
        LONG top;
    };
    const Case cases[] = {
        {DT_LEFT, 20, 10},
        {DT_CENTER, (20 + 220 - w) >> 1, 10},
        {DT_RIGHT, 220 - w, 10},
        {DT_SINGLELINE | DT_VCENTER, 20, (10 + 70 - tm.tmHeight) >> 1},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 220 - w, 70 - tm.tmHeight},
        {DT_VCENTER, 20, 10},  // vertical alignment needs a single line
    };
    for (const Case& c : cases) {
        Clear();
        RECT rect{20, 10, 220, 70};
        const int result = DrawTextA(m_dc, "Wide", -1, &rect, c.format);
        const RECT box = InkBox();
        EXPECT_EQ(box.left, c.left) << c.format;
        EXPECT_EQ(box.top, c.top) << c.format;
        EXPECT_EQ(box.right - box.left, w) << c.format;
        EXPECT_EQ(box.bottom - box.top, tm.tmHeight) << c.format;
        EXPECT_EQ(Pixel(box.left, box.top), kRedPixel);
        // The result is the height, or with vertical alignment where the text ends below the top.
        const bool aligned = (c.format & DT_SINGLELINE) && (c.format & (DT_VCENTER | DT_BOTTOM));
        EXPECT_EQ(result, aligned ? c.top + tm.tmHeight - 10 : tm.tmHeight) << c.format;
    }
}

TEST_F(DrawTextTest, WhiteOnBlackWritesCoverageAsGreyAndColoursBlend)
{
    Clear(0xFFFFFFFF);
    RECT rect{0, 0, kWidth, kHeight};
    DrawTextA(m_dc, "Coverage", -1, &rect, DT_NOCLIP);
    bool partial = false, full = false;
    for (std::uint32_t p : Snapshot()) {
        if (p == 0xFFFFFFFF)
            continue;  // untouched
        const std::uint32_t blue = p & 0xFF;
        EXPECT_EQ(p, blue | blue << 8 | blue << 16);  // grey, fourth byte 0
        partial |= blue > 0 && blue < 255;
        full |= blue == 255;
    }
    EXPECT_TRUE(partial);  // anti-aliased
    EXPECT_TRUE(full);

    // Red text on a transparent background over blue: pixels mix the two, nothing else changes.
    Clear(0x000000FF);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, kRed);
    DrawTextA(m_dc, "Coverage", -1, &rect, 0);
    bool mixed = false;
    for (std::uint32_t p : Snapshot()) {
        EXPECT_EQ(p & 0xFF00FF00u, 0u);
        EXPECT_EQ((p & 0xFF) + ((p >> 16) & 0xFF), 255u) << std::hex << p;
        mixed |= (p & 0xFF) != 0 && (p & 0xFF) != 255;
    }
    EXPECT_TRUE(mixed);
}

TEST_F(DrawTextTest, WordBreakWrapsAtSpacesAndKeepsLongWordsWhole)
{
    const TEXTMETRICA tm = Metrics();
    const LONG first = Extent("one two").cx;
    RECT r = Calc(m_dc, "one two three", {0, 0, first, 100}, DT_WORDBREAK);
    EXPECT_EQ(r.right, first);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);

    // The spaces at a break belong to no line.
    r = Calc(m_dc, "one    two", {0, 0, first - 1, 100}, DT_WORDBREAK);
    EXPECT_EQ(r.right, Extent("one").cx);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);

    // A word longer than the width stays whole, making the box wider than the rectangle.
    r = Calc(m_dc, "a extraordinarily b", {0, 0, 10, 100}, DT_WORDBREAK);
    EXPECT_EQ(r.right, Extent("extraordinarily").cx);
    EXPECT_EQ(r.bottom, 3 * tm.tmHeight);

    // Without the flag, or in a single line, nothing wraps.
    EXPECT_EQ(Calc(m_dc, "one two three", {0, 0, first, 100}, 0).bottom, tm.tmHeight);
    EXPECT_EQ(Calc(m_dc, "one two three", {0, 0, first, 100}, DT_WORDBREAK | DT_SINGLELINE).bottom, tm.tmHeight);
}

TEST_F(DrawTextTest, TabsExpandToStopsOfEightAverageCharacters)
{
    const TEXTMETRICA tm = Metrics();
    const LONG b = Extent("b").cx;
    EXPECT_EQ(Calc(m_dc, "a\tb", {0, 0, 0, 0}, DT_EXPANDTABS).right, 8 * tm.tmAveCharWidth + b);
    EXPECT_EQ(Calc(m_dc, "\t\tb", {0, 0, 0, 0}, DT_EXPANDTABS).right, 16 * tm.tmAveCharWidth + b);
    // A tab stop of its own takes the second byte of the format, which cannot then hold flags;
    // its size shows in the opaque background.
    SetBkColor(m_dc, kRed);
    Clear();
    RECT rect{0, 0, kWidth, kHeight};
    DrawTextA(m_dc, "a\tb", -1, &rect, DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
    EXPECT_EQ(InkBox().right, 3 * tm.tmAveCharWidth + b);
    // Unexpanded, a tab takes no room.
    EXPECT_EQ(Calc(m_dc, "a\tb", {0, 0, 0, 0}, 0).right, Extent("ab").cx);
}

TEST_F(DrawTextTest, TextIsClippedToTheRectangleUnlessNoClip)
{
    SetBkColor(m_dc, kRed);
    RECT rect{30, 20, 60, 30};
    Clear();
    DrawTextA(m_dc, "Clipped text", -1, &rect, 0);
    const RECT clipped = InkBox();
    EXPECT_EQ(clipped.left, 30);
    EXPECT_EQ(clipped.top, 20);
    EXPECT_EQ(clipped.right, 60);  // the opaque box runs on to the edge
    EXPECT_EQ(clipped.bottom, 30);

    Clear();
    DrawTextA(m_dc, "Clipped text", -1, &rect, DT_NOCLIP);
    const RECT whole = InkBox();
    const LONG end = 30 + Extent("Clipped text").cx;
    EXPECT_GE(whole.right, end);  // glyphs may reach past their advance
    EXPECT_EQ(Pixel(end - 1, 20), kRedPixel);
    EXPECT_EQ(Pixel(end, 20), 0u);
    EXPECT_EQ(whole.bottom, 20 + Metrics().tmHeight);

    // Drawing past the bitmap's edges is cut there.
    Clear();
    RECT outside{-50, -5, kWidth + 100, kHeight + 100};
    EXPECT_GT(DrawTextA(m_dc, "Far and wide text beyond the edges of the bitmap", -1, &outside, DT_NOCLIP), 0);
    EXPECT_EQ(InkBox().left, 0);
}

TEST_F(DrawTextTest, PrefixCharactersAreUnderlinedAndTakenOut)
{
    EXPECT_EQ(Calc(m_dc, "&File", {0, 0, 0, 0}, 0).right, Extent("File").cx);
    EXPECT_EQ(Calc(m_dc, "&File", {0, 0, 0, 0}, DT_NOPREFIX).right, Extent("&File").cx);
    EXPECT_EQ(Calc(m_dc, "A&&B", {0, 0, 0, 0}, 0).right, Extent("A&B").cx);
    EXPECT_EQ(Calc(m_dc, "AB&", {0, 0, 0, 0}, 0).right, Extent("AB").cx);

    // The marked character gets an underline that the hidden prefix and the plain text lack.
    RECT rect{0, 0, kWidth, kHeight};
    Clear();
    DrawTextA(m_dc, "File", -1, &rect, DT_NOPREFIX);
    const auto plain = Snapshot();
    Clear();
    DrawTextA(m_dc, "&File", -1, &rect, DT_HIDEPREFIX);
    EXPECT_EQ(Snapshot(), plain);
    Clear();
    DrawTextA(m_dc, "&File", -1, &rect, 0);
    const auto marked = Snapshot();
    EXPECT_NE(marked, plain);
    const TEXTMETRICA tm = Metrics();
    const LONG f = Extent("F").cx;
    for (LONG y = tm.tmAscent; y < tm.tmHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            if (marked[y * kWidth + x] != plain[y * kWidth + x]) {
                EXPECT_LT(x, f);
                EXPECT_EQ(marked[y * kWidth + x], 0x00FFFFFFu);
            }
}

TEST_F(DrawTextTest, AnsiTextIsWindows1252AndWideTextUtf16)
{
    RECT rect{0, 0, kWidth, kHeight};
    UseFont(MakeFont("DejaVu Sans", -16));
    Clear();
    DrawTextA(m_dc, "\xC5sa \x80 \x93q\x94 \xE5\xE4\xF6", -1, &rect, 0);
    const auto ansi = Snapshot();
    Clear();
    DrawTextW(m_dc, u"\u00C5sa \u20AC \u201Cq\u201D \u00E5\u00E4\u00F6", -1, &rect, 0);
    EXPECT_EQ(Snapshot(), ansi);
    Clear();
    DrawTextA(m_dc, "Asa E \"q\" aao", -1, &rect, 0);
    EXPECT_NE(Snapshot(), ansi);

    // A surrogate pair is one character; a lone surrogate is the replacement character.
    SIZE pair{}, gothic{}, lone{}, replacement{};
    const char16_t pairText[] = {0xD800, 0xDF30};  // U+10330 GOTHIC LETTER AHSA
    EXPECT_TRUE(GetTextExtentPoint32W(m_dc, pairText, 2, &pair));
    const char16_t loneText[] = {0xD800, u'x'};
    EXPECT_TRUE(GetTextExtentPoint32W(m_dc, loneText, 2, &lone));
    EXPECT_TRUE(GetTextExtentPoint32W(m_dc, u"\uFFFDx", 2, &replacement));
    EXPECT_EQ(lone.cx, replacement.cx);
    // The pair draws as one missing-glyph box, the two units alone would be two replacements.
    EXPECT_TRUE(GetTextExtentPoint32W(m_dc, u"\uFFFD\uFFFD", 2, &gothic));
    EXPECT_LT(pair.cx, gothic.cx);
    EXPECT_GT(pair.cx, 0);

    // Counts: -1 reads to the terminator, a count stops early.
    EXPECT_EQ(Calc(m_dc, "abc", {0, 0, 0, 0}, 0).right, Extent("abc").cx);
    RECT partial{0, 0, 0, 0};
    DrawTextW(m_dc, u"abcdef", 3, &partial, DT_CALCRECT);
    EXPECT_EQ(partial.right, Extent("abc").cx);
}

TEST_F(DrawTextTest, UnderlineAndStrikeOutRunAlongTheLine)
{
    RECT rect{0, 0, kWidth, kHeight};
    struct Case {
        bool underline, strikeOut;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        UseFont(MakeFont("Arial", -16, FW_NORMAL, false, c.underline, c.strikeOut));
        Clear();
        DrawTextA(m_dc, "_ . _", -1, &rect, 0);
        const LONG width = Extent("_ . _").cx;
        const TEXTMETRICA tm = Metrics();
        // Some row is text colour across the whole line: below the baseline for an underline,
        // above it for a strike-out.
        LONG solidRow = -1;
        for (LONG y = 0; y < tm.tmHeight && solidRow < 0; ++y) {
            bool solid = true;
            for (LONG x = 0; x < width; ++x)
                solid &= Pixel(x, y) == 0x00FFFFFF;
            if (solid)
                solidRow = y;
        }
        ASSERT_GE(solidRow, 0);
        if (c.underline)
            EXPECT_GE(solidRow, tm.tmAscent);
        else
            EXPECT_LT(solidRow, tm.tmAscent);
    }
}

TEST_F(DrawTextTest, BadArgumentsDrawNothing)
{
    RECT rect{0, 0, 100, 100};
    Clear(7);
    EXPECT_EQ(DrawTextA(m_dc, nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextA(m_dc, "x", -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextA(nullptr, "x", -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextA(m_dc, "x", -2, &rect, 0), 0);
    EXPECT_EQ(DrawTextW(m_dc, nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextW(reinterpret_cast<HDC>(m_dib), u"x", -1, &rect, 0), 0);
    EXPECT_EQ(InkBox(7).right, 0);
    EXPECT_EQ(DrawTextA(m_dc, "", 0, &rect, 0), 0);
}

}  // namespace
}  // namespace zolk::platform::testing
