/*
 * Tests ReadTga by building TGA files in memory with the builder helpers and checking the
 * ImageBuffer it fills. A parameterised round trip crosses each layout with four origins, three
 * packings and two sizes, and compares every decoded row with the source image. Single tests cover
 * the format's edges: the shortest file, packet boundaries, colour-map widening, palette filling
 * and describe-only reads. A table of bad headers and a sweep over every truncation expect E_FAIL,
 * and an allocation countdown expects E_OUTOFMEMORY.
 */
#include "zolk/image/tga_reader.h"

#include "tga_builder.h"
#include "zolk/core/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace zolk {
namespace {

using test::EncodePixels;
using test::MakeTga;
using test::Packing;
using test::TgaHeaderFields;

// Sets loadPixels before the call. False asks only for a description: the tests below show that no
// palette is built and no pixel data is read in that mode.
HRESULT Read(ImageBuffer& buffer, const std::vector<BYTE>& file, bool loadPixels = true)
{
    buffer.loadPixels = loadPixels;
    return ReadTga(buffer, file.data(), UINT(file.size()));
}

// --- Every accepted layout, orientation and packing against a reference encoder -------------

struct Layout {
    const char* name;
    // The round trip ORs in 8 for the two run-length packings, so 2 becomes 10 and 1 becomes 9.
    BYTE imageType;  // without the run-length bit
    BYTE colorMapType;
    BYTE colorMapEntryBits;
    BYTE pixelBits;
    // The format the reader must report for this layout.
    D3DFORMAT format;
    // Bytes per pixel in both the file and the decoded rows. A 15-bit pixel still takes two bytes.
    unsigned bpp;
};

// P8 is the one colour-mapped layout here and uses 24-bit map entries. L8 is type 3, grey.
constexpr Layout kLayouts[] = {
    {"P8", 1, 1, 24, 8, D3DFMT_P8, 1},
    {"X1R5G5B5", 2, 0, 0, 15, D3DFMT_X1R5G5B5, 2},
    {"A1R5G5B5", 2, 0, 0, 16, D3DFMT_A1R5G5B5, 2},
    {"R8G8B8", 2, 0, 0, 24, D3DFMT_R8G8B8, 3},
    {"A8R8G8B8", 2, 0, 0, 32, D3DFMT_A8R8G8B8, 4},
    {"L8", 3, 0, 0, 8, D3DFMT_L8, 1},
};

struct Size {
    WORD width, height;
};

// Pixels with runs of two and three beside single ones, and no two rows alike.
std::vector<BYTE> TestImage(Size size, unsigned bpp)
{
    // Columns 0 to 2 of each block of seven share the x term 0, which gives a run of three.
    // Columns 3 to 6 give x/2 = 1, 2, 2, 3, which is a single, a run of two and another single.
    // For row 0 and byte 0 the values are 0, 0, 0, 13, 26, 26, 39. The y*29 term makes each row
    // differ from the next, and the b*71 term makes the bytes within a pixel differ.
    std::vector<BYTE> image;
    for (unsigned y = 0; y < size.height; ++y)
        for (unsigned x = 0; x < size.width; ++x)
            for (unsigned b = 0; b < bpp; ++b)
                image.push_back(BYTE((x % 7 < 3 ? 0 : x / 2) * 13 + y * 29 + b * 71));
    return image;
}

using RoundTripParam = std::tuple<Layout, BYTE, Packing, Size>;

class TgaRoundTrip : public testing::TestWithParam<RoundTripParam> { };

TEST_P(TgaRoundTrip, DecodesToTopDownLeftToRightRows)
{
    // The descriptor's 0x10 bit means right-to-left and its 0x20 bit means top-down. These are the
    // only bits EncodePixels looks at.
    const auto [layout, descriptor, packing, size] = GetParam();
    const std::vector<BYTE> image = TestImage(size, layout.bpp);
    TgaHeaderFields h;
    h.imageType = BYTE(layout.imageType | (packing == Packing::Raw ? 0 : 8));
    h.colorMapType = layout.colorMapType;
    h.colorMapEntryBits = layout.colorMapEntryBits;
    // Colour-mapped layouts get a two-entry map. The pixel values are not limited to those two
    // slots, and the read must still succeed.
    h.colorMapLength = layout.colorMapType ? 2 : 0;
    h.idLength = 3;
    h.width = size.width;
    h.height = size.height;
    h.pixelBits = layout.pixelBits;
    // The low nibble of the file's descriptor counts alpha bits. The encoder gets the descriptor
    // without 0x08, so the decoded rows must match whatever that nibble says.
    h.descriptor = BYTE(descriptor | 0x08);  // alpha bits are ignored
    std::vector<BYTE> body = {'i', 'd', '!'};
    // Adds three 0x40 bytes for each 24-bit map entry. For layouts without a map the length is 0
    // and nothing is added.
    body.resize(body.size() + h.colorMapLength * 3u, 0x40);
    const std::vector<BYTE> pixels = EncodePixels(image, size.width, size.height, layout.bpp, descriptor, packing);
    body.insert(body.end(), pixels.begin(), pixels.end());
    const std::vector<BYTE> file = MakeTga(h, body);

    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.format, layout.format);
    EXPECT_EQ(buffer.width, size.width);
    EXPECT_EQ(buffer.height, size.height);
    EXPECT_EQ(buffer.depth, 1u);
    // Decoded rows are tightly packed. For example, 300 R8G8B8 pixels give a pitch of 900.
    EXPECT_EQ(buffer.rowPitch, size.width * layout.bpp);
    EXPECT_EQ(buffer.slicePitch, 0u);
    EXPECT_EQ(buffer.nextLevel, nullptr);
    EXPECT_EQ(buffer.nextFace, nullptr);
    EXPECT_EQ(buffer.palette != nullptr, layout.format == D3DFMT_P8);
    // Raw, top-down, left-to-right data is already in output order. The reader is then expected to
    // point into the file instead of copying, and to own a decoded copy in every other case.
    const bool inPlace = packing == Packing::Raw && descriptor == 0x20;
    EXPECT_EQ(buffer.ownsPixels, !inPlace);
    if (inPlace) {
        // The pixels start after the 18-byte header, the 3 identification bytes and 3 bytes per
        // map entry. For P8 that is 18 + 3 + 6 = 27.
        EXPECT_EQ(buffer.pixels, file.data() + 18 + 3 + h.colorMapLength * 3);
    }
    for (unsigned y = 0; y < size.height; ++y) {
        const std::size_t rowBytes = std::size_t(size.width) * layout.bpp;
        // The decoded side steps by rowPitch, while the source image is always tight.
        ASSERT_EQ(std::memcmp(buffer.pixels + y * buffer.rowPitch, &image[y * rowBytes], rowBytes), 0) << "row " << y;
    }
}

