/*
 * Tests for WriteDib: each test builds an image buffer over a pattern-filled block, writes it
 * through a file handle, then reads the bytes back and checks the header fields, row padding,
 * trailing bytes and colour table. Picture attaches a sub-rectangle of a wider, taller block, so
 * any write that ignored the box offset or row pitch would copy the wrong bytes. The round trip
 * decodes the written file with ImageBuffer::Decode and compares its rows and palette with the
 * source. Write expects the given result from WriteDib and returns whatever reached the file,
 * which is empty when the format is refused.
 */
#include "zolk/image/dib_writer.h"

#include "temp_dir.h"
#include "zolk/format/blit_endpoint.h"
#include "zolk/image/mapped_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace zolk {
namespace {

// An image of `width` x `height` pixels at (left, top) of a larger block of rows, as a locked
// sub-rectangle of a surface would be attached.
struct Picture {
    std::vector<BYTE> block;
    std::vector<PALETTEENTRY> palette;
    ImageBuffer buffer;

    Picture(D3DFORMAT format, UINT bytesPerPixel, UINT width, UINT height, UINT left = 0, UINT top = 0)
    {
        // Three pixels wider than the box's right edge: for left 2, width 5 and 3 bytes per pixel
        // the pitch is 30 bytes rather than 21.
        const UINT pitch = (left + width + 3) * bytesPerPixel;  // wider than the box
        block.resize(std::size_t(pitch) * (top + height));
        // The pattern i * 37 + 11 makes neighbouring bytes differ, so a row copied from a wrong
        // offset fails the byte comparisons.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = BYTE(i * 37 + 11);
        BlitEndpoint endpoint;
        endpoint.pixels = block.data();
        endpoint.format = format;
        endpoint.rowPitch = INT(pitch);
        // The region and extent are both the box; the rows above it and the columns left of it
        // stay in the block as bytes the writer must skip.
        endpoint.region = {left, top, left + width, top + height, 0, 1};
        endpoint.extent = endpoint.region;
        (void)buffer.Attach(endpoint);
    }

    void AddPalette()
    {
        palette.resize(256);
        for (UINT i = 0; i < 256; ++i)
            palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), BYTE(i * 5)};
        // The buffer only points at the vector, so the Picture must outlive every use of
        // buffer.palette.
        buffer.palette = palette.data();
    }

    // The pixel bytes of row y of the box.
    const BYTE* Row(UINT y, UINT bytesPerPixel) const
    {
        return buffer.pixels + std::size_t(buffer.box.Top + y) * buffer.rowPitch + buffer.box.Left * bytesPerPixel;
    }
};

