/*
 * Tests BMP reading through ReadBmp and through the image-information entry points, for the file
 * form, the bare DIB and a bitmap resource. The SmallDib fixture is a 3 x 2 bottom-up 8-bit image.
 * The tests check the flip to top-down rows and which file-header fields are enforced or ignored.
 * They also check that describing and decoding report the same information.
 */
#include "zolk/image/bmp_reader.h"

#include "dib_builder.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "zolk/core/result.h"
#include "zolk/image/image_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zolk {
namespace {

using test::ColorTable;
using test::DibFields;
using test::MakeBmp;
using test::MakeDib;

// A 3 x 2 bottom-up 8-bit bitmap with a four-entry table.
std::vector<BYTE> SmallDib()
{
    DibFields f;
    f.width = 3;
    f.height = 2;
    f.bitCount = 8;
    f.colorsUsed = 4;
    std::vector<BYTE> body = ColorTable(4);
    // Each stored row is three indices plus one pad byte, and the first row in the body is the
    // bottom image row.
    body.insert(body.end(), {3, 2, 1, 0, 0, 1, 2, 0});
    return MakeDib(f, body);
}

HRESULT Read(ImageBuffer& buffer, const std::vector<BYTE>& file)
{
    buffer.loadPixels = true;
    return ReadBmp(buffer, file.data(), UINT(file.size()));
}

TEST(BmpReader, ReadsTheBitmapBehindTheFileHeader)
{
    ImageBuffer buffer;
    // 54 is the 14-byte file header plus a 40-byte info header, and 16 is the four 4-byte table
    // entries.
    ASSERT_EQ(Read(buffer, MakeBmp(SmallDib(), 54 + 16)), S_OK);
    EXPECT_EQ(buffer.format, D3DFMT_P8);
    EXPECT_EQ(buffer.width, 3u);
    EXPECT_EQ(buffer.height, 2u);
    // Rows come out top-down, so the stored second row {0, 1, 2} comes first; rows are 4 bytes
    // apart and the pad bytes are not compared.
    const BYTE expected[8] = {0, 1, 2, 0, 3, 2, 1, 0};
    EXPECT_EQ(std::memcmp(buffer.pixels, expected, 3), 0);
    EXPECT_EQ(std::memcmp(buffer.pixels + 4, expected + 4, 3), 0);
}

TEST(BmpReader, FileHeaderRefusals)
{
    std::vector<BYTE> file = MakeBmp(SmallDib());
    ImageBuffer buffer;
    // Thirteen bytes are one short of the file header.
    EXPECT_EQ(ReadBmp(buffer, file.data(), 13), E_FAIL);

    std::vector<BYTE> wrongSignature = file;
    wrongSignature[1] = 'A';
    EXPECT_EQ(Read(buffer, wrongSignature), E_FAIL);

    std::vector<BYTE> longerThanTheBlock = file;
    // Byte 2 is the low byte of the little-endian file-size field.
    longerThanTheBlock[2] += 1;  // file size one more than the block
    EXPECT_EQ(Read(buffer, longerThanTheBlock), E_FAIL);

    std::vector<BYTE> shorterThanTheBlock = file;
    shorterThanTheBlock[2] -= 8;  // a smaller claim is accepted: the block is what counts
    EXPECT_EQ(Read(buffer, shorterThanTheBlock), S_OK);

    // A good file header does not make up for a bad bitmap.
    std::vector<BYTE> badPlanes = file;
    // Offset 12 of the info header is the plane count.
    badPlanes[14 + 12] = 2;
    EXPECT_EQ(Read(buffer, badPlanes), E_FAIL);
}

// The file header's pixel-data offset is not consulted: the pixels follow the colour table.
TEST(BmpReader, PixelOffsetLeavingAGapIsIgnored)
{
    std::vector<BYTE> dib = SmallDib();
    // The offset points 4 bytes past the table, yet the texels read as 0 and 3, just as in the
    // plain read.
    const std::vector<BYTE> file = MakeBmp(dib, 54 + 16 + 4);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.pixels[0], 0);
    EXPECT_EQ(buffer.pixels[4], 3);
}

TEST(BmpDecode, FileAndResourceFormsAreToldApart)
{
    const std::vector<BYTE> dib = SmallDib();
    const std::vector<BYTE> bmp = MakeBmp(dib);
    ZolkImageInfo info = {};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(bmp.data(), UINT(bmp.size()), &info), S_OK);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_BMP);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.format, D3DFMT_P8);
    EXPECT_EQ(info.resourceType, D3DRTYPE_TEXTURE);
    ZolkImageInfo dibInfo = {};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(dib.data(), UINT(dib.size()), &dibInfo), S_OK);
    EXPECT_EQ(dibInfo.imageFileFormat, ZOLK_IMAGE_FILE_DIB);
    // The two forms differ only in the file-format field, so copying it lets memcmp compare
    // everything else.
    info.imageFileFormat = ZOLK_IMAGE_FILE_DIB;
    EXPECT_EQ(std::memcmp(&info, &dibInfo, sizeof info), 0);

    // Describing and decoding agree.
    ImageBuffer buffer;
    ZolkImageInfo decoded = {};
    ASSERT_EQ(buffer.Decode(bmp.data(), UINT(bmp.size()), &decoded, true), S_OK);
    decoded.imageFileFormat = ZOLK_IMAGE_FILE_DIB;
    EXPECT_EQ(std::memcmp(&decoded, &dibInfo, sizeof info), 0);
}

TEST(BmpDecode, UnsupportedCompressionIsInvalidData)
{
    DibFields f;
    f.compression = 4;
    const std::vector<BYTE> dib = MakeDib(f, std::vector<BYTE>(16, 0));
    const std::vector<BYTE> bmp = MakeBmp(dib);
    ImageBuffer buffer;
    // ReadBmp reports E_NOTIMPL for this compression value, but both information entry points
    // report ZOLKERR_INVALIDDATA.
    EXPECT_EQ(Read(buffer, bmp), E_NOTIMPL);
    ZolkImageInfo info = {};
    EXPECT_EQ(ZolkGetImageInfoFromFileInMemory(bmp.data(), UINT(bmp.size()), &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromFileInMemory(dib.data(), UINT(dib.size()), &info), ZOLKERR_INVALIDDATA);
}

TEST(BmpDecode, BitmapResourcesAreReadAsDibs)
{
    const HMODULE module = ZolkPlatformCreateModule();
    ASSERT_NE(module, nullptr);
    const std::vector<BYTE> dib = SmallDib();
    // A resource carries no file header, so it is described as a DIB.
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_BITMAP, "PICTURE", dib.data(), DWORD(dib.size())));
    ZolkImageInfo info = {};
    EXPECT_EQ(ZolkGetImageInfoFromResourceA(module, "PICTURE", &info), S_OK);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_DIB);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.format, D3DFMT_P8);
    ZolkPlatformDestroyModule(module);
}

}  // namespace
}  // namespace zolk