std::string RoundTripName(const testing::TestParamInfo<RoundTripParam>& info)
{
    const auto [layout, descriptor, packing, size] = info.param;
    // descriptor >> 4 maps 0x00, 0x10, 0x20 and 0x30 to indices 0 to 3, giving names such as
    // "R8G8B8_TopRight_Rle_5x3".
    static const char* const kOrigins[] = {"BottomLeft", "BottomRight", "TopLeft", "TopRight"};
    static const char* const kPackings[] = {"Raw", "Rle", "RleAcrossRows"};
    return std::string(layout.name) + "_" + kOrigins[descriptor >> 4] + "_" + kPackings[int(packing)] + "_" +
        std::to_string(size.width) + "x" + std::to_string(size.height);
}

// This gives 6 layouts × 4 origins × 3 packings × 2 sizes = 144 cases. The 300-wide rows are
// longer than the 128-pixel packet limit, so the encoder must split packets inside a row.
INSTANTIATE_TEST_SUITE_P(AllLayouts, TgaRoundTrip,
                         testing::Combine(testing::ValuesIn(kLayouts), testing::Values(0x00, 0x10, 0x20, 0x30),
                                          testing::Values(Packing::Raw, Packing::RunLength,
                                                          Packing::RunLengthAcrossRows),
                                          testing::Values(Size{5, 3}, Size{300, 2})),
                         RoundTripName);

// --- Edges named by the format ---------------------------------------------------------------

TEST(TgaReader, SmallestFile)
{
    TgaHeaderFields h;
    // The defaults are type 2, 32 bits and 1×1, and descriptor 0 makes the file bottom-up. The
    // whole file is 18 + 4 = 22 bytes.
    h.descriptor = 0;
    std::vector<BYTE> file = MakeTga(h, {1, 2, 3, 4});
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(std::memcmp(buffer.pixels, "\1\2\3\4", 4), 0);

    // 17 bytes is one short of the header.
    file.resize(17);
    ImageBuffer shortBuffer;
    EXPECT_EQ(Read(shortBuffer, file), E_FAIL);
}

