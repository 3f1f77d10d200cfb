// The plan a blit runs: which steps can do the job, in which order, for formats, sizes, keys,
// palettes and filters. The row loops themselves are tested through Blitter::Blit elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zolk/blit/blit_plan.h"
#include "zolk/blit/filter.h"

namespace zolk {
namespace {

// One end of a blit. colorKey is copied into the endpoint, and the keyed cases set a nonzero one.
struct Side {
    D3DFORMAT format;
    UINT width, height, depth;
    DWORD colorKey = 0;
};

// Both codecs over memory large enough for either side, prepared as the engine prepares them.
struct Codecs {
    // Declared before the codecs, so each buffer is filled by Make before its codec is built and
    // is destroyed only after that codec.
    std::vector<BYTE> sourceBytes, destinationBytes;
    PixelCodecPtr source, destination;

    Codecs(const Side& s, const Side& d, const PALETTEENTRY* sourcePalette = nullptr,
           const PALETTEENTRY* destinationPalette = nullptr)
        : source(Make(s, sourceBytes, sourcePalette)), destination(Make(d, destinationBytes, destinationPalette))
    {
        // The conversion is prepared only when both codecs exist; a missing codec is caught by the
        // test's ASSERT instead.
        if (source && destination) {
            EXPECT_EQ(destination->PrepareConversionFrom(*source), S_OK);
        }
    }

