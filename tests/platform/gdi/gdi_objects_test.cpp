/*
 * Checks the object layer of the GDI emulation through its public calls and its count hooks. Fonts
 * created from LOGFONT descriptions read back in both character widths, and DIB sections are
 * limited to 32-bit uncompressed RGB and laid out as the sign of their height says. Selecting an
 * object into a device context pins it against deletion. Several tests compare
 * ZolkPlatformGdiObjectCount or ZolkPlatformGdiFaceCount before and after, so every handle made
 * must be deselected and deleted in order or the final count check fails.
 */
#include "gdi_test_support.h"
#include "platform/window/stock_objects.h"

namespace zolk::platform::testing {
namespace {

// Builds a header with one plane and no image size, resolution or palette. A negative height asks
// for a top-down section, and the defaults give the only format the tests expect to be accepted.
BITMAPINFO Header(LONG width, LONG height, WORD bits = 32, DWORD compression = BI_RGB)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bits, compression, 0, 0, 0, 0, 0};
    return info;
}

TEST(GdiObjectsTest, FontsKeepTheirDescription)
{
    const int before = ZolkPlatformGdiObjectCount();
    LOGFONTA description{};
    description.lfHeight = -13;
    description.lfWeight = FW_BOLD;
    description.lfItalic = 1;
    description.lfPitchAndFamily = FF_ROMAN;
    std::strcpy(description.lfFaceName, "Caf\xE9");
    HFONT font = CreateFontIndirectA(&description);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(ZolkPlatformGdiObjectCount(), before + 1);

    // A null buffer asks for the size only; 60 is the size of the standard LOGFONTA layout, 28
    // bytes of fields plus a 32-byte face name.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), 60);
    LOGFONTA back{};
    EXPECT_EQ(GetObjectA(font, sizeof(back), &back), 60);
    EXPECT_EQ(std::memcmp(&back, &description, sizeof(back)), 0);
    LOGFONTA part{};
    // A short buffer gets only its first 8 bytes, which are lfHeight and lfWidth, so lfWeight
    // keeps the zero it was initialised with.
    EXPECT_EQ(GetObjectA(font, 8, &part), 8);
    EXPECT_EQ(part.lfHeight, -13);
    EXPECT_EQ(part.lfWeight, 0);

    // The wide description carries the face name as UTF-16, and back again.
    LOGFONTW wide{};
    // 92 is the LOGFONTW size: the same 28 bytes of fields plus 32 UTF-16 units of face name.
    EXPECT_EQ(GetObjectW(font, sizeof(wide), &wide), 92);
    EXPECT_EQ(wide.lfFaceName[3], u'\u00E9');
    HFONT fromWide = CreateFontIndirectW(&wide);
    // Creating a font from the wide description and reading it back narrow shows that the face
    // name converts back to the same single bytes.
    EXPECT_EQ(GetObjectA(fromWide, sizeof(back), &back), 60);
    EXPECT_STREQ(back.lfFaceName, "Caf\xE9");

    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(fromWide));
    // A second delete of the same handle fails, and the stale handle then reads back as nothing.
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(GetObjectA(font, sizeof(back), &back), 0);
    EXPECT_EQ(ZolkPlatformGdiObjectCount(), before);
}