TEST(TgaReader, RunAndRawPacketsConsumeWhatTheyShould)
{
    TgaHeaderFields h;
    h.imageType = 11;  // run-length grey
    h.pixelBits = 8;
    h.width = 12;
    // Six copies of 9, then six pixels 1..6; a trailing byte that must not be needed.
    const std::vector<BYTE> file = MakeTga(h, {0x85, 9, 0x05, 1, 2, 3, 4, 5, 6, 0xEE});
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    const BYTE expected[12] = {9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(buffer.pixels, expected, 12), 0);
}

TEST(TgaReader, PacketRunningPastTheRowContinuesOnTheNextRowAndStopsAtTheImageEnd)
{
    TgaHeaderFields h;
    h.imageType = 11;
    h.pixelBits = 8;
    h.width = 3;
    h.height = 2;
    h.descriptor = 0;  // bottom-up: the first row is the bottom one
    // A run of 4 crosses from the bottom row into the top one; a raw packet of 4 has one pixel too many.
    const std::vector<BYTE> file = MakeTga(h, {0x83, 7, 0x03, 1, 2, 3, 4});
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    const BYTE expected[6] = {7, 1, 2, 7, 7, 7};
    EXPECT_EQ(std::memcmp(buffer.pixels, expected, 6), 0);
}

TEST(TgaReader, ColourMapEntriesWidenToPaletteEntries)
{
    struct Case {
        BYTE entryBits;
        std::vector<BYTE> entry;
        PALETTEENTRY expected;
    };
    // 24- and 32-bit entries are stored blue, green, red (then alpha). 16- and 15-bit entries are
    // little-endian words with 5-bit channels, and each channel widens as v<<3 | v>>2, so 31
    // becomes 255 and 3 becomes 24. Only 16-bit entries take alpha from the top bit (0 gives 0, 1
    // gives 255). 15-bit entries are opaque.
    const Case cases[] = {
        {24, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10, 255}},
        {32, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10, 0x40}},
        {16, {0xFF, 0x7F}, {255, 255, 255, 0}},
        {16, {0x00, 0x80}, {0, 0, 0, 255}},
        {16, {0x41, 0x8C}, {24, 16, 8, 255}},  // 0x8C41: red 3, green 2, blue 1
        {15, {0xFF, 0x7F}, {255, 255, 255, 255}},
        {15, {0x10, 0x00}, {0, 0, 132, 255}},  // 16 -> 128 | 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.entryBits) << "-bit entry");
        TgaHeaderFields h;
        h.colorMapType = 1;
        h.imageType = 1;
        h.pixelBits = 8;
        // With the first entry at 3, the file's single entry lands in palette slot 3, and the
        // pixel value 3 refers to it.
        h.colorMapFirst = 3;
        h.colorMapLength = 1;
        h.colorMapEntryBits = c.entryBits;
        std::vector<BYTE> body = c.entry;
        body.push_back(3);  // the one pixel
        ImageBuffer buffer;
        ASSERT_EQ(Read(buffer, MakeTga(h, body)), S_OK);
        ASSERT_NE(buffer.palette, nullptr);
        EXPECT_TRUE(buffer.ownsPalette);
        // peFlags carries the entry's alpha.
        const PALETTEENTRY& e = buffer.palette[3];
        EXPECT_EQ(std::tie(e.peRed, e.peGreen, e.peBlue, e.peFlags),
                  std::tie(c.expected.peRed, c.expected.peGreen, c.expected.peBlue, c.expected.peFlags));
    }
}

TEST(TgaReader, PaletteSlotsTheFileLeavesOutAreOpaqueWhite)
{
    TgaHeaderFields h;
    h.colorMapType = 1;
    h.imageType = 1;
    h.pixelBits = 8;
    h.colorMapLength = 16;
    h.colorMapEntryBits = 32;
    // Sixteen all-zero 32-bit entries fill slots 0 to 15. The loop checks that slots 16 to 255
    // come back as 255 in all four fields.
    std::vector<BYTE> body(16 * 4, 0);
    body.push_back(0);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeTga(h, body)), S_OK);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = buffer.palette[i];
        const BYTE fill = i < 16 ? 0 : 255;
        ASSERT_TRUE(e.peRed == fill && e.peGreen == fill && e.peBlue == fill && e.peFlags == fill) << i;
    }
}

