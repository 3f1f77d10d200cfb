/*
 * Checks the font metrics and text extents that the GDI emulation reports, using the GdiCanvas
 * fixture and swapping fonts with UseFont so that each replaced font is freed. The expected
 * numbers follow from the face proportions in the comment below. A negative height sets the em,
 * and a positive one sets the whole cell of ascent plus descent. Values are rounded to whole
 * pixels.
 */
#include "gdi_test_support.h"

namespace zolk::platform::testing {
namespace {

using TextMetricsTest = GdiCanvas;

// Liberation Sans stands in for Arial: 2048 units to the em, Windows ascent 1854 and descent 434.
TEST_F(TextMetricsTest, CharacterHeightCountsTheEmAndCellHeightTheWholeCell)
{
    struct Case {
        LONG height;
        LONG ascent, descent, internalLeading;
    };
    // Internal leading is the cell less the em: for -16, 14 + 3 - 16 = 1. For a cell of 20, ascent
    // 1854 * 20 / 2288 = 16.2 and descent 3.8 round to 16 and 4, leaving about 20 - 17.9, which is
    // 2.
    const Case cases[] = {
        {-16, 14, 3, 1},  // em 16: 1854 * 16 / 2048 = 14.5, 434 * 16 / 2048 = 3.4
        {-32, 29, 7, 4},  // em 32: 28.97 and 6.78
        {20, 16, 4, 2},  // cell 20: scale 20 / 2288, em 17.9
        {-11, 10, 2, 1},  // em 11: 9.96 and 2.33
    };
    for (const Case& c : cases) {
        UseFont(MakeFont("Arial", c.height));
        const TEXTMETRICA tm = Metrics();
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
        EXPECT_EQ(tm.tmHeight, c.ascent + c.descent) << c.height;
        EXPECT_EQ(tm.tmInternalLeading, c.internalLeading) << c.height;
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ(tm.tmItalic, 0);
    }
}

TEST_F(TextMetricsTest, WeightItalicAndPitchAreReported)
{
    UseFont(MakeFont("Times New Roman", -20, FW_BOLD, true));
    TEXTMETRICA tm = Metrics();
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);  // the bit means variable pitch

    UseFont(MakeFont("Courier New", -20));
    tm = Metrics();
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    // In a fixed-pitch face every advance equals the average width, so narrow and wide letters
    // give the same extent, four times that width.
    EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);
    EXPECT_EQ(Extent("iiii").cx, Extent("WWWW").cx);
    EXPECT_EQ(Extent("WWWW").cx, 4 * tm.tmAveCharWidth);
}

TEST_F(TextMetricsTest, ExtentsAddAdvancesAndHaveTheCellHeight)
{
    const TEXTMETRICA tm = Metrics();
    const SIZE one = Extent("Hello");
    const SIZE two = Extent("HelloHello");
    EXPECT_EQ(one.cy, tm.tmHeight);
    EXPECT_GT(one.cx, 20);
    // Joining the two words may move the width by a pixel through rounding or kerning at the join.
    EXPECT_LE(two.cx, 2 * one.cx + 1);
    EXPECT_GE(two.cx, 2 * one.cx - 1);
    EXPECT_EQ(Extent("").cx, 0);
    EXPECT_LT(Extent("ill").cx, Extent("WMW").cx);

    // Kerning pairs from the face move closer; a fixed-pitch face has none.
    UseFont(MakeFont("Arial", -40));
    // The pair measured together must come out narrower than its two letters measured apart.
    EXPECT_LT(Extent("AV").cx, Extent("A").cx + Extent("V").cx);
    UseFont(MakeFont("Courier New", -40));
    EXPECT_EQ(Extent("AV").cx, Extent("A").cx + Extent("V").cx);
    UseFont(MakeFont("Arial", -16));

    // Bold is wider than regular, whether the face has a bold file or it is made by emboldening.
    const LONG regular = Extent("Bold text").cx;
    UseFont(MakeFont("Arial", -16, FW_BOLD));
    EXPECT_GT(Extent("Bold text").cx, regular);
    UseFont(MakeFont("DejaVu Math TeX Gyre", -16));
    const LONG mathRegular = Extent("Bold text").cx;
    UseFont(MakeFont("DejaVu Math TeX Gyre", -16, FW_BOLD));
    EXPECT_GT(Extent("Bold text").cx, mathRegular);
}

TEST_F(TextMetricsTest, AWidthScalesTheCharactersHorizontally)
{
    LOGFONTA narrow{};
    narrow.lfHeight = -20;
    narrow.lfWidth = 4;
    std::strcpy(narrow.lfFaceName, "Arial");
    UseFont(CreateFontIndirectA(&narrow));
    const TEXTMETRICA tm = Metrics();
    // The requested width becomes the average character width exactly.
    EXPECT_EQ(tm.tmAveCharWidth, 4);
    EXPECT_EQ(tm.tmHeight, 22);  // the height is untouched: 1854 * 20 / 2048 = 18.1 and 4.2
    const LONG narrowWidth = Extent("narrow text").cx;
    UseFont(MakeFont("Arial", -20));
    // At the same height, the narrow text must measure less than two thirds of its default width.
    EXPECT_LT(narrowWidth * 3, Extent("narrow text").cx * 2);
}

TEST_F(TextMetricsTest, BadArgumentsFail)
{
    TEXTMETRICA tm{};
    SIZE size{};
    EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
    EXPECT_FALSE(GetTextMetricsA(m_dc, nullptr));
    // A font handle passed in place of a device context is refused.
    EXPECT_FALSE(GetTextMetricsA(reinterpret_cast<HDC>(m_font), &tm));
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, nullptr, 1, &size));
    // Unlike DrawText, a count of -1 is an error here, not a request to read up to the terminator.
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "a", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "a", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"a", 1, &size));
}

}  // namespace
}  // namespace zolk::platform::testing