class DibWriter : public testing::Test {
protected:
    // Writes through the platform's file API and reads the file back whole.
    std::vector<BYTE> Write(const ImageBuffer& image, bool withFileHeader, HRESULT expected = S_OK)
    {
        const std::string path = m_dir.Path() + "/image.bmp";
        {
            // The inner scope ends the MappedFile's life before the ifstream opens the same path.
            MappedFile file;
            EXPECT_EQ(file.Create(path.c_str()), S_OK);
            EXPECT_EQ(WriteDib(image, file.Handle(), withFileHeader), expected);
        }
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDir m_dir;
};

// Reads a little-endian 32-bit header field at a byte offset.
DWORD Le32(const std::vector<BYTE>& bytes, std::size_t at)
{
    return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
}

TEST_F(DibWriter, ThreeByOne24BitFileIsSixtyEightBytes)
{
    Picture picture(D3DFMT_R8G8B8, 3, 3, 1);
    const std::vector<BYTE> file = Write(picture.buffer, true);
    // 54 header bytes, 9 pixel bytes and 3 of row padding make 66, and two more bytes bring the
    // total to 68, a multiple of 4.
    ASSERT_EQ(file.size(), 68u);
    // clang-format off
    const BYTE headers[54] = {
        'B', 'M', 68, 0, 0, 0,  0, 0, 0, 0,  54, 0, 0, 0,
        40, 0, 0, 0,  3, 0, 0, 0,  1, 0, 0, 0,  1, 0,  24, 0,  0, 0, 0, 0,  0, 0, 0, 0,
        0x12, 0x0B, 0, 0,  0x12, 0x0B, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
    };
    // clang-format on
    EXPECT_EQ(std::memcmp(file.data(), headers, 54), 0);
    EXPECT_EQ(std::memcmp(file.data() + 54, picture.Row(0, 3), 9), 0);
    EXPECT_EQ(std::vector<BYTE>(file.begin() + 63, file.end()), std::vector<BYTE>(5, 0));  // pad 3, tail 2

    // The same bitmap without its file header; the tail still counts the missing 14 bytes.
    const std::vector<BYTE> dib = Write(picture.buffer, false);
    // The DIB is the file with its first 14 bytes dropped, tail included, so it is 54 bytes rather
    // than 52 or 56.
    EXPECT_EQ(dib, std::vector<BYTE>(file.begin() + 14, file.end()));
}

struct Case {
    const char* name;
    D3DFORMAT format;
    UINT bytesPerPixel;
    WORD bitCount;
};

class DibWriterRoundTrip : public DibWriter, public testing::WithParamInterface<std::tuple<Case, bool>> { };

// A sub-rectangle written bottom row first reads back as the same rows through the decoder.
TEST_P(DibWriterRoundTrip, ReadsBackThroughTheDecoder)
{
    const auto [c, withFileHeader] = GetParam();
    Picture picture(c.format, c.bytesPerPixel, 5, 3, 2, 1);
    if (c.format == D3DFMT_P8)
        picture.AddPalette();
    const std::vector<BYTE> file = Write(picture.buffer, withFileHeader);
    const std::size_t stride = (5 * c.bytesPerPixel + 3) / 4 * 4;
    const std::size_t table = c.bitCount == 8 ? 1024 : 0;
    // For R8G8B8 the stride is 16 and the total 54 + 48 = 102, rounded to 104, or 90 without the
    // file header; for 8-bit formats it is 54 + 1024 + 24 = 1102, rounded to 1104.
    const std::size_t total = 54 + table + 3 * stride;
    EXPECT_EQ(file.size(), (total + 3) / 4 * 4 - (withFileHeader ? 0 : 14));

    ImageBuffer decoded;
    ZolkImageInfo info = {};
    // The final argument asks Decode for the pixels as well as the description, so rows and
    // palette can be compared.
    ASSERT_EQ(decoded.Decode(file.data(), UINT(file.size()), &info, true), S_OK);
    EXPECT_EQ(info.imageFileFormat, withFileHeader ? ZOLK_IMAGE_FILE_BMP : ZOLK_IMAGE_FILE_DIB);
    EXPECT_EQ(decoded.format, c.bitCount == 24 ? D3DFMT_R8G8B8 : D3DFMT_P8);
    ASSERT_EQ(decoded.width, 5u);
    ASSERT_EQ(decoded.height, 3u);
    for (UINT y = 0; y < 3; ++y)
        EXPECT_EQ(
            std::memcmp(decoded.pixels + y * decoded.rowPitch, picture.Row(y, c.bytesPerPixel), 5 * c.bytesPerPixel), 0)
            << y;

    if (c.bitCount != 8)
        return;
    for (UINT i = 0; i < 256; ++i) {
        PALETTEENTRY expected{};
        if (c.format == D3DFMT_P8) {
            expected = picture.palette[i];
        } else if (c.format == D3DFMT_L8) {
            expected = {BYTE(i), BYTE(i), BYTE(i), 0};
        } else {
            // An R3G3B2 index spreads red over its top 3 bits, green over the next 3 and blue over
            // the low 2, each scaled to the 0 to 255 levels listed.
            static constexpr BYTE kLevels3[8] = {0, 36, 73, 109, 146, 182, 219, 255};
            static constexpr BYTE kLevels2[4] = {0, 85, 170, 255};
            expected = {kLevels3[i >> 5], kLevels3[(i >> 2) & 7], kLevels2[i & 3], 0};
        }
        expected.peFlags = 255;  // alpha is not written; the reader makes every entry opaque
        ASSERT_EQ(std::memcmp(&decoded.palette[i], &expected, 4), 0) << i;
    }
}

constexpr Case kCases[] = {
    {"R8G8B8", D3DFMT_R8G8B8, 3, 24},
    {"P8", D3DFMT_P8, 1, 8},
    {"L8", D3DFMT_L8, 1, 8},
    {"R3G3B2", D3DFMT_R3G3B2, 1, 8},
};

INSTANTIATE_TEST_SUITE_P(Formats, DibWriterRoundTrip, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                 (std::get<1>(info.param) ? "Bmp" : "Dib");
                         });

TEST_F(DibWriter, EightBitHeadersNameTheColourTable)
{
    Picture picture(D3DFMT_L8, 1, 4, 2);
    const std::vector<BYTE> file = Write(picture.buffer, true);
    // A 4 x 2 L8 image has 4-byte rows, so 1086 bytes pad to 1088.
    ASSERT_EQ(file.size(), 54u + 1024 + 8 + 2);
    EXPECT_EQ(Le32(file, 2), 54u + 1024 + 8 + 2);
    EXPECT_EQ(Le32(file, 10), 54u + 1024);
    EXPECT_EQ(file[28], 8);
    EXPECT_EQ(Le32(file, 46), 0u);  // colours used: the whole table
    // Entry 200 of the grey table holds 200 in each of blue, green and red with a zero fourth
    // byte.
    EXPECT_EQ(Le32(file, 54 + 4 * 200), 0x00C8C8C8u);
}

TEST_F(DibWriter, OtherFormatsAreRefusedBeforeAnythingIsWritten)
{
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8L8, D3DFMT_DXT1}) {
        Picture picture(format, 4, 4, 4);
        // Each refusal must come before any byte reaches the file, so the file read back is empty.
        EXPECT_TRUE(Write(picture.buffer, true, E_FAIL).empty()) << format;
    }
    Picture withoutPalette(D3DFMT_P8, 1, 2, 2);
    // A P8 buffer without a palette is refused as well, since the writer has no colour table to
    // emit.
    EXPECT_TRUE(Write(withoutPalette.buffer, true, E_FAIL).empty());
}

// A write that the platform refuses is reported, not dropped.
TEST_F(DibWriter, FailedWritesAreReported)
{
    Picture picture(D3DFMT_R8G8B8, 3, 2, 2);
    const HRESULT hr = WriteDib(picture.buffer, INVALID_HANDLE_VALUE, true);
    EXPECT_TRUE(FAILED(hr)) << hr;
}

}  // namespace
}  // namespace zolk
