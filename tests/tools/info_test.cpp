// zolk info: the header of each file, as a table or JSON; unreadable files named on standard error.
#include "tests/tools/tool_fixture.h"

namespace zolk::tool::test {
namespace {

// Readable files still get rows when other files fail. The status is then 1, and each failure is
// named on standard error.
TEST_F(ToolTest, InfoTableAlignsColumnsAndReportsBadFiles)
{
    WriteImage("wide.bmp", ZOLK_IMAGE_FILE_BMP, 300, 2, [](UINT x, UINT) { return D3DCOLOR(0xFF000000 | x); });
    // A 64x32 DXT1 file gets a full chain of levels 64, 32, 16, 8, 4, 2 and 1 wide, which is why
    // the table shows 7 levels.
    ASSERT_EQ(Run({"convert", "wide.bmp", "-o", "wide.dds", "-f", "DXT1", "-s", "64x32"}).status, 0);
    WriteText("notes.txt", "not an image");
    // The two unreadable names sit between the readable ones, yet the table lists only the
    // readable files, in argument order.
    const RunResult result = Run({"info", "wide.bmp", "notes.txt", "missing.png", "wide.dds"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "FILE      WIDTH  HEIGHT  DEPTH  LEVELS  FORMAT  RESOURCE  TYPE\n"
              "wide.bmp    300       2      1       1  R8G8B8  texture   BMP\n"
              "wide.dds     64      32      1       7  DXT1    texture   DDS\n");
    EXPECT_NE(result.err.find("zolk: notes.txt: not an image the library reads"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("zolk: missing.png: No such file or directory"), std::string::npos) << result.err;
}

TEST_F(ToolTest, InfoJsonFromStandardInput)
{
    WriteImage("cross.bmp", ZOLK_IMAGE_FILE_BMP, 8, 6, [](UINT, UINT) { return D3DCOLOR(0xFF808080); });
    // A horizontal cross is four faces wide and three high, so the 8x6 picture gives 2x2 faces; -m
    // 1 keeps one level.
    ASSERT_EQ(Run({"convert", "--cube", "cross.bmp", "-o", "cube.dds", "-f", "A8R8G8B8", "-m", "1"}).status, 0);
    // The second argument names the file fed to standard input, which is then reported under the
    // name "-".
    const RunResult result = Run({"info", "--json", "-"}, "cube.dds");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "[\n  {\"file\": \"-\", \"width\": 2, \"height\": 2, \"depth\": 1, \"mipLevels\": 1, "
              "\"format\": \"A8R8G8B8\", \"resourceType\": \"cube texture\", \"fileType\": \"DDS\"}\n]\n");
}

TEST_F(ToolTest, InfoJsonEscapesNames)
{
    WriteImage("say \"hi\".bmp", ZOLK_IMAGE_FILE_BMP, 2, 2, [](UINT, UINT) { return D3DCOLOR(0xFF000000); });
    const RunResult result = Run({"info", "-j", "say \"hi\".bmp"});
    EXPECT_EQ(result.status, 0);
    // Each quote in the file name comes out as a backslash followed by a quote.
    EXPECT_NE(result.out.find("\"file\": \"say \\\"hi\\\".bmp\""), std::string::npos) << result.out;
}

}  // namespace
}  // namespace zolk::tool::test
