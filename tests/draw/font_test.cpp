/*
 * Drives the font objects from ZolkCreateFontIndirect and ZolkCreateFont on every device profile,
 * mostly by drawing into the fixture's black 128 x 48 back buffer and reading the pixels back.
 * What is drawn is judged against rectangles measured with DT_CALCRECT, against GDI's own
 * rendering of the same text, and against reference pictures kept on disk. Several tests look into
 * the TextRenderer shared by a device's fonts to check its tile size, format and rotation, its DIB
 * size and the list of renderers. The suite is instantiated once per profile, and the fixture's
 * TearDown checks afterwards that no renderer and no GDI object outlives the fonts.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/draw/font_fixture.h"

namespace zolk::testing {
namespace {

// Opaque white, so every channel of a blended pixel equals the coverage.
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

TEST_P(FontTest, CreationChecksItsArgumentsAndKeepsTheDescription)
{
    // A non-null value that the check after the failing calls expects to see replaced by nullptr.
    IZolkFont* none = reinterpret_cast<IZolkFont*>(1);
    // A positive height here (cell height), unlike the fixture's negative character height.
    const LOGFONTA description = Description("Times New Roman", 20, FW_BOLD);
    EXPECT_EQ(ZolkCreateFontIndirect(nullptr, &description, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateFontIndirect(device.Get(), nullptr, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateFontIndirect(device.Get(), &description, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateFont(device.Get(), nullptr, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);

    HFONT gdiFont = CreateFontIndirectA(&description);
    ComPtr<IZolkFont> fromHandle;
    ASSERT_EQ(ZolkCreateFont(device.Get(), gdiFont, fromHandle.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(DeleteObject(gdiFont));  // the font object made its own
    LOGFONTA back{};
    EXPECT_EQ(fromHandle->GetLogFont(&back), S_OK);
    // A byte comparison, so every field, the unused end of the face name included, must come back
    // as given; both sides are zero-filled by Description.
    EXPECT_EQ(std::memcmp(&back, &description, sizeof(back)), 0);
    EXPECT_EQ(fromHandle->GetLogFont(nullptr), D3DERR_INVALIDCALL);

    ComPtr<IDirect3DDevice8> owner;
    EXPECT_EQ(fromHandle->GetDevice(owner.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(owner.Get(), device.Get());
    EXPECT_EQ(fromHandle->GetDevice(nullptr), D3DERR_INVALIDCALL);

    void* object = nullptr;
    EXPECT_EQ(fromHandle->QueryInterface(IID_IZolkFont, &object), S_OK);
    EXPECT_EQ(object, fromHandle.Get());
    // QueryInterface added a reference; Release returning 1 shows the ComPtr's reference is the
    // only one left.
    EXPECT_EQ(fromHandle->Release(), 1u);
    EXPECT_EQ(fromHandle->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(fromHandle->Release(), 1u);
    // An interface the font does not have fails with E_NOINTERFACE and clears the out-pointer.
    EXPECT_EQ(fromHandle->QueryInterface(IID_IZolkSprite, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_P(FontTest, FontsOfOneDeviceShareTheRenderer)
{
    const LOGFONTA description = Description("Courier New", -12);
    ComPtr<IZolkFont> second;
    ASSERT_EQ(ZolkCreateFontIndirect(device.Get(), &description, second.ReleaseAndGetAddressOf()), S_OK);
    // Both fonts of this device report the same TextRenderer, and it heads the renderer list.
    EXPECT_EQ(static_cast<FontObject*>(second.Get())->Renderer(), Renderer());
    EXPECT_EQ(RendererListHead(), Renderer());

    // Begin on one is Begin on the other.
    EXPECT_EQ(font->Begin(), S_OK);
    // Begin is the shared renderer's state: while begun, Begin through the second font fails, End
    // through it succeeds, and End through the first font then fails because nothing is begun.
    EXPECT_EQ(second->Begin(), D3DERR_INVALIDCALL);
    EXPECT_EQ(second->End(), S_OK);
    EXPECT_EQ(font->End(), D3DERR_INVALIDCALL);

    // Another device gets a renderer of its own, listed first.
    D3DPRESENT_PARAMETERS parameters = platform::testing::WindowedParameters(16, 16);
    ComPtr<IDirect3DDevice8> other;
    // A second device from the same Direct3D object, 16 x 16 windowed.
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, other.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IZolkFont> elsewhere;
    ASSERT_EQ(ZolkCreateFontIndirect(other.Get(), &description, elsewhere.ReleaseAndGetAddressOf()), S_OK);
    TextRenderer* otherRenderer = static_cast<FontObject*>(elsewhere.Get())->Renderer();
    EXPECT_NE(otherRenderer, Renderer());
    EXPECT_EQ(RendererListHead(), otherRenderer);
    // Releasing the only font of the other device takes its renderer off the list even though that
    // device is still alive, and this device's renderer is head again.
    elsewhere.Reset();
    EXPECT_EQ(RendererListHead(), Renderer());

    // Both fonts drew; releasing one leaves the other drawing.
    RECT rect{0, 0, 128, 48};
    EXPECT_GT(second->DrawTextA("abc", -1, &rect, 0, kWhite), 0);
    EXPECT_GT(font->DrawTextA("abc", -1, &rect, 0, kWhite), 0);
    // The renderer lives on while any font of the device is left.
    second.Reset();
    EXPECT_GT(font->DrawTextA("abc", -1, &rect, 0, kWhite), 0);
}

TEST_P(FontTest, CalcRectPlacesTheMeasuredBoxAndDrawsNothing)
{
    RECT measure{0, 0, 200, 50};
    // With DT_CALCRECT the rectangle's right and bottom become the text size and the return value
    // equals the new bottom.
    const int height = font->DrawTextA("Wide", -1, &measure, DT_CALCRECT, kWhite);
    const LONG tw = measure.right;
    const LONG th = measure.bottom;
    EXPECT_EQ(height, th);
    EXPECT_GT(tw, 20);
    EXPECT_EQ(measure.left, 0);

    struct Case {
        UINT format;
        RECT expected;
    };
    // Where a tw x th box lands in {10, 0, 110, 50}: with tw = 40, DT_CENTER gives left (10 - 40 +
    // 110) >> 1 = 40 and right 80, DT_RIGHT gives 70 to 110; with th = 18 DT_VCENTER gives top (0
    // - 18 + 50) >> 1 = 16. The last case repeats the first to show earlier placements leave
    // nothing behind.
    const Case cases[] = {
        {DT_LEFT, {10, 0, 10 + tw, th}},
        {DT_CENTER, {(10 - tw + 110) >> 1, 0, ((10 - tw + 110) >> 1) + tw, th}},
        {DT_RIGHT, {110 - tw, 0, 110, th}},
        {DT_BOTTOM, {10, 50 - th, 10 + tw, 50}},
        {DT_VCENTER | DT_SINGLELINE, {10, (0 - th + 50) >> 1, 10 + tw, ((0 - th + 50) >> 1) + th}},
        {DT_LEFT, {10, 0, 10 + tw, th}},
    };
    // Kept to show that measuring does not grow the DIB.
    const LONG dibWidth = Renderer()->DibWidth();
    for (const Case& c : cases) {
        RECT rect{10, 0, 110, 50};
        EXPECT_EQ(font->DrawTextA("Wide", -1, &rect, c.format | DT_CALCRECT, kWhite), th) << c.format;
        EXPECT_EQ(rect.left, c.expected.left) << c.format;
        EXPECT_EQ(rect.top, c.expected.top) << c.format;
        EXPECT_EQ(rect.right, c.expected.right) << c.format;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.format;
    }
    // None of the measuring calls put a pixel on the back buffer.
    EXPECT_EQ(Covered(ReadBack()).right, 0);
    EXPECT_EQ(Renderer()->DibWidth(), dibWidth);
}

TEST_P(FontTest, TextIsCutToTheRectangleUnlessNoClip)
{
    // A 30-pixel-wide rectangle narrower than the text, so the ink must stop at 34 but still come
    // close to it.
    RECT rect{4, 4, 34, 44};
    EXPECT_GT(font->DrawTextA("Clipped text", -1, &rect, 0, kWhite), 0);
    Box box = Covered(ReadBack());
    EXPECT_GE(box.left, 4);
    EXPECT_LE(box.right, 34);
    EXPECT_GT(box.right, 30);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    EXPECT_GT(font->DrawTextA("Clipped text", -1, &rect, DT_NOCLIP, kWhite), 0);
    box = Covered(ReadBack());
    // With DT_NOCLIP the same text runs well past the rectangle's right edge of 34.
    EXPECT_GT(box.right, 60);

    // A rectangle left of the screen leaves only the right part of the text on it.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    // The text starts at x = -40, so its ink must reach the screen's left edge and, being cut
    // there, end before x = 50.
    RECT left{-40, 4, 80, 44};
    EXPECT_GT(font->DrawTextA("Clipped text", -1, &left, 0, kWhite), 0);
    box = Covered(ReadBack());
    EXPECT_EQ(box.left, 0);
    EXPECT_LT(box.right, 50);
}

// The picture on the device is GDI's coverage, blended with the colour: with alpha blending
// exactly (to rounding), with the alpha test where half coverage or more shows.
TEST_P(FontTest, TheDrawnTextIsGdisCoverage)
{
    RECT rect{3, 5, 120, 45};
    // The '&' is a mnemonic prefix (no DT_NOPREFIX) and the newline starts a second line, so both
    // the font and GDI must lay these out alike.
    const char* text = "Zolk &text\nline two";
    RECT box = rect;
    // The extent measured with the same flags bounds the coverage expected below.
    font->DrawTextA(text, -1, &box, DT_NOCLIP | DT_CALCRECT, kWhite);
    EXPECT_GT(font->DrawTextA(text, -1, &rect, DT_NOCLIP, kWhite), 0);
    const std::vector<DWORD> drawn = ReadBack();
    const std::vector<DWORD> coverage = GdiCoverage(text, rect, DT_NOCLIP);
    // Every profile but Minimal blends; Minimal draws with the alpha test.
    const bool blends = GetParam() != DeviceProfile::Minimal;
    int shown = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Ink that reaches past the measured box (a glyph's overhang) is not carried over.
        const LONG x = LONG(i % kWidth), y = LONG(i / kWidth);
        const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        // The blue byte of the GDI picture is the coverage; outside the measured box nothing is
        // expected.
        const int c = inBox ? static_cast<int>(coverage[i] & 0xFF) : 0;
        const int d = static_cast<int>(drawn[i] & 0xFF);
        // White text on black must come out grey: all three channels equal.
        EXPECT_EQ(drawn[i], DWORD(d) * 0x010101u) << i;  // grey
        if (blends) {
            ASSERT_NEAR(d, c, 1) << i % kWidth << "," << i / kWidth;
        } else if (c >= 0x80 + 0x10 || c < 0x70) {  // a 4-bit alpha rounds near the threshold
            ASSERT_EQ(d != 0, c >= 0x80) << i % kWidth << "," << i / kWidth << " " << c;
        }
        shown += d != 0;
    }
    // Guards against passing on an empty picture.
    EXPECT_GT(shown, 100);
}

TEST_P(FontTest, TilesCoverTheTextAndRotateWithoutDynamicTextures)
{
    TextRenderer* renderer = Renderer();
    EXPECT_EQ(renderer->UsesDynamicTextures(), Dynamic());
    // Kept to check how far drawing advances the tile index.
    const UINT before = renderer->CurrentTile();
    // The text is cut to 130 x 40 by the rectangle.
    RECT rect{0, 0, 130, 40};
    const char* text = "Many words in a paragraph\nthat fills more than one\nrectangle of tiles";
    EXPECT_GT(font->DrawTextA(text, -1, &rect, 0, kWhite), 0);
    // Ceiling divisions: with 64 x 16 tiles, (130 + 63) / 64 = 3 columns and (40 + 15) / 16 = 3
    // rows, the nine tiles checked below.
    const UINT columns = (130 + renderer->TileWidth() - 1) / renderer->TileWidth();
    const UINT rows = (40 + renderer->TileHeight() - 1) / renderer->TileHeight();
    if (GetParam() == DeviceProfile::Minimal) {
        EXPECT_EQ(renderer->TileWidth(), renderer->TileHeight());  // square textures only
        EXPECT_NE(renderer->TileFormat(), D3DFMT_A8R8G8B8);  // a 16-bit format with alpha
    } else {
        EXPECT_EQ(renderer->TileWidth(), 64u);
        EXPECT_EQ(renderer->TileHeight(), 16u);
        EXPECT_EQ(columns * rows, 9u);
        EXPECT_EQ(renderer->TileFormat(), D3DFMT_A8R8G8B8);
    }
    // Without dynamic textures each tile drawn steps the index through eight textures, so nine
    // tiles from 0 end at 1; with dynamic textures it does not move.
    EXPECT_EQ(renderer->CurrentTile(), Dynamic() ? before : (before + columns * rows) % 8);
    // A second tile texture exists only in the rotating, non-dynamic case.
    EXPECT_EQ(renderer->TileTexture(1) != nullptr, !Dynamic());

    const Box box = Covered(ReadBack());
    // The 130-wide rectangle is cut by the 128-pixel back buffer.
    EXPECT_LE(box.right, 128);
    EXPECT_GT(box.right, 100);
    EXPECT_GT(box.bottom, 36);
}

TEST_P(FontTest, TheDibGrowsByHalvesForLongText)
{
    // The DIB starts at 256 x 256.
    EXPECT_EQ(Renderer()->DibWidth(), 256);
    EXPECT_EQ(Renderer()->DibHeight(), 256);
    std::string text(50, 'W');  // about 750 pixels wide
    RECT rect{0, 0, 10, 10};
    RECT measure = rect;
    // Measured on a 10 x 10 rectangle with DT_NOCLIP, so the right edge grows to the full width of
    // the line.
    font->DrawTextA(text.c_str(), -1, &measure, DT_CALCRECT | DT_NOCLIP, kWhite);
    const LONG width = measure.right - measure.left;
    // A width above 576 and up to 864 needs exactly three growths by half: 256, 384, 576, 864; the
    // one line fits the height, which stays 256.
    ASSERT_GT(width, 576);
    ASSERT_LE(width, 864);
    EXPECT_GT(font->DrawTextA(text.c_str(), -1, &rect, DT_NOCLIP, kWhite), 0);
    EXPECT_EQ(Renderer()->DibWidth(), 864);  // 256, 384, 576, 864
    EXPECT_EQ(Renderer()->DibHeight(), 256);
}

TEST_P(FontTest, WideTextDrawsLikeTheSameAnsiText)
{
    RECT rect{2, 2, 126, 46};
    // The test expects the wide string below to give the same pixels, which relies on the ANSI
    // code page mapping these bytes to the same characters.
    font->DrawTextA("\xC5ngstr\xF6m \x80 5", -1, &rect, 0, kWhite);
    const std::vector<DWORD> ansi = ReadBack();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    font->DrawTextW(u"\u00C5ngstr\u00F6m \u20AC 5", -1, &rect, 0, kWhite);
    EXPECT_EQ(ReadBack(), ansi);

    // Where GDI has no wide text, the string goes through the code page first.
    OSVERSIONINFOA windows98{sizeof(OSVERSIONINFOA), 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, ""};
    ZolkPlatformSubstituteVersion(&windows98);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    const int height = font->DrawTextW(u"\u00C5ngstr\u00F6m \u20AC 5", -1, &rect, 0, kWhite);
    // Restored straight after the one draw that needs it, so the rest of the test and later tests
    // see the real version.
    ZolkPlatformRestoreVersion();
    EXPECT_GT(height, 0);
    EXPECT_EQ(ReadBack(), ansi);
}

TEST_P(FontTest, TheTextColourTintsTheCoverage)
{
    RECT rect{2, 2, 126, 46};
    // Red 0x20, green 0xC0, blue 0x40, fully opaque.
    font->DrawTextA("Tinted", -1, &rect, 0, 0xFF20C040);
    // Each channel is the colour's, scaled by coverage; where coverage is full, the colour itself.
    DWORD greenest = 0;
    for (DWORD p : ReadBack()) {
        EXPECT_LE((p >> 16) & 0xFF, 0x20u);
        EXPECT_LE((p >> 8) & 0xFF, 0xC0u);
        EXPECT_LE(p & 0xFF, 0x40u);
        greenest = std::max(greenest, (p >> 8) & 0xFF);
    }
    // Fully covered pixels come close to the colour's own green, within rounding of the blend.
    EXPECT_GE(greenest, 0xB0u);
}

TEST_P(FontTest, LostDeviceDropsDynamicTilesUntilReset)
{
    // A second font on the same renderer, so the lost-device call through it is shown to act for
    // the fixture font too.
    const LOGFONTA description = Description("Arial", 12);
    ComPtr<IZolkFont> second;
    ASSERT_EQ(ZolkCreateFontIndirect(device.Get(), &description, second.ReleaseAndGetAddressOf()), S_OK);
    RECT rect{0, 0, 128, 48};
    D3DPRESENT_PARAMETERS parameters = platform::testing::WindowedParameters(kWidth, kHeight);
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Dynamic tiles live in the default pool, which must be empty for a reset.
    EXPECT_EQ(device->Reset(&parameters) == D3D_OK, !Dynamic());

    EXPECT_EQ(second->OnLostDevice(), S_OK);  // for both fonts
    // After OnLostDevice tile 0 survives only when the tiles are not dynamic.
    EXPECT_EQ(Renderer()->TileTexture(0) != nullptr, !Dynamic());
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    const int height = font->DrawTextA("Lost", -1, &rect, 0, kWhite);
    EXPECT_GT(height, 0);  // measured even when nothing can be drawn
    // With dynamic textures nothing is drawn until OnResetDevice remakes the tiles.
    EXPECT_EQ(Covered(ReadBack()).right == 0, Dynamic());

    EXPECT_EQ(font->OnResetDevice(), S_OK);
    EXPECT_NE(Renderer()->TileTexture(0), nullptr);
    // Drawing after OnResetDevice measures the same height as while lost.
    EXPECT_EQ(font->DrawTextA("Lost", -1, &rect, 0, kWhite), height);
    EXPECT_GT(Covered(ReadBack()).right, 0);
    // The renderer, reset through the first font, also serves Begin and End of the second.
    EXPECT_EQ(second->Begin(), S_OK);
    EXPECT_EQ(second->End(), S_OK);
}

TEST_P(FontTest, NothingIsDrawnForMissingOrEmptyArguments)
{
    RECT rect{0, 0, 128, 48};
    EXPECT_EQ(font->DrawTextA(nullptr, -1, &rect, 0, kWhite), 0);
    EXPECT_EQ(font->DrawTextA("x", -1, nullptr, 0, kWhite), 0);
    EXPECT_EQ(font->DrawTextW(nullptr, -1, &rect, 0, kWhite), 0);
    EXPECT_EQ(font->DrawTextA("", -1, &rect, 0, kWhite), 0);
    // Left beyond right and top below bottom; only the picture is checked, not the return value.
    RECT inverted{50, 40, 10, 0};
    font->DrawTextA("Inverted", -1, &inverted, 0, kWhite);
    EXPECT_EQ(Covered(ReadBack()).right, 0);
}

// A small page drawn on each profile, compared pixel for pixel with the picture kept beside the
// tests (binary PPM). ZOLK_UPDATE_FONT_REFERENCES=1 writes the pictures instead.
TEST_P(FontTest, APageMatchesItsReferencePicture)
{
    // Fonts of other faces, weight, underline and italic share the renderer and draw inside one
    // Begin/End on the fixture font.
    const LOGFONTA serif = Description("Times New Roman", 20, FW_BOLD);
    LOGFONTA underlined = Description("DejaVu Sans", -11);
    underlined.lfUnderline = 1;
    underlined.lfItalic = 1;
    ComPtr<IZolkFont> title, small;
    ASSERT_EQ(ZolkCreateFontIndirect(device.Get(), &serif, title.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(ZolkCreateFontIndirect(device.Get(), &underlined, small.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(font->Begin(), S_OK);
    RECT top{0, 0, 128, 22};
    title->DrawTextA("Zolk &Text", -1, &top, DT_CENTER, 0xFFFFD040);
    RECT left{2, 22, 126, 48};
    font->DrawTextA("Left\tsida", -1, &left, DT_EXPANDTABS, 0xFF40C0FF);
    RECT right{2, 30, 126, 48};
    // An alpha of 0xC0, so this text is partly transparent where the profile blends.
    small->DrawTextW(u"\u00E5\u00E4\u00F6 wrap me", -1, &right, DT_RIGHT | DT_BOTTOM | DT_WORDBREAK, 0xC0FFFFFF);
    ASSERT_EQ(font->End(), S_OK);

    const std::vector<DWORD> pixels = ReadBack();
    // The PPM header is 15 bytes, which is why the comparison starts at index 15 and a pixel is (i
    // - 15) / 3.
    std::string picture = "P6\n128 48\n255\n";
    for (DWORD p : pixels) {
        picture += char((p >> 16) & 0xFF);
        picture += char((p >> 8) & 0xFF);
        picture += char(p & 0xFF);
    }
    const std::string path =
        std::string(ZOLK_FONT_REFERENCE_DIR "/page_") + platform::testing::ProfileName(GetParam()) + ".ppm";
    // With the variable set, the picture is written and nothing is compared.
    if (std::getenv("ZOLK_UPDATE_FONT_REFERENCES")) {
        std::ofstream(path, std::ios::binary) << picture;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string reference{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Equal sizes first, so the byte loop cannot read past the reference.
    ASSERT_EQ(reference.size(), picture.size());
    for (size_t i = 15; i < picture.size(); ++i)
        ASSERT_EQ(picture[i], reference[i]) << "pixel " << (i - 15) / 3 % 128 << "," << (i - 15) / 3 / 128;
}

// One run per profile, named by ProfileParamName.
INSTANTIATE_TEST_SUITE_P(Profiles, FontTest,
                         ::testing::Values(DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal),
                         ProfileParamName);

}  // namespace
}  // namespace zolk::testing