TEST(TgaReader, ColourMapBeyondSlot255IsRefusedOnlyWhenDecoding)
{
    TgaHeaderFields h;
    h.colorMapType = 1;
    h.imageType = 1;
    h.pixelBits = 8;
    // 250 + 10 entries would reach slot 259, which is beyond the 256-entry palette.
    h.colorMapFirst = 250;
    h.colorMapLength = 10;
    h.colorMapEntryBits = 24;
    std::vector<BYTE> body(10 * 3, 0);
    body.push_back(0);
    const std::vector<BYTE> file = MakeTga(h, body);

    ImageBuffer described;
    // A description builds no palette, so the out-of-range map only matters when decoding.
    ASSERT_EQ(Read(described, file, false), S_OK);
    EXPECT_EQ(described.format, D3DFMT_P8);
    EXPECT_EQ(described.palette, nullptr);  // describing builds no palette
    EXPECT_FALSE(described.ownsPixels);
    ImageBuffer decoded;
    EXPECT_EQ(Read(decoded, file), E_FAIL);
}

TEST(TgaReader, DescribingDoesNotLookAtPixelData)
{
    TgaHeaderFields h;
    // Run-length true colour at 100×100 with the data cut off right after the header.
    h.imageType = 10;
    h.width = 100;
    h.height = 100;
    const std::vector<BYTE> file = MakeTga(h, {});  // no pixel data at all
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file, false), S_OK);
    EXPECT_EQ(buffer.width, 100u);
    EXPECT_FALSE(buffer.ownsPixels);
    ImageBuffer decoded;
    EXPECT_EQ(Read(decoded, file), E_FAIL);
}

// --- Refusals --------------------------------------------------------------------------------

struct Refusal {
    const char* name;
    TgaHeaderFields header;
    std::vector<BYTE> body;
};

// The base is a 2×2, 32-bit, top-down true-colour header, so 16 pixel bytes are exactly enough.
// Each refusal changes one or a few fields.
TgaHeaderFields With(void (*change)(TgaHeaderFields&))
{
    TgaHeaderFields h;
    h.width = 2;
    h.height = 2;
    change(h);
    return h;
}

const std::vector<BYTE> kFourPixels(16, 0x55);

// The image types are built from parts: 8 is the run-length bit with no base type, 6 adds bit 2 to
// type 2, and 34 adds bit 5. The raw "Short" cases give 15 of the 16 bytes the image needs. The
// run-length cases supply the first packet and then stop inside or before the next one.
const Refusal kRefusals[] = {
    {"ColourMapType2", With([](TgaHeaderFields& h) { h.colorMapType = 2; }), kFourPixels},
    {"ImageType0", With([](TgaHeaderFields& h) { h.imageType = 0; }), kFourPixels},
    {"ImageType8", With([](TgaHeaderFields& h) { h.imageType = 8; }), kFourPixels},
    {"ImageTypeWithBit2", With([](TgaHeaderFields& h) { h.imageType = 6; }), kFourPixels},
    {"ImageType32", With([](TgaHeaderFields& h) { h.imageType = 34; }), kFourPixels},
    {"WidthZero", With([](TgaHeaderFields& h) { h.width = 0; }), kFourPixels},
    {"HeightZero", With([](TgaHeaderFields& h) { h.height = 0; }), kFourPixels},
    {"UnknownEntrySize", With([](TgaHeaderFields& h) {
         h.colorMapType = 1;
         h.colorMapEntryBits = 8;
     }),
     kFourPixels},
    {"ColourMappedWithoutMap", With([](TgaHeaderFields& h) {
         h.imageType = 1;
         h.pixelBits = 8;
     }),
     kFourPixels},
    {"ColourMapped16Bit", With([](TgaHeaderFields& h) {
         h.colorMapType = 1;
         h.colorMapEntryBits = 24;
         h.imageType = 1;
         h.pixelBits = 16;
     }),
     kFourPixels},
    {"Grey16Bit", With([](TgaHeaderFields& h) {
         h.imageType = 3;
         h.pixelBits = 16;
     }),
     kFourPixels},
    {"TrueColour8Bit", With([](TgaHeaderFields& h) { h.pixelBits = 8; }), kFourPixels},
    {"IdentificationPastEnd", With([](TgaHeaderFields& h) { h.idLength = 17; }), kFourPixels},
    {"ColourMapPastEnd", With([](TgaHeaderFields& h) {
         h.colorMapLength = 6;
         h.colorMapEntryBits = 24;
         h.pixelBits = 32;
     }),
     kFourPixels},  // 18 map bytes, declared though the map type is 0
    {"RawTopDownShort", With([](TgaHeaderFields& h) { h.descriptor = 0x20; }), std::vector<BYTE>(15, 0x55)},
    {"RawBottomUpShort", With([](TgaHeaderFields& h) { h.descriptor = 0; }), std::vector<BYTE>(15, 0x55)},
    {"RawRightToLeftShort", With([](TgaHeaderFields& h) { h.descriptor = 0x30; }), std::vector<BYTE>(15, 0x55)},
    {"RleNoPacketHeader", With([](TgaHeaderFields& h) { h.imageType = 10; }), {0x81, 1, 2, 3, 4}},
    {"RleRunPixelCut", With([](TgaHeaderFields& h) { h.imageType = 10; }), {0x81, 1, 2, 3, 4, 0x81, 1, 2, 3}},
    {"RleRawPixelsCut",
     With([](TgaHeaderFields& h) { h.imageType = 10; }),
     {0x81, 1, 2, 3, 4, 0x01, 1, 2, 3, 4, 5, 6, 7}},  // the second raw pixel is a byte short
    {"RleHugeImageTinyData",
     With([](TgaHeaderFields& h) {
         // A single 128-pixel run against 65535×65535 pixels declared; the read must still return
         // E_FAIL.
         h.imageType = 10;
         h.width = 0xFFFF;
         h.height = 0xFFFF;
     }),
     {0xFF, 1, 2, 3, 4}},
};

