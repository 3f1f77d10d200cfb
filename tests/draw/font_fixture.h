// A headless device of each profile with a lockable 128 x 48 back buffer, a font on it, and
// helpers to read the picture back and to draw the same text with GDI alone.
#pragma once

#include <cstring>
#include <vector>

#include "platform/win32/version.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "zolk/draw/font_object.h"

namespace zolk::testing {

using platform::DeviceProfile;

// Every other LOGFONTA field stays zero; strncpy copies at most LF_FACESIZE - 1 characters, so the
// zeroed last byte still ends a face name that is too long.
inline LOGFONTA Description(const char* face, LONG height, LONG weight = FW_NORMAL)
{
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return description;
}

// The profile parameter picks the device; SetUp makes the device and the fixture font in that
// order, and TearDown releases the font before the device and then expects an empty renderer list
// and the starting GDI object count.
class FontTest : public platform::testing::DeviceTest, public ::testing::WithParamInterface<DeviceProfile> {
protected:
    static constexpr UINT kWidth = 128;
    static constexpr UINT kHeight = 48;

    void SetUp() override
    {
        // Counted before the device or font exist, so the comparison in TearDown covers everything
        // the test created.
        m_gdiObjects = ZolkPlatformGdiObjectCount();
        D3DPRESENT_PARAMETERS parameters = platform::testing::WindowedParameters(kWidth, kHeight);
        // ReadBack locks the back buffer, which needs this flag.
        parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        CreateFor(GetParam(), parameters);
        const LOGFONTA description = Description("Arial", -16);
        // Arial with a character height of 16 pixels (negative lfHeight), the same description
        // GdiCoverage uses, so the two pictures can be compared pixel for pixel.
        ASSERT_EQ(ZolkCreateFontIndirect(device.Get(), &description, font.ReleaseAndGetAddressOf()), S_OK);
        // Opaque black, so any non-zero RGB value afterwards is ink.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
    }
    void TearDown() override
    {
        font.Reset();
        DeviceTest::TearDown();
        EXPECT_EQ(RendererListHead(), nullptr);
        EXPECT_EQ(ZolkPlatformGdiObjectCount(), m_gdiObjects);
    }

    // The cast holds because the font comes from ZolkCreateFontIndirect, whose object the tests
    // treat as a FontObject.
    TextRenderer* Renderer() const { return static_cast<FontObject*>(font.Get())->Renderer(); }

    // Copies row by row because the locked pitch can exceed 4 * kWidth; each row is read as 32-bit
    // pixels and the top byte is masked off so only RGB is compared.
    std::vector<DWORD> ReadBack()
    {
        ComPtr<IDirect3DSurface8> target;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, target.ReleaseAndGetAddressOf()), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<DWORD> pixels(kWidth * kHeight);
        for (UINT y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[y * kWidth], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, 4 * kWidth);
        target->UnlockRect();
        for (DWORD& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }

    struct Box {
        // Starts inverted (left and top at the maximum, right and bottom at 0), so a picture with
        // no lit pixel leaves right == 0, which the tests use as "nothing drawn".
        LONG left = kWidth, top = kHeight, right = 0, bottom = 0;
    };
    // Right and bottom are exclusive: a single lit pixel at (5, 7) gives {5, 7, 6, 8}.
    static Box Covered(const std::vector<DWORD>& pixels)
    {
        Box box;
        for (LONG y = 0; y < LONG(kHeight); ++y)
            for (LONG x = 0; x < LONG(kWidth); ++x)
                if (pixels[y * kWidth + x] != 0) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    // The coverage GDI itself gives the text: white on black in a DIB of the back buffer's size.
    std::vector<DWORD> GdiCoverage(const char* text, RECT rect, UINT format)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // A negative height makes the DIB top-down, so row 0 comes first, as in ReadBack.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), LONG(kWidth), -LONG(kHeight), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const LOGFONTA description = Description("Arial", -16);
        HFONT gdiFont = CreateFontIndirectA(&description);
        HGDIOBJ oldBitmap = SelectObject(dc, dib);
        HGDIOBJ oldFont = SelectObject(dc, gdiFont);
        // With the default opaque background mode, the cells behind the text are painted black and
        // the glyphs white, so the blue byte of each pixel is the coverage.
        SetBkColor(dc, 0);
        SetTextColor(dc, 0xFFFFFF);
        DrawTextA(dc, text, -1, &rect, format);
        // Copied out before the bitmap is deselected and deleted.
        std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + kWidth * kHeight);
        // The bitmap and font are deselected before DeleteObject, since a GDI object still
        // selected into a DC is not deleted and TearDown's count would then differ.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(gdiFont);
        DeleteObject(dib);
        DeleteDC(dc);
        return pixels;
    }

    // Only the Full profile is expected to draw through dynamic textures; the tile and lost-device
    // tests branch on this.
    bool Dynamic() const { return GetParam() == DeviceProfile::Full; }

    int m_gdiObjects = 0;
    ComPtr<IZolkFont> font;
};

// Gives each instantiated test the profile's name as its suffix.
inline std::string ProfileParamName(const ::testing::TestParamInfo<DeviceProfile>& info)
{
    return platform::testing::ProfileName(info.param);
}

}  // namespace zolk::testing