    static PixelCodecPtr Make(const Side& side, std::vector<BYTE>& bytes, const PALETTEENTRY* palette)
    {
        // The pitch allows 8 bytes per texel plus 16 spare bytes, and the slice allows 4 spare
        // rows; for 8×8×1 that is 80 bytes per row and 80 × 12 = 960 bytes per slice.
        const INT rowPitch = INT(side.width * 8 + 16);
        const INT slicePitch = rowPitch * INT(side.height + 4);
        bytes.assign(size_t(slicePitch) * side.depth, 0);
        BlitEndpoint e;
        e.pixels = bytes.data();
        e.format = side.format;
        e.rowPitch = rowPitch;
        e.slicePitch = slicePitch;
        // Extent and region are the same whole box, so the plan sees a blit of each side in full.
        e.extent = e.region = {0, 0, side.width, side.height, 0, side.depth};
        e.colorKey = side.colorKey;
        e.palette = palette;
        return CreatePixelCodec(e);
    }
};

// steps is the exact sequence that PlanBlit must return.
struct PlanCase {
    const char* what;
    Side source, destination;
    DWORD filter;
    std::vector<BlitStep> steps;
};

using S = BlitStep;
constexpr D3DFORMAT kArgb = D3DFMT_A8R8G8B8;
constexpr D3DFORMAT kXrgb = D3DFMT_X8R8G8B8;

TEST(BlitPlan, ChoosesItsStepsOnceInOrder)
{
    // In every expected list, the specialised steps come first and the general ones come last:
    // Triangle2D and then Triangle3D for images, and only Triangle3D for volumes.
    const PlanCase cases[] = {
        {"same format and size",
         {kArgb, 8, 8, 1},
         {kArgb, 8, 8, 1},
         ZOLK_FILTER_TRIANGLE,
         {S::CopyBytes, S::FusedRows, S::Triangle2D, S::Triangle3D}},
        {"a key converts instead",
         {kArgb, 8, 8, 1, 0xFF00FF00},
         {kArgb, 8, 8, 1},
         ZOLK_FILTER_POINT,
         {S::FusedRows, S::Point, S::Triangle2D, S::Triangle3D}},
        {"8-bit formats fuse",
         {kXrgb, 8, 8, 1},
         {D3DFMT_L8, 8, 8, 1},
         ZOLK_FILTER_LINEAR,
         {S::FusedRows, S::Linear2D, S::Linear3D, S::Triangle2D, S::Triangle3D}},
        {"16-bit formats fuse",
         {D3DFMT_R5G6B5, 8, 8, 1},
         {kArgb, 8, 8, 1},
         ZOLK_FILTER_NONE,
         {S::FusedRows, S::NoFilter, S::Triangle2D, S::Triangle3D}},
        {"other formats decode",
         {D3DFMT_A2B10G10R10, 8, 8, 1},
         {kArgb, 8, 8, 1},
         ZOLK_FILTER_NONE,
         {S::CodecRows, S::NoFilter, S::Triangle2D, S::Triangle3D}},
        {"a range change does not fuse",
         {D3DFMT_V8U8, 4, 4, 1},
         {kArgb, 4, 4, 1},
         ZOLK_FILTER_BOX,
         {S::CodecRows, S::Triangle2D, S::Triangle3D}},
        {"box halving on codes",
         {kArgb, 8, 6, 1},
         {kArgb, 4, 3, 1},
         ZOLK_FILTER_BOX,
         {S::IntegerHalving, S::Triangle2D, S::Triangle3D}},
        {"odd box halving on codes",
         {kXrgb, 9, 7, 1},
         {kXrgb, 4, 3, 1},
         ZOLK_FILTER_BOX,
         {S::IntegerHalving, S::Triangle2D, S::Triangle3D}},
        {"dithered box",
         {kArgb, 8, 8, 1},
         {kArgb, 4, 4, 1},
         ZOLK_FILTER_BOX | ZOLK_FILTER_DITHER,
         {S::Box2D, S::Triangle2D, S::Triangle3D}},
        {"keyed box",
         {kArgb, 8, 8, 1, 0xFF000000},
         {kArgb, 4, 4, 1},
         ZOLK_FILTER_BOX,
         {S::Box2D, S::Triangle2D, S::Triangle3D}},
        {"box between formats",
         {kArgb, 8, 8, 1},
         {D3DFMT_R5G6B5, 4, 4, 1},
         ZOLK_FILTER_BOX,
         {S::Box2D, S::Triangle2D, S::Triangle3D}},
        {"one-texel-wide box",
         {kArgb, 1, 8, 1},
         {kArgb, 1, 4, 1},
         ZOLK_FILTER_BOX,
         {S::Box2D, S::Triangle2D, S::Triangle3D}},
        {"box that is no halving",
         {kArgb, 256, 256, 1},
         {kArgb, 100, 100, 1},
         ZOLK_FILTER_BOX,
         {S::Triangle2D, S::Triangle3D}},
        {"volume box", {kArgb, 4, 4, 4}, {kArgb, 2, 2, 2}, ZOLK_FILTER_BOX, {S::Box3D, S::Triangle3D}},
        {"volume linear", {kArgb, 4, 4, 4}, {kArgb, 2, 2, 3}, ZOLK_FILTER_LINEAR, {S::Linear3D, S::Triangle3D}},
        {"volume copy",
         {kArgb, 4, 4, 4},
         {kArgb, 4, 4, 4},
         ZOLK_FILTER_POINT,
         {S::CopyBytes, S::FusedRows, S::Point, S::Triangle3D}},
        {"aligned blocks copy",
         {D3DFMT_DXT5, 8, 8, 1},
         {D3DFMT_DXT5, 8, 8, 1},
         ZOLK_FILTER_TRIANGLE,
         {S::CopyBlocks, S::CodecRows, S::Triangle2D, S::Triangle3D}},
        {"YUV pairs convert",
         {D3DFMT_YUY2, 8, 2, 1},
         {D3DFMT_YUY2, 8, 2, 1},
         ZOLK_FILTER_TRIANGLE,
         {S::CodecRows, S::Triangle2D, S::Triangle3D}},
    };
    for (const PlanCase& c : cases) {
        Codecs codecs(c.source, c.destination);
        ASSERT_TRUE(codecs.source && codecs.destination) << c.what;
        const BlitPlan plan = PlanBlit(*codecs.source, *codecs.destination, c.filter);
        // Copying the plan into a vector lets gtest compare and print the whole sequence.
        EXPECT_EQ(std::vector<BlitStep>(plan.begin(), plan.end()), c.steps) << c.what;
        const bool fused = std::find(plan.begin(), plan.end(), S::FusedRows) != plan.end();
        // Fused() must be set exactly when FusedRows is among the steps, and Halving() must be
        // non-null exactly when IntegerHalving is.
        EXPECT_EQ(bool(plan.Fused()), fused) << c.what;
        const bool halving = std::find(plan.begin(), plan.end(), S::IntegerHalving) != plan.end();
        EXPECT_EQ(plan.Halving() != nullptr, halving) << c.what;
    }
}

TEST(BlitPlan, PaletteIndicesAreCopiedOnlyForEqualPalettes)
{
    PALETTEENTRY a[256], b[256];
    // Two equal palettes whose entries all differ from each other, with full alpha.
    for (int i = 0; i < 256; ++i)
        a[i] = b[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 255};
    const Side p8{D3DFMT_P8, 4, 4, 1};
    {
        Codecs codecs(p8, p8, a, b);
        const BlitPlan plan = PlanBlit(*codecs.source, *codecs.destination, ZOLK_FILTER_POINT);
        // With equal palettes, the indices can be copied as raw bytes.
        EXPECT_EQ(*plan.begin(), S::CopyBytes);
    }
    // A single bit of a single entry now differs, so the indices must be converted through the
    // codec rows.
    b[200].peGreen ^= 1;
    {
        Codecs codecs(p8, p8, a, b);
        const BlitPlan plan = PlanBlit(*codecs.source, *codecs.destination, ZOLK_FILTER_POINT);
        EXPECT_EQ(*plan.begin(), S::CodecRows);
    }
}

TEST(CodecGeometry, EvenPartTrimsOddSizesAboveOne)
{
    // volume says whether depth is trimmed along with width and height.
    struct EvenCase {
        UINT width, height, depth;
        bool volume;
        UINT evenWidth, evenHeight, evenDepth;
    };
    // Odd sizes above one lose one: 9×7×5 becomes 8×6×5 as an image and 8×6×4 as a volume, 3×1×3
    // becomes 2×1×2, and a size of 1 stays 1.
    const EvenCase cases[] = {
        {9, 7, 5, false, 8, 6, 5}, {9, 7, 5, true, 8, 6, 4}, {1, 1, 1, true, 1, 1, 1},
        {8, 6, 4, true, 8, 6, 4},  {3, 1, 3, true, 2, 1, 2},
    };
    for (const EvenCase& c : cases) {
        std::vector<BYTE> bytes;
        const PixelCodecPtr codec = Codecs::Make({kArgb, c.width, c.height, c.depth}, bytes, nullptr);
        ASSERT_NE(codec, nullptr);
        const CodecGeometry even = codec->EvenPart(c.volume);
        EXPECT_EQ(even.width, c.evenWidth);
        EXPECT_EQ(even.height, c.evenHeight);
        EXPECT_EQ(even.depth, c.evenDepth);
        // The texels are 4 bytes in A8R8G8B8, so a width of 8 gives 32 row bytes.
        EXPECT_EQ(even.rowBytes, c.evenWidth * 4);
        // The even part shares the codec's memory and pitch and only narrows the sizes.
        EXPECT_EQ(even.pixels, codec->pixels);
        EXPECT_EQ(even.rowPitch, codec->rowPitch);
        // The codec itself keeps its whole geometry.
        EXPECT_EQ(codec->width, c.width);
        EXPECT_EQ(codec->rowBytes, c.width * 4);
    }
}

}  // namespace
}  // namespace zolk
