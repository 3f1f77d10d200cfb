// A memory device context with a top-down 32-bit DIB selected, and helpers to make fonts and read
// the pixels back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace zolk::platform::testing {

// Fills a zeroed LOGFONTA and copies at most LF_FACESIZE - 1 bytes of the face name, so the last
// byte stays zero and a long name is cut but still terminated. The caller owns the returned font.
inline HFONT MakeFont(const char* face, LONG height, LONG weight = FW_NORMAL, bool italic = false,
                      bool underline = false, bool strikeOut = false)
{
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfItalic = italic;
    description.lfUnderline = underline;
    description.lfStrikeOut = strikeOut;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&description);
}

// Fixture that gives each test m_dc with a 240 by 80 section selected. TearDown checks that the
// object count is back to its SetUp value, so a test that leaks a GDI object fails.
class GdiCanvas : public ::testing::Test {
protected:
    static constexpr LONG kWidth = 240;
    static constexpr LONG kHeight = 80;

    void SetUp() override
    {
        m_objectsBefore = ZolkPlatformGdiObjectCount();
        m_dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(m_dc, nullptr);
        BITMAPINFO info{};
        // The negative height makes the section top-down, so the row y pixels down from the top
        // starts at m_bits[y * kWidth], which Pixel and Snapshot rely on.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        m_dib = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(m_dib, nullptr);
        m_bits = static_cast<std::uint32_t*>(bits);
        m_previousBitmap = SelectObject(m_dc, m_dib);
        ASSERT_NE(m_previousBitmap, nullptr);
        // The defaults are an opaque black background and white text, so pixels on a black canvas
        // read directly as grey coverage.
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, 0);
        SetTextColor(m_dc, 0xFFFFFF);
        UseFont(MakeFont("Arial", -16));
    }

    void TearDown() override
    {
        // Font and bitmap are deselected before deletion because DeleteObject fails on a selected
        // object; m_previousFont is the font the DC had before the first UseFont.
        SelectObject(m_dc, m_previousFont);
        if (m_font) {
            EXPECT_TRUE(DeleteObject(m_font));
        }
        SelectObject(m_dc, m_previousBitmap);
        EXPECT_TRUE(DeleteObject(m_dib));
        EXPECT_TRUE(DeleteDC(m_dc));
        EXPECT_EQ(ZolkPlatformGdiObjectCount(), m_objectsBefore);
    }

    // Selects a new font, deleting the one the test selected before.
    void UseFont(HFONT font)
    {
        ASSERT_NE(font, nullptr);
        HGDIOBJ previous = SelectObject(m_dc, font);
        ASSERT_NE(previous, nullptr);
        // On the first call, previous is the DC's own font and is kept for TearDown; on later
        // calls it is the prior test font, which is deleted.
        if (m_font) {
            EXPECT_TRUE(DeleteObject(m_font));
        } else {
            m_previousFont = previous;
        }
        m_font = font;
    }

    void Clear(std::uint32_t pixel = 0)
    {
        for (LONG i = 0; i < kWidth * kHeight; ++i)
            m_bits[i] = pixel;
    }
    std::uint32_t Pixel(LONG x, LONG y) const { return m_bits[y * kWidth + x]; }

    // The smallest box holding every pixel that differs from the given one; empty if none.
    RECT InkBox(std::uint32_t background = 0) const
    {
        // The box starts inverted so that any differing pixel shrinks it. A single pixel at (5, 7)
        // gives {5, 7, 6, 8}; with none, right stays 0, which the tests check for an empty box.
        RECT box{kWidth, kHeight, 0, 0};
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != background) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    SIZE Extent(const char* text) const
    {
        SIZE size{};
        // A failed call is reported through EXPECT_TRUE, and the size returned is then zero.
        EXPECT_TRUE(GetTextExtentPoint32A(m_dc, text, static_cast<int>(std::strlen(text)), &size));
        return size;
    }

    TEXTMETRICA Metrics() const
    {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(m_dc, &tm));
        return tm;
    }

    // Copies the pixels in row-major order, so tests can compare whole images or index them as y *
    // kWidth + x.
    std::vector<std::uint32_t> Snapshot() const { return {m_bits, m_bits + kWidth * kHeight}; }

    int m_objectsBefore = 0;
    HDC m_dc = nullptr;
    HBITMAP m_dib = nullptr;
    std::uint32_t* m_bits = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    HGDIOBJ m_previousFont = nullptr;
    HFONT m_font = nullptr;
};

}  // namespace zolk::platform::testing
