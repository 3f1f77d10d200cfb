// zolk convert: formats, sizes, filters, cubes, volumes, normal maps and batches, each output read
// back through the library.
#include <filesystem>

#include "tests/tools/tool_fixture.h"

namespace zolk::tool::test {
namespace {

// Multiplying by 0x010101 copies value into red, green and blue, so Gray(90) is 0xFF5A5A5A. value
// must stay at or below 255, or it spills into the next channel.
D3DCOLOR Gray(UINT value) { return 0xFF000000u | value * 0x010101u; }

// Clamped at 255, so a 16x16 image peaks at texel (15,15) = 180 + 45 = 225, while 32x32 images
// saturate.
D3DCOLOR Gradient(UINT x, UINT y) { return Gray(std::min(255u, x * 12 + y * 3)); }

// Size mismatches stop the comparison early. Otherwise the worst ChannelDistance over all texels
// must not exceed tolerance.
void ExpectNear(const Picture& a, const Picture& b, int tolerance)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int worst = 0;
    for (std::size_t i = 0; i < a.texels.size(); ++i)
        worst = std::max(worst, ChannelDistance(a.texels[i], b.texels[i]));
    EXPECT_LE(worst, tolerance);
}

struct FormatCase {
    // The text passed to --format. The cases mix upper case, lower case and a D3DFMT_ prefix to
    // show all three spellings are accepted.
    const char* name;
    D3DFORMAT format;
    // The largest channel difference from the source: one step of the format, as loading dithers,
    // or what block compression loses on a smooth gradient.
    int tolerance;
};

class ConvertFormatTest : public ToolTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(ConvertFormatTest, WritesTheFormatWithAFullChain)
{
    WriteImage("gradient.bmp", ZOLK_IMAGE_FILE_BMP, 16, 16, Gradient);
    const RunResult result = Run({"convert", "gradient.bmp", "-o", "out.dds", "--format", GetParam().name});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const ZolkImageInfo info = Info("out.dds");
    EXPECT_EQ(info.format, GetParam().format);
    // A 16x16 source gives a full chain of 16, 8, 4, 2 and 1, which is 5 levels.
    EXPECT_EQ(info.mipLevels, 5u);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_DDS);
    ExpectNear(ReadLevel("out.dds"), ReadLevel("gradient.bmp"), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Tool, ConvertFormatTest,
                         ::testing::Values(FormatCase{"A8R8G8B8", D3DFMT_A8R8G8B8, 0},
                                           FormatCase{"r5g6b5", D3DFMT_R5G6B5, 8},
                                           FormatCase{"D3DFMT_L8", D3DFMT_L8, 0}, FormatCase{"DXT1", D3DFMT_DXT1, 12},
                                           FormatCase{"DXT3", D3DFMT_DXT3, 12}, FormatCase{"DXT5", D3DFMT_DXT5, 12}),
                         [](const auto& info) {
                             // The L8 case is named "L8" and not by its option text. The other
                             // cases keep their option text as the name.
                             return std::string(info.param.format == D3DFMT_L8 ? "L8" : info.param.name);
                         });

TEST_F(ToolTest, ConvertSizeMipsAndFileTypes)
{
    WriteImage("in.bmp", ZOLK_IMAGE_FILE_BMP, 32, 32, Gradient);
    // -s sets the size and -m the level count. The 32x32 source becomes 8x4 with only 2 levels.
    ASSERT_EQ(Run({"convert", "in.bmp", "-o", "small.dds", "-s", "8x4", "-m", "2"}).status, 0);
    const ZolkImageInfo small = Info("small.dds");
    EXPECT_EQ(small.width, 8u);
    EXPECT_EQ(small.height, 4u);
    EXPECT_EQ(small.mipLevels, 2u);

    ASSERT_EQ(Run({"convert", "in.bmp", "-o", "copy.bmp"}).status, 0);
    // With no --type the file type follows the .bmp extension. For copy.bin, --type dib overrides
    // the extension.
    EXPECT_EQ(Info("copy.bmp").imageFileFormat, ZOLK_IMAGE_FILE_BMP);
    ASSERT_EQ(Run({"convert", "in.bmp", "-o", "copy.bin", "--type", "dib"}).status, 0);
    EXPECT_EQ(Info("copy.bin").imageFileFormat, ZOLK_IMAGE_FILE_DIB);
    ExpectNear(ReadLevel("copy.bin"), ReadLevel("in.bmp"), 0);
}

// Each filter option reaches the pipeline: halving 0, 255, 0, 255 by point sampling keeps
// extremes, a box average gives the middle.
TEST_F(ToolTest, ConvertFilterOptionsChooseTheFilter)
{
    // Columns alternate 0 and 255. Halving to 2x2 merges pairs of columns, so a point sample is 0
    // or 255 and a box average is about 127.5.
    WriteImage("stripes.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4, [](UINT x, UINT) { return Gray(x % 2 ? 255 : 0); });
    ASSERT_EQ(Run({"convert", "stripes.bmp", "-o", "point.dds", "-s", "2x2", "-m", "1", "-f", "A8R8G8B8", "--filter",
                   "point"})
                  .status,
              0);
    ASSERT_EQ(Run({"convert", "stripes.bmp", "-o", "box.dds", "-s", "2x2", "-m", "1", "-f", "A8R8G8B8", "--filter",
                   "box+mirror"})
                  .status,
              0);
    const Picture point = ReadLevel("point.dds");
    const Picture box = ReadLevel("box.dds");
    EXPECT_TRUE((point.At(0, 0) & 0xFF) == 0 || (point.At(0, 0) & 0xFF) == 255) << std::hex << point.At(0, 0);
    EXPECT_NEAR(int(box.At(0, 0) & 0xFF), 128, 1);

    // --filter none leaves level 0 at 4x4, so the mip filter alone makes the 2x2 level 1 that is
    // checked below.
    ASSERT_EQ(Run({"convert", "stripes.bmp", "-o", "mips-point.dds", "-f", "A8R8G8B8", "--filter", "none",
                   "--mip-filter", "point"})
                  .status,
              0);
    ASSERT_EQ(Run({"convert", "stripes.bmp", "-o", "mips-box.dds", "-f", "A8R8G8B8", "--filter", "none", "--mip-filter",
                   "box+dither"})
                  .status,
              0);
    const D3DCOLOR pointTexel = ReadLevel("mips-point.dds", 1).At(0, 0) & 0xFF;
    EXPECT_TRUE(pointTexel == 0 || pointTexel == 255) << pointTexel;
    EXPECT_NEAR(int(ReadLevel("mips-box.dds", 1).At(0, 0) & 0xFF), 128, 1);
}

TEST_F(ToolTest, ConvertColorKeyMakesTransparentBlack)
{
    WriteImage("keyed.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4,
               [](UINT x, UINT) { return x < 2 ? D3DCOLOR(0xFFFF00FF) : D3DCOLOR(0xFF204060); });
    // -k gives the colour key as hex ARGB. Keyed texels must come out as 0, fully transparent
    // black, and the others stay unchanged.
    ASSERT_EQ(Run({"convert", "keyed.bmp", "-o", "keyed.dds", "-f", "A8R8G8B8", "-m", "1", "-k", "FFFF00FF"}).status,
              0);
    const Picture picture = ReadLevel("keyed.dds");
    EXPECT_EQ(picture.At(0, 0), 0u);
    EXPECT_EQ(picture.At(3, 3), 0xFF204060u);
}

TEST_F(ToolTest, ConvertNormalMapOfAFlatAndASlopedField)
{
    WriteImage("flat.bmp", ZOLK_IMAGE_FILE_BMP, 8, 8, [](UINT, UINT) { return Gray(90); });
    // A flat height field gives a normal pointing straight out of the surface, stored as 0x80,
    // 0x80, 0xFF within one step.
    ASSERT_EQ(Run({"convert", "flat.bmp", "-o", "flat.dds", "--normal-map", "4", "--channel", "luminance"}).status, 0);
    EXPECT_EQ(Info("flat.dds").format, D3DFMT_A8R8G8B8);
    const D3DCOLOR up = ReadLevel("flat.dds").At(3, 3);
    EXPECT_LE(ChannelDistance(up & 0xFFFFFF, 0x8080FF), 1) << std::hex << up;

    // Heights rising to the right tilt every inner normal toward -x: red below the middle.
    WriteImage("ramp.bmp", ZOLK_IMAGE_FILE_BMP, 8, 8, [](UINT x, UINT) { return Gray(x * 30); });
    ASSERT_EQ(Run({"convert", "ramp.bmp", "-o", "ramp.dds", "-n", "1", "--normal-flags", "mirror", "-m", "1"}).status,
              0);
    // The ramp rises 30 per column. A red value under 120, below the 128 midpoint, means a
    // negative x component.
    EXPECT_LT(int((ReadLevel("ramp.dds").At(4, 4) >> 16) & 0xFF), 120);
}

// The six faces of a horizontal cross, each its own colour:
//         +Y
//     -X  +Z  +X  -Z
//         -Y
constexpr D3DCOLOR kFaceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
// Grid cell (column, row) of each face in the 4x3 cross, in the same order as D3DCUBEMAP_FACES and
// kFaceColors: +X, -X, +Y, -Y, +Z, -Z.
constexpr POINT kCrossCells[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

// Dividing by the face size gives the cell. For example, texel (20,10) with face 8 is cell (2,1),
// which is +X and red. Cells not in the cross are opaque black.
D3DCOLOR CrossColor(UINT x, UINT y, UINT face)
{
    for (int i = 0; i < 6; ++i)
        if (LONG(x / face) == kCrossCells[i].x && LONG(y / face) == kCrossCells[i].y)
            return kFaceColors[i];
    return 0xFF000000;
}

TEST_F(ToolTest, ConvertCubeFromAHorizontalCross)
{
    // 32x24 is four 8-pixel faces across and three down, the only shape accepted for a cross.
    WriteImage("cross.bmp", ZOLK_IMAGE_FILE_BMP, 32, 24, [](UINT x, UINT y) { return CrossColor(x, y, 8); });
    const RunResult result = Run({"convert", "--cube", "cross.bmp", "-o", "cube.dds", "-f", "X8R8G8B8"});
    ASSERT_EQ(result.status, 0) << result.err;
    const ZolkImageInfo info = Info("cube.dds");
    EXPECT_EQ(info.resourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.width, 8u);
    // 8-pixel faces give levels 8, 4, 2 and 1.
    EXPECT_EQ(info.mipLevels, 4u);
    for (UINT face = 0; face < 6; ++face) {
        const Picture picture = ReadCubeFace("cube.dds", D3DCUBEMAP_FACES(face));
        ASSERT_EQ(picture.width, 8u);
        for (const D3DCOLOR texel : picture.texels)
            ASSERT_EQ(texel | 0xFF000000, kFaceColors[face]) << "face " << face;
    }
}

TEST_F(ToolTest, ConvertCubeFromSixFilesAndVolumeFromSlices)
{
    std::vector<std::string> names;
    for (UINT i = 0; i < 6; ++i) {
        names.push_back("face" + std::to_string(i) + ".bmp");
        WriteImage(names.back(), ZOLK_IMAGE_FILE_BMP, 4, 4, [i](UINT, UINT) { return kFaceColors[i]; });
    }
    std::vector<std::string> cube = {"convert", "--cube", "-o", "six.dds", "-f", "A8R8G8B8", "-m", "1"};
    // The order of the input files is the face order.
    cube.insert(cube.end(), names.begin(), names.end());
    ASSERT_EQ(Run(cube).status, 0);
    for (UINT face = 0; face < 6; ++face)
        EXPECT_EQ(ReadCubeFace("six.dds", D3DCUBEMAP_FACES(face)).At(1, 2), kFaceColors[face]) << face;

    const RunResult volume = Run({"convert", "--volume", "face0.bmp", "face1.bmp", "face2.bmp", "face3.bmp", "-o",
                                  "slices.dds", "-f", "A8R8G8B8"});
    ASSERT_EQ(volume.status, 0) << volume.err;
    const ZolkImageInfo info = Info("slices.dds");
    EXPECT_EQ(info.resourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(info.depth, 4u);
    // Four 4x4 slices give a chain of 4, 2 and 1, so depth shrinks with width and height.
    EXPECT_EQ(info.mipLevels, 3u);
    for (UINT z = 0; z < 4; ++z)
        EXPECT_EQ(ReadVolumeSlice("slices.dds", z).At(2, 1), kFaceColors[z]) << z;
}

TEST_F(ToolTest, ConvertRefusesACrossOfTheWrongShape)
{
    // 12x12 is not 4:3, so the cross is refused before anything is written.
    WriteImage("square.bmp", ZOLK_IMAGE_FILE_BMP, 12, 12, [](UINT, UINT) { return Gray(1); });
    const RunResult result = Run({"convert", "--cube", "square.bmp", "-o", "cube.dds"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("square.bmp: a horizontal cross is four square faces wide and three high, not 12x12"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(Exists("cube.dds"));
}

TEST_F(ToolTest, ConvertBatchGoesOnPastBadFiles)
{
    WriteImage("a.bmp", ZOLK_IMAGE_FILE_BMP, 8, 8, Gradient);
    WriteText("broken.bmp", "BM this is not really a bitmap");
    WriteImage("c.bmp", ZOLK_IMAGE_FILE_BMP, 12, 4, Gradient);
    std::filesystem::create_directory(Path("out"));
    const RunResult result =
        Run({"convert", "-j", "2", "-d", "out", "-f", "DXT1", "a.bmp", "broken.bmp", "missing.bmp", "c.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("zolk: broken.bmp: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("zolk: missing.bmp: No such file or directory"), std::string::npos) << result.err;
    EXPECT_EQ(Info("out/a.dds").format, D3DFMT_DXT1);
    // c.bmp is 12x4, and its width survives DXT1 conversion unchanged.
    EXPECT_EQ(Info("out/c.dds").width, 12u);
    EXPECT_FALSE(Exists("out/broken.dds"));
    EXPECT_FALSE(Exists("out/missing.dds"));
}

TEST_F(ToolTest, ConvertOnTwoWorkersWritesWhatOneWorkerWrites)
{
    std::vector<std::string> inputs;
    for (UINT i = 0; i < 6; ++i) {
        inputs.push_back("photo" + std::to_string(i) + ".bmp");
        WriteImage(inputs.back(), ZOLK_IMAGE_FILE_BMP, 24 + 4 * i, 16,
                   [i](UINT x, UINT y) { return D3DCOLOR(0xFF000000 | (x * 9 + i) << 16 | (y * 13) << 8 | (x ^ y)); });
    }
    std::filesystem::create_directory(Path("one"));
    std::filesystem::create_directory(Path("two"));
    std::vector<std::string> one = {"convert", "-j", "1", "-d", "one", "-f", "DXT1"};
    // The long options, joined with "=", are equivalent to the short forms used in one.
    std::vector<std::string> two = {"convert", "--jobs=2", "--outdir=two", "--format=DXT1"};
    one.insert(one.end(), inputs.begin(), inputs.end());
    two.insert(two.end(), inputs.begin(), inputs.end());
    const RunResult first = Run(one);
    const RunResult second = Run(two);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    // Not a terminal: no progress bar, nothing at all on standard error.
    EXPECT_EQ(second.err, "");
    for (UINT i = 0; i < 6; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".dds";
        const std::string bytes = ReadText("one/" + name);
        // A DDS header takes 128 bytes, so each file must hold some texel data past it.
        EXPECT_GT(bytes.size(), 128u);
        // Each output must be identical byte for byte whatever the number of workers.
        EXPECT_EQ(bytes, ReadText("two/" + name)) << name;
    }
}

TEST_F(ToolTest, ConvertShowsProgressOnlyOnATerminal)
{
    WriteImage("a.bmp", ZOLK_IMAGE_FILE_BMP, 8, 8, Gradient);
    WriteImage("b.bmp", ZOLK_IMAGE_FILE_BMP, 8, 8, Gradient);
    std::filesystem::create_directory(Path("out"));
    const RunResult shown = RunOnTerminal({"convert", "-j", "2", "-d", "out", "a.bmp", "b.bmp"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("] 2/2 files"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" left"), std::string::npos) << shown.err;
    // The bar is cleared at the end, so the prompt comes back on an empty line.
    EXPECT_TRUE(shown.err.ends_with("\r\033[K")) << shown.err;

    // -q turns off the progress bar even on a terminal.
    const RunResult quiet = RunOnTerminal({"convert", "-q", "-d", "out", "a.bmp", "b.bmp"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(ToolTest, ConvertRefusesTwoInputsForOneOutput)
{
    WriteImage("same.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4, Gradient);
    WriteImage("same.dib", ZOLK_IMAGE_FILE_DIB, 4, 4, Gradient);
    std::filesystem::create_directory(Path("out"));
    // Both inputs map to out/same.dds. The first one keeps its output and the second is refused
    // with an error.
    const RunResult result = Run({"convert", "-d", "out", "same.bmp", "same.dib"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("same.dib: its output 'out/same.dds' is already written by an earlier input"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(Exists("out/same.dds"));
}

TEST_F(ToolTest, ConvertFromStandardInputToStandardOutput)
{
    WriteImage("in.bmp", ZOLK_IMAGE_FILE_BMP, 8, 4, Gradient);
    // Input "-" is read from standard input, fed from in.bmp, and "-o -" writes to standard
    // output. Since there is no file name to infer the type from, -t gives it.
    const RunResult result = Run({"convert", "-", "-o", "-", "-t", "dds", "-f", "A8R8G8B8", "-m", "1"}, "in.bmp");
    ASSERT_EQ(result.status, 0) << result.err;
    WriteText("piped.dds", result.out);
    EXPECT_EQ(Info("piped.dds").format, D3DFMT_A8R8G8B8);
    ExpectNear(ReadLevel("piped.dds"), ReadLevel("in.bmp"), 0);
}

TEST_F(ToolTest, ConvertReportsAnUnwritableOutput)
{
    WriteImage("in.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4, Gradient);
    // The missing folder is not created, so the write fails with the system's message after the
    // path.
    const RunResult result = Run({"convert", "in.bmp", "-o", "no/such/folder/out.dds"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("zolk: no/such/folder/out.dds: cannot write: No such file or directory"),
              std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace zolk::tool::test