class TgaRefusal : public testing::TestWithParam<Refusal> { };

TEST_P(TgaRefusal, IsRefused)
{
    const Refusal& r = GetParam();
    ImageBuffer buffer;
    EXPECT_EQ(Read(buffer, MakeTga(r.header, r.body)), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(Headers, TgaRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(TgaReader, EveryTruncationOfARunLengthFileIsRefused)
{
    TgaHeaderFields h;
    h.imageType = 10;
    h.width = 7;
    h.height = 3;
    h.descriptor = 0x10;
    // BYTE(i / 12) makes each group of three 4-byte pixels equal. With seven pixels per row, the
    // runs fall at different places in each row, and RunLength packing cuts them at row ends.
    const std::vector<BYTE> image = [] {
        std::vector<BYTE> v(7 * 3 * 4);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = BYTE(i / 12);
        return v;
    }();
    const std::vector<BYTE> file = MakeTga(h, EncodePixels(image, 7, 3, 4, h.descriptor, Packing::RunLength));
    // Every prefix is tried, from the empty one through one short of the header up to one byte
    // short of the end. Each must fail, while the whole file decodes.
    for (std::size_t size = 0; size < file.size(); ++size) {
        // An exact-size copy, so that the address sanitizer sees any read past the end.
        std::vector<BYTE> cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        ImageBuffer buffer;
        buffer.loadPixels = true;
        EXPECT_EQ(ReadTga(buffer, cut.data(), UINT(cut.size())), E_FAIL) << size;
    }
    ImageBuffer whole;
    EXPECT_EQ(Read(whole, file), S_OK);
}

TEST(TgaReader, AllocationFailuresAreReported)
{
    TgaHeaderFields h;
    h.colorMapType = 1;
    h.imageType = 9;
    h.pixelBits = 8;
    h.colorMapLength = 1;
    h.colorMapEntryBits = 24;
    // Bytes 1, 2, 3 are the single 24-bit map entry. 0x80 is a run of one pixel and 0 is its
    // index.
    const std::vector<BYTE> file = MakeTga(h, {1, 2, 3, 0x80, 0});
    for (long failing = 0; failing < 2; ++failing) {
        ImageBuffer buffer;
        // A countdown of 0 and then 1 makes either the first or the second allocation of the read
        // fail. It is set back to -1 right after each read.
        SetAllocationFailureCountdown(failing);
        EXPECT_EQ(Read(buffer, file), E_OUTOFMEMORY) << "allocation " << failing;
        SetAllocationFailureCountdown(-1);
    }
}

}  // namespace
}  // namespace zolk
