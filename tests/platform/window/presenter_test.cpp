/*
 * Checks the software presenter that takes rendered frames. It covers which frames it refuses and
 * how it converts supported formats to opaque 0xFFRRGGBB pixels in top-row-first order. It also
 * covers the Escape key it posts once ZOLK_PLATFORM_FRAMES frames have been shown, and the PNG it
 * writes to ZOLK_PLATFORM_SCREENSHOT. Both variables are read from the environment, so the fixture
 * unsets them after each test to keep them from reaching the next one.
 */
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/window/presenter.h"
#include "window_test_support.h"

namespace zolk::platform::testing {
namespace {

class PresenterTest : public WindowTest {
protected:
    void TearDown() override
    {
        unsetenv("ZOLK_PLATFORM_FRAMES");
        unsetenv("ZOLK_PLATFORM_SCREENSHOT");
        WindowTest::TearDown();
    }
};

TEST_F(PresenterTest, RejectsWhatCannotBeShown)
{
    const DWORD pixels[4] = {};
    // Null pixels, a DXT1 compressed format, a 7-byte pitch too short for two 4-byte pixels, and
    // zero width are each refused. None of these counts as a presented frame.
    EXPECT_EQ(PresentFrame(nullptr, nullptr, 2, 2, 8, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL);
    EXPECT_EQ(PresentFrame(nullptr, pixels, 2, 2, 8, D3DFMT_DXT1), D3DERR_INVALIDCALL);
    EXPECT_EQ(PresentFrame(nullptr, pixels, 2, 2, 7, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL);
    EXPECT_EQ(PresentFrame(nullptr, pixels, 0, 2, 8, D3DFMT_X8R8G8B8), D3DERR_INVALIDCALL);
    EXPECT_EQ(PresentedFrameCount(), 0u);
    PresentedFrame frame;
    EXPECT_FALSE(GetLastPresentedFrame(frame));
}

// One 16-bit texel, its format, and the 32-bit pixel it must widen to.
struct FormatCase {
    D3DFORMAT format;
    WORD texel;
    DWORD expected;
};

TEST_F(PresenterTest, SixteenBitFramesWidenByReplicatingBits)
{
    // Each channel's top bits are copied into the new low bits. For R5G6B5 0x8410, red is 16,
    // giving (16<<3)|(16>>2)=0x84, and green is 32, giving (32<<2)|(32>>4)=0x82. Blue is 16, so
    // the result is 0xFF848284.
    const FormatCase cases[] = {
        {D3DFMT_R5G6B5, 0xF800, 0xFFFF0000},   {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00},
        {D3DFMT_R5G6B5, 0x8410, 0xFF848284},   {D3DFMT_X1R5G5B5, 0x7C00, 0xFFFF0000},
        {D3DFMT_X1R5G5B5, 0x03E0, 0xFF00FF00}, {D3DFMT_A1R5G5B5, 0x001F, 0xFF0000FF},
        {D3DFMT_A1R5G5B5, 0x4210, 0xFF848484},
    };
    for (const FormatCase& c : cases) {
        const WORD pixels[3] = {0, c.texel, 0xFFFF};  // the padding word must not be read
        // The pitch of 6 bytes covers the two 2-byte texels plus the unused third word.
        ASSERT_EQ(PresentFrame(nullptr, pixels, 2, 1, 6, c.format), S_OK);
        PresentedFrame frame;
        ASSERT_TRUE(GetLastPresentedFrame(frame));
        EXPECT_EQ(frame.At(0, 0), 0xFF000000u);
        EXPECT_EQ(frame.At(1, 0), c.expected) << "format " << c.format << " texel " << c.texel;
    }
}

TEST_F(PresenterTest, KeepsTheLastFrameTopRowFirstWhateverThePitch)
{
    // Two rows of three pixels, stored bottom-up with padding: a negative pitch from the top row.
    DWORD memory[8] = {0x00040506, 0x12070809, 0x000A0B0C, 0xDEAD, 0x00010203, 0x80112233, 0x00445566, 0xBEEF};
    // memory+4 is the top row, and the -16 byte pitch steps back four DWORDs to memory+0 for the
    // second row. The alpha byte is replaced by 0xFF even in A8R8G8B8, so 0x80112233 comes out as
    // 0xFF112233.
    ASSERT_EQ(PresentFrame(nullptr, memory + 4, 3, 2, -16, D3DFMT_A8R8G8B8), S_OK);
    PresentedFrame frame;
    ASSERT_TRUE(GetLastPresentedFrame(frame));
    ASSERT_EQ(frame.width, 3u);
    ASSERT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.pixels,
              (std::vector<DWORD>{0xFF010203, 0xFF112233, 0xFF445566, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
    EXPECT_EQ(PresentedFrameCount(), 1u);
}

TEST_F(PresenterTest, EscapeArrivesAfterTheConfiguredFrameCount)
{
    HWND window = CreateShown();
    setenv("ZOLK_PLATFORM_FRAMES", "3", 1);
    const DWORD pixel = 0;
    for (int frame = 1; frame <= 2; ++frame) {
        ASSERT_EQ(PresentFrame(nullptr, &pixel, 1, 1, 4, D3DFMT_X8R8G8B8), S_OK);
        // Before the limit is reached, presenting posts nothing.
        EXPECT_TRUE(Pump().empty()) << "frame " << frame;
    }
    ASSERT_EQ(PresentFrame(nullptr, &pixel, 1, 1, 4, D3DFMT_X8R8G8B8), S_OK);
    const std::vector<UINT> seen = Pump();
    EXPECT_EQ(seen.front(), UINT(WM_KEYDOWN));
    EXPECT_EQ(Journal().front(), (Received{window, WM_KEYDOWN, VK_ESCAPE}));
    EXPECT_EQ(seen.back(), UINT(WM_QUIT));
}

// Reads an 8-bit RGB PNG back as 0xFFRRGGBB pixels.
bool ReadPng(const std::string& path, UINT& width, UINT& height, std::vector<DWORD>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // On a little-endian host, BGRA bytes read as 0xAARRGGBB DWORDs. An RGB file has no alpha, so
    // libpng fills it with 0xFF.
    image.format = PNG_FORMAT_BGRA;
    width = image.width;
    height = image.height;
    pixels.assign(size_t(width) * height, 0);
    // A row stride of 0 lets libpng use the tightly packed width.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST_F(PresenterTest, ScreenshotHoldsTheLastFrame)
{
    CreateShown();
    const std::string path = (std::filesystem::temp_directory_path() / "zolk_presenter_test.png").string();
    std::remove(path.c_str());
    setenv("ZOLK_PLATFORM_SCREENSHOT", path.c_str(), 1);
    setenv("ZOLK_PLATFORM_FRAMES", "2", 1);

    DWORD first[6] = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0, 0x00D0E0F0, 0x00010203};
    ASSERT_EQ(PresentFrame(nullptr, first, 3, 2, 12, D3DFMT_X8R8G8B8), S_OK);
    // With a limit of 2, the first frame is not yet written.
    EXPECT_FALSE(std::filesystem::exists(path));  // saved only when the run is about to end
    DWORD second[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00123456};
    ASSERT_EQ(PresentFrame(nullptr, second, 3, 2, 12, D3DFMT_X8R8G8B8), S_OK);

    UINT width = 0, height = 0;
    std::vector<DWORD> saved;
    ASSERT_TRUE(ReadPng(path, width, height, saved));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    // Only the second frame, the one reaching the limit, is in the file.
    EXPECT_EQ(saved, (std::vector<DWORD>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456}));

    // Frames after the limit are saved by the flush that runs at exit (or when the device goes).
    const WORD third = 0x001F;
    // Blue 31 in R5G6B5 widens to 0xFF, giving 0xFF0000FF, which is saved only once
    // FlushScreenshot runs.
    ASSERT_EQ(PresentFrame(nullptr, &third, 1, 1, 2, D3DFMT_R5G6B5), S_OK);
    FlushScreenshot();
    ASSERT_TRUE(ReadPng(path, width, height, saved));
    EXPECT_EQ(saved, std::vector<DWORD>{0xFF0000FF});
    std::remove(path.c_str());
}

}  // namespace
}  // namespace zolk::platform::testing
