// ReadPng on the fixtures in data/png: every colour type with every bit depth it allows, interlaced
// and not, transparency chunks, gamma and sRGB chunks. data/make_png_jpeg_fixtures.py encoded them
// from known samples and checked each against Pillow's decoding; NAME.ref holds those samples laid
// out in the promised format (and the palette after them), so the comparison is exact.
#include "zolk/image/png_reader.h"

#include "fixture_files.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/image_readers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace zolk {
namespace {

using test::ExpectedImage;
using test::ReadFixture;

// Parameterised over the rows of the png fixture index; each row gives a file, its expected
// format, width, height and row pitch.
class PngFixture : public ::testing::TestWithParam<ExpectedImage> { };

TEST_P(PngFixture, DecodesToTheExpectedBytes)
{
    const ExpectedImage& expected = GetParam();
    const std::vector<BYTE> file = ReadFixture(expected.file);
    // The reference holds the expected pixel rows and, for palette images, the palette's entries
    // right after them.
    const std::vector<BYTE> reference = ReadFixture(expected.file + ".ref");
    ASSERT_FALSE(file.empty());

    ImageBuffer buffer;
    buffer.loadPixels = true;
    ASSERT_EQ(ReadPng(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(buffer.format, expected.format);
    EXPECT_EQ(buffer.width, expected.width);
    EXPECT_EQ(buffer.height, expected.height);
    EXPECT_EQ(buffer.depth, 1u);
    EXPECT_EQ(buffer.rowPitch, expected.rowPitch);
    EXPECT_EQ(buffer.slicePitch, 0u);
    ASSERT_TRUE(buffer.ownsPixels);
    // Only rowPitch × height bytes are compared, so this is also the offset at which a palette
    // starts in the reference.
    const std::size_t imageBytes = std::size_t(expected.rowPitch) * expected.height;
    const bool palette = expected.format == D3DFMT_P8;
    // A palette image always carries 256 entries of four bytes here, whatever its bit depth, so
    // the reader must fill the whole table and not only the colours the file uses.
    ASSERT_EQ(reference.size(), imageBytes + (palette ? 256 * sizeof(PALETTEENTRY) : 0));
    EXPECT_EQ(std::memcmp(buffer.pixels, reference.data(), imageBytes), 0);
    if (palette) {
        ASSERT_TRUE(buffer.palette && buffer.ownsPalette);
        for (int i = 0; i < 256; ++i) {
            // Reference entries are stored as red, green, blue, flags, the order in which they are
            // compared to the PALETTEENTRY fields.
            const BYTE* want = &reference[imageBytes + std::size_t(i) * 4];
            const PALETTEENTRY& got = buffer.palette[i];
            // Compared field by field so that a mismatch prints the whole entry instead of one
            // differing byte.
            EXPECT_TRUE(got.peRed == want[0] && got.peGreen == want[1] && got.peBlue == want[2] &&
                        got.peFlags == want[3])
                << "entry " << i << ": " << int(got.peRed) << " " << int(got.peGreen) << " " << int(got.peBlue) << " "
                << int(got.peFlags);
        }
    } else {
        // Formats other than P8 must leave the palette pointer null.
        EXPECT_EQ(buffer.palette, nullptr);
    }
}

TEST_P(PngFixture, DescribingAllocatesNothing)
{
    const ExpectedImage& expected = GetParam();
    const std::vector<BYTE> file = ReadFixture(expected.file);
    ImageBuffer buffer;
    // With loadPixels false the reader only describes the image: format, size and pitch are set,
    // but neither pixels nor a palette are allocated.
    buffer.loadPixels = false;
    ASSERT_EQ(ReadPng(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(buffer.format, expected.format);
    EXPECT_EQ(buffer.width, expected.width);
    EXPECT_EQ(buffer.height, expected.height);
    EXPECT_EQ(buffer.rowPitch, expected.rowPitch);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.palette, nullptr);
}

// Each instance is named by FixtureTestName of its file, the same names the coverage test below
// looks for.
INSTANTIATE_TEST_SUITE_P(Files, PngFixture, ::testing::ValuesIn(test::ReadFixtureIndex("png")),
                         [](const auto& info) { return test::FixtureTestName(info.param.file); });

TEST(PngReader, EveryColourTypeAndDepthIsCovered)
{
    std::vector<std::string> names;
    for (const ExpectedImage& row : test::ReadFixtureIndex("png"))
        names.push_back(test::FixtureTestName(row.file));
    // Thirty required names; a fixture missing from the index fails here, where the parameterised
    // tests would just have one instance fewer.
    const char* required[] = {"g01n", "g02n", "g04n",  "g08n",  "g16n",  "g01i",  "g02i",  "g04i",  "g08i",  "g16i",
                              "c08n", "c16n", "c08i",  "c16i",  "p01n",  "p02n",  "p04n",  "p08n",  "p01i",  "p02i",
                              "p04i", "p08i", "ga08n", "ga16n", "ga08i", "ga16i", "ca08n", "ca16n", "ca08i", "ca16i"};
    for (const char* name : required)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The image information describes the library's 16-bit formats as their 8-bit equivalents.
TEST(PngReader, ImageInformationOfEveryKind)
{
    struct Case {
        const char* file;
        D3DFORMAT format;
    };
    // The image information's format follows the file: 16-bit grey becomes L8, grey with alpha or
    // with a tRNS chunk becomes A8L8, 8-bit colour is X8R8G8B8 but 16-bit colour without alpha is
    // R8G8B8, and colour with alpha or tRNS is A8R8G8B8.
    const Case cases[] = {
        {"png/g01n.png", D3DFMT_L8},           {"png/g16n.png", D3DFMT_L8},
        {"png/g08_trns.png", D3DFMT_A8L8},     {"png/g16_trns.png", D3DFMT_A8L8},
        {"png/ga16n.png", D3DFMT_A8L8},        {"png/c08n.png", D3DFMT_X8R8G8B8},
        {"png/c16n.png", D3DFMT_R8G8B8},       {"png/c08_trns.png", D3DFMT_A8R8G8B8},
        {"png/c16_trns.png", D3DFMT_A8R8G8B8}, {"png/ca16i.png", D3DFMT_A8R8G8B8},
        {"png/p04n.png", D3DFMT_P8},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> file = ReadFixture(c.file);
        ZolkImageInfo info = {};
        ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK) << c.file;
        EXPECT_EQ(info.format, c.format) << c.file;
        EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_PNG) << c.file;
        EXPECT_EQ(info.width, 6u);
        EXPECT_EQ(info.height, 5u);
        EXPECT_EQ(info.depth, 1u);
        EXPECT_EQ(info.mipLevels, 1u);
        // Every case is reported as a plain texture, and every one of these fixtures is 6 by 5
        // pixels.
        EXPECT_EQ(info.resourceType, D3DRTYPE_TEXTURE);
    }
}

TEST(PngReader, RefusesWhatIsNotAPngBeforeSettingUpLibpng)
{
    std::vector<BYTE> file = ReadFixture("png/g08n.png");
    // Each of the eight signature bytes in turn gets bit 5 flipped, which turns 'P' into 'p', so
    // the signature is matched exactly, case included.
    for (std::size_t i = 0; i < 8; ++i) {
        std::vector<BYTE> changed = file;
        changed[i] ^= 0x20;
        ImageBuffer buffer;
        buffer.loadPixels = true;
        EXPECT_EQ(ReadPng(buffer, changed.data(), UINT(changed.size())), E_FAIL) << i;
    }
    // Files shorter than the eight-byte signature fail too, down to the empty one, whose data
    // pointer may be null.
    for (UINT size = 0; size < 8; ++size) {
        std::vector<BYTE> prefix(file.begin(), file.begin() + size);
        ImageBuffer buffer;
        EXPECT_EQ(ReadPng(buffer, prefix.data(), size), E_FAIL) << size;
    }
}

// Offsets of the chunks of a well-formed file.
struct ChunkPlace {
    std::size_t start;  // the length field
    std::size_t dataEnd;  // the first byte of the CRC
    std::string type;
};

// Walks chunks from offset 8, just past the signature; each is a 4-byte big-endian length, a
// 4-byte type, the data and a 4-byte CRC, so the next starts 12 + length bytes on. For example, an
// IHDR of length 13 at offset 8 has dataEnd 29, and the next chunk starts at 33. The walk stops
// once fewer than 12 bytes remain.
std::vector<ChunkPlace> Chunks(const std::vector<BYTE>& file)
{
    std::vector<ChunkPlace> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length =
            (std::size_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        chunks.push_back({at, at + 8 + length, std::string(reinterpret_cast<const char*>(&file[at + 4]), 4)});
        at += 12 + length;
    }
    return chunks;
}

// Every prefix fails to load while the image data is incomplete, through the read callback, and
// nothing leaks on any of these paths (the sanitizer build checks that).
TEST(PngReader, TruncatedFilesFail)
{
    for (const char* name : {"png/g08n.png", "png/ca16i.png", "png/p04_trns.png"}) {
        const std::vector<BYTE> file = ReadFixture(name);
        // idatEnd is the byte after the last IDAT's CRC: every shorter prefix lacks some image
        // data and must fail, while longer prefixes lose only later chunks such as IEND and may
        // load or fail.
        std::size_t idatEnd = 0;
        for (const ChunkPlace& chunk : Chunks(file)) {
            if (chunk.type == "IDAT")
                idatEnd = chunk.dataEnd + 4;
        }
        ASSERT_GT(idatEnd, 0u);
        // Sizes start at 8, since prefixes shorter than the signature are covered by the test
        // above.
        for (std::size_t size = 8; size < file.size(); ++size) {
            const std::vector<BYTE> prefix(file.begin(), file.begin() + std::ptrdiff_t(size));
            ImageBuffer buffer;
            buffer.loadPixels = true;
            const HRESULT hr = ReadPng(buffer, prefix.data(), UINT(size));
            if (size < idatEnd)
                EXPECT_EQ(hr, E_FAIL) << name << " cut to " << size;
            else
                EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << name << " cut to " << size;
        }
    }
}

TEST(PngReader, CorruptFilesFail)
{
    const std::vector<BYTE> file = ReadFixture("png/c08n.png");
    for (const ChunkPlace& chunk : Chunks(file)) {
        if (chunk.type != "IHDR" && chunk.type != "IDAT")
            continue;
        // A changed byte of a critical chunk breaks its CRC.
        std::vector<BYTE> changed = file;
        // dataEnd - 1 is the chunk's last data byte, so the data changes while the stored CRC
        // stays as it was.
        changed[chunk.dataEnd - 1] ^= 0x55;
        ImageBuffer buffer;
        buffer.loadPixels = true;
        EXPECT_EQ(ReadPng(buffer, changed.data(), UINT(changed.size())), E_FAIL) << chunk.type;
    }
}

// A minimal PNG made here: the header given, one IDAT of the given data, IEND.
std::vector<BYTE> MakePng(std::uint32_t width, std::uint32_t height, BYTE depth, BYTE colorType,
                          const std::vector<BYTE>& idat)
{
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(BYTE(v >> shift));
    };
    // A chunk is its big-endian length, then type and data, then a CRC-32 over type and data but
    // not the length, which is why typeAt is recorded before the type is appended.
    auto chunk = [&](const char* type, const std::vector<BYTE>& data) {
        put32(std::uint32_t(data.size()));
        const std::size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        put32(std::uint32_t(crc32(0, &out[typeAt], uInt(out.size() - typeAt))));
    };
    std::vector<BYTE> header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(BYTE(v >> shift));
    // The last five IHDR bytes are depth, colour type, and the compression, filter and interlace
    // methods, all 0, so these images are never interlaced.
    header.insert(header.end(), {depth, colorType, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

std::vector<BYTE> Deflate(const std::vector<BYTE>& raw)
{
    // compressBound gives the worst-case size; compress2 at level 9 writes a zlib stream, the form
    // IDAT holds, sets size to the bytes used, and the buffer is cut to that.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<BYTE> out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK)
        std::abort();
    out.resize(size);
    return out;
}

TEST(PngReader, SixteenBitPaletteIsRefused)
{
    // Palette images (colour type 3) allow depths up to 8 only; the data are 2 rows, each a filter
    // byte plus 2 pixels of 2 bytes.
    const std::vector<BYTE> file = MakePng(2, 2, 16, 3, Deflate(std::vector<BYTE>(2 * 5, 0)));
    ImageBuffer buffer;
    EXPECT_EQ(ReadPng(buffer, file.data(), UINT(file.size())), E_FAIL);
}

// A small file that claims a huge picture is described, but refused before anything is allocated
// for its pixels: its data could not inflate to that many bytes.
TEST(PngReader, DecompressionBombIsRefusedBeforeAllocating)
{
    // A 900000-pixel grey row at 8 bits takes 900001 bytes with its filter byte, but only 4 rows
    // of zeros are deflated, and they compress to far less than 10000 bytes.
    const std::vector<BYTE> file = MakePng(900000, 900000, 8, 0, Deflate(std::vector<BYTE>(4 * 900001, 0)));
    ASSERT_LT(file.size(), 10000u);
    ImageBuffer described;
    described.loadPixels = false;
    // Describing needs only the header, so the claimed size is reported.
    ASSERT_EQ(ReadPng(described, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(described.width, 900000u);
    EXPECT_EQ(described.height, 900000u);

    ImageBuffer loaded;
    loaded.loadPixels = true;
    SetAllocationFailureCountdown(0);  // a pixel allocation would fail, and so report E_OUTOFMEMORY
    // E_FAIL rather than E_OUTOFMEMORY shows that the refusal came before any pixel allocation was
    // tried.
    EXPECT_EQ(ReadPng(loaded, file.data(), UINT(file.size())), E_FAIL);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(loaded.pixels, nullptr);
}

// Rows that the file really holds, too many for the memory there is: the allocation fails cleanly.
TEST(PngReader, AllocationFailuresReportOutOfMemory)
{
    const std::vector<BYTE> palette = ReadFixture("png/p04_trns.png");
    // A countdown of n lets n allocations succeed and fails the next, so 0, 1 and 2 fail each of
    // the three allocations in turn, and each must report E_OUTOFMEMORY.
    for (long successes = 0; successes < 3; ++successes) {
        ImageBuffer buffer;
        buffer.loadPixels = true;
        SetAllocationFailureCountdown(successes);  // pixels, row pointers, palette
        EXPECT_EQ(ReadPng(buffer, palette.data(), UINT(palette.size())), E_OUTOFMEMORY) << successes;
        // Reset to -1 after each read so that the forced failure reaches neither later reads nor
        // other tests.
        SetAllocationFailureCountdown(-1);
    }
    // Through the dispatcher, which tries the later readers and then reports the shortage.
    ImageBuffer buffer;
    ZolkImageInfo info = {};
    SetAllocationFailureCountdown(0);
    const std::vector<ImageReaderEntry> pngOnly = {{ZOLK_IMAGE_FILE_PNG, ReadPng}};
    // Even when the dispatcher goes on past a failing reader, a shortage of memory is reported as
    // E_OUTOFMEMORY, not as the invalid-data code it gives when the readers just refuse.
    EXPECT_EQ(DecodeWithReaders(buffer, pngOnly, palette.data(), UINT(palette.size()), &info, true), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
}

TEST(PngReader, DecodedThroughTheDispatcher)
{
    const std::vector<BYTE> file = ReadFixture("png/ca08n.png");
    ImageBuffer buffer;
    ZolkImageInfo info = {};
    // Decode picks the reader itself, records the file format, fills info and sets box to the
    // whole 6 by 5 image.
    ASSERT_EQ(buffer.Decode(file.data(), UINT(file.size()), &info, true), S_OK);
    EXPECT_EQ(buffer.fileFormat, ZOLK_IMAGE_FILE_PNG);
    EXPECT_EQ(info.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(buffer.box.Right, 6u);
    EXPECT_EQ(buffer.box.Bottom, 5u);
}

}  // namespace
}  // namespace zolk
