// zolk sheet writes a PNG of every level; zolk compare measures two images.
#include "tests/tools/tool_fixture.h"

namespace zolk::tool::test {
namespace {

TEST_F(ToolTest, SheetShowsEveryLevelSideBySide)
{
    WriteImage("red.bmp", ZOLK_IMAGE_FILE_BMP, 32, 16, [](UINT, UINT) { return D3DCOLOR(0xFFFF0000); });
    ASSERT_EQ(Run({"convert", "red.bmp", "-o", "red.dds", "-f", "A8R8G8B8"}).status, 0);
    const RunResult result = Run({"sheet", "red.dds"});
    ASSERT_EQ(result.status, 0) << result.err;
    const ZolkImageInfo info = Info("red.sheet.png");
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_PNG);
    const Picture sheet = ReadLevel("red.sheet.png");
    // Six levels, 32 to 1 wide, each at least as wide as its labels, one row.
    EXPECT_GT(sheet.width, 32u + 16 + 8 + 4 + 2 + 1);
    EXPECT_EQ(sheet.height, 6u + 16 + 2 * (7 + 2) + 2 + 6);
    EXPECT_EQ(sheet.At(6, 6), 0xFFFF0000u);  // level 0's top left texel, after the margin
    EXPECT_EQ(sheet.At(6 + 31, 6 + 15), 0xFFFF0000u);
    EXPECT_EQ(sheet.At(2, 2), 0xFF303030u);  // the background
}

TEST_F(ToolTest, SheetOfACubeHasARowPerFace)
{
    WriteImage("cross.dds", ZOLK_IMAGE_FILE_DDS, 16, 12, [](UINT, UINT) { return D3DCOLOR(0x80FFFFFF); });
    ASSERT_EQ(Run({"convert", "--cube", "cross.dds", "-o", "cube.dds", "-m", "1", "-f", "A8R8G8B8"}).status, 0);
    ASSERT_EQ(Run({"sheet", "cube.dds", "-o", "cube.png"}).status, 0);
    const Picture sheet = ReadLevel("cube.png");
    EXPECT_EQ(sheet.height, 6 + 6 * (4 + 2 * (7 + 2) + 2 + 6));
    // Half-transparent white over the light checker square.
    EXPECT_LE(ChannelDistance(sheet.At(6, 6), 0xFFE6E6E6), 1) << std::hex << sheet.At(6, 6);
}

TEST_F(ToolTest, SheetReportsAnUnreadableFile)
{
    WriteText("junk.dds", "DDS junk");
    const RunResult result = Run({"sheet", "junk.dds"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("zolk: junk.dds: "), std::string::npos);
    EXPECT_FALSE(Exists("junk.sheet.png"));
}

TEST_F(ToolTest, CompareGivesPsnrAndLargestDifference)
{
    WriteImage("a.bmp", ZOLK_IMAGE_FILE_BMP, 10, 10, [](UINT, UINT) { return D3DCOLOR(0xFF808080); });
    // One texel of a hundred off by 10 in green: a mean square error of 100 / 300, 52.90 dB.
    WriteImage("b.bmp", ZOLK_IMAGE_FILE_BMP, 10, 10,
               [](UINT x, UINT y) { return x == 3 && y == 7 ? D3DCOLOR(0xFF808A80) : D3DCOLOR(0xFF808080); });
    const RunResult same = Run({"compare", "a.bmp", "a.bmp"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "PSNR inf dB, largest difference 0\n");
    const RunResult differ = Run({"compare", "a.bmp", "-"}, "b.bmp");
    EXPECT_EQ(differ.status, 0) << differ.err;
    EXPECT_EQ(differ.out, "PSNR 52.90 dB, largest difference 10 (green at 3,7)\n");
    EXPECT_EQ(Run({"compare", "--min-psnr", "53", "a.bmp", "b.bmp"}).status, 1);
    EXPECT_EQ(Run({"compare", "--min-psnr", "52.5", "a.bmp", "b.bmp"}).status, 0);
}

TEST_F(ToolTest, CompareRefusesDifferentSizes)
{
    WriteImage("a.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4, [](UINT, UINT) { return D3DCOLOR(0xFF000000); });
    WriteImage("b.bmp", ZOLK_IMAGE_FILE_BMP, 4, 2, [](UINT, UINT) { return D3DCOLOR(0xFF000000); });
    const RunResult result = Run({"compare", "a.bmp", "b.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zolk: b.bmp: is 4x2, a.bmp is 4x4\n");
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace zolk::tool::test