TEST(GdiObjectsTest, DibSectionsAreThirtyTwoBitRgbOnly)
{
    // Starts non-null so that a failed call visibly resets it to null.
    void* bits = reinterpret_cast<void*>(1);
    struct Case {
        BITMAPINFO info;
        bool made;
    };
    // Rejected cases: 24 bits, compression 3 instead of BI_RGB, zero or negative width, zero
    // height, 100000 by 100000 pixels (4e10 bytes, more than 32 bits can hold), and the most
    // negative height.
    const Case cases[] = {
        {Header(4, 3), true},
        {Header(4, -3), true},
        {Header(4, 3, 24), false},
        {Header(4, 3, 32, 3), false},
        {Header(0, 3), false},
        {Header(4, 0), false},
        {Header(-4, 3), false},
        {Header(100000, 100000), false},
        {Header(4, static_cast<LONG>(0x80000000u)), false},
    };
    for (const Case& c : cases) {
        HBITMAP dib = CreateDIBSection(nullptr, &c.info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_EQ(dib != nullptr, c.made) << c.info.bmiHeader.biWidth << "x" << c.info.bmiHeader.biHeight;
        EXPECT_EQ(bits != nullptr, c.made);
        if (dib) {
            BITMAP record{};
            // Both accepted cases report the absolute height 3 and a stride of 4 pixels times 4
            // bytes. bits[11] is the last of the 12 pixels, which shows that the memory starts
            // zeroed.
            EXPECT_EQ(GetObjectA(dib, sizeof(record), &record), static_cast<int>(sizeof(BITMAP)));
            EXPECT_EQ(record.bmWidth, 4);
            EXPECT_EQ(record.bmHeight, 3);
            EXPECT_EQ(record.bmWidthBytes, 16);
            EXPECT_EQ(record.bmBitsPixel, 32);
            EXPECT_EQ(record.bmBits, bits);
            EXPECT_EQ(static_cast<std::uint32_t*>(bits)[11], 0u);
            EXPECT_TRUE(DeleteObject(dib));
        }
    }
    const BITMAPINFO good = Header(4, 4);
    // A null header fails, and so does usage 1, which is DIB_PAL_COLORS.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, &good, 1, &bits, nullptr, 0), nullptr);
}

// A bottom-up section stores its last row first: text at the top lands at the end of memory.
TEST(GdiObjectsTest, BottomUpSectionsStoreTheTopRowLast)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = Header(64, 40);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    // In the default opaque mode the background box is filled blue, which a DIB pixel stores in
    // its low byte as 0x000000FF.
    SetBkColor(dc, RGB(0, 0, 255));
    RECT rect{0, 0, 64, 40};
    DrawTextA(dc, "x", -1, &rect, 0);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(pixels[39 * 64], 0x000000FFu);  // blue, at the top left of the picture
    // pixels[0] is the bottom-left of the picture, below the single line of text, so it stays
    // zero.
    EXPECT_EQ(pixels[0], 0u);
    SelectObject(dc, oldBitmap);
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjectsTest, SelectedObjectsStayUntilDeselected)
{
    const int before = ZolkPlatformGdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = Header(8, 8);
    // A null bits pointer is accepted; this test needs only the handle.
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HFONT font = MakeFont("Arial", -12);
    ASSERT_TRUE(dc && other && dib && font);

    // Each select returns what was selected before, here the DC's initial bitmap and font, which
    // must be put back before dib and font can be deleted.
    HGDIOBJ stockBitmap = SelectObject(dc, dib);
    HGDIOBJ stockFont = SelectObject(dc, font);
    ASSERT_NE(stockBitmap, nullptr);
    EXPECT_EQ(stockFont, ZolkPlatformGdiStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(other, dib), nullptr);  // a bitmap belongs to one device context
    EXPECT_EQ(SelectObject(other, font), stockFont);  // a font to any number
    // Deletion fails while the object is selected in any device context.
    EXPECT_FALSE(DeleteObject(dib));
    EXPECT_FALSE(DeleteObject(font));

    EXPECT_EQ(SelectObject(dc, stockBitmap), dib);
    EXPECT_EQ(SelectObject(dc, stockFont), font);
    EXPECT_FALSE(DeleteObject(font));  // still in the other one
    EXPECT_TRUE(DeleteDC(other));
    // The font becomes deletable only once the other DC is gone.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(dib));

    // Stock objects survive deletion; device contexts are not objects for DeleteObject.
    EXPECT_FALSE(DeleteObject(stockFont));
    EXPECT_FALSE(DeleteObject(stockBitmap));
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(ZolkPlatformGdiStockObject(0), nullptr);
    EXPECT_NE(ZolkPlatformGdiStockObject(DEFAULT_GUI_FONT), nullptr);
    // A program asks GetStockObject, which hands the font indices on to GDI.
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), stockFont);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), ZolkPlatformGdiStockObject(DEFAULT_GUI_FONT));
    EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), GetStockObject(SYSTEM_FONT));

    // Selecting null, selecting a DC handle and selecting into a null DC all fail.
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(dc, dc), nullptr);
    EXPECT_EQ(SelectObject(nullptr, stockFont), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ZolkPlatformGdiObjectCount(), before);
}

TEST(GdiObjectsTest, DeviceContextStateSwapsAndChecksValues)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A new DC starts opaque. The out-of-range mode 7 returns 0 and leaves TRANSPARENT in place.
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // The first swaps show the defaults, a white background and black text; each setter returns
    // the previous value.
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), 0xFFFFFFu);
    EXPECT_EQ(SetBkColor(dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), 0u);
    EXPECT_EQ(SetTextColor(dc, 0), RGB(4, 5, 6));
    EXPECT_TRUE(DeleteDC(dc));
    // After DeleteDC the handle is dead: the mode setter returns 0 and the colour setters return
    // CLR_INVALID.
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
}

// Faces open when a font is first used and close with it.
TEST(GdiObjectsTest, FacesCloseWithTheirFonts)
{
    const int faces = ZolkPlatformGdiFaceCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeFont("Liberation Serif", -20, FW_BOLD);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA tm{};
    // Creating and selecting the font opens no face; asking for metrics does, adding one to the
    // count.
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(ZolkPlatformGdiFaceCount(), faces + 1);
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(font));
    // Deleting the font, after it has been deselected, closes its face again.
    EXPECT_EQ(ZolkPlatformGdiFaceCount(), faces);
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
}  // namespace zolk::platform::testing
