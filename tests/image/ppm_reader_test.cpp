/*
 * Tests ReadPpm on inline files: text P3 and binary P6 headers with comments and any white space,
 * scaling of samples to eight bits, refusal of malformed headers and samples, and refusal, before
 * allocating, of sizes the file cannot hold. Read sets loadPixels and passes the string's bytes to
 * ReadPpm. Texels copies width × height 32-bit words out of the pixels, which matches the rows
 * because every accepted file has a pitch of exactly 4 × width.
 */
#include "zolk/image/ppm_reader.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zolk {
namespace {

HRESULT Read(ImageBuffer& buffer, const std::string& file, bool loadPixels = true)
{
    buffer.loadPixels = loadPixels;
    return ReadPpm(buffer, reinterpret_cast<const BYTE*>(file.data()), UINT(file.size()));
}

std::vector<DWORD> Texels(const ImageBuffer& buffer)
{
    std::vector<DWORD> texels(std::size_t(buffer.width) * buffer.height);
    std::memcpy(texels.data(), buffer.pixels, texels.size() * 4);
    return texels;
}

struct Accepted {
    const char* what;
    std::string file;
    UINT width, height;
    std::vector<DWORD> texels;
};

TEST(PpmReader, AcceptedFilesDecodeToOpaqueX8R8G8B8)
{
    using namespace std::string_literals;
    // Texels read as 0xFFRRGGBB with alpha 0xFF, and each sample is scaled by s × 255 / maxval:
    // with maxval 15, 0x0F gives 0xFF and 0x07 gives 119 = 0x77; with maxval 1023, 512 gives 127 =
    // 0x7F while 1, 2 and 4 give 0. The s suffix keeps the zero bytes that are embedded in the
    // binary cases.
    const Accepted cases[] = {
        {"binary, line feed", "P6\n2 1\n255\n\xFF\0\0\0\xFF\0"s, 2, 1, {0xFFFF0000, 0xFF00FF00}},
        {"binary, carriage return and line feed",
         "P6\r\n2 1\r\n255\r\n\xFF\0\0\0\xFF\0"s,
         2,
         1,
         {0xFFFF0000, 0xFF00FF00}},
        {"binary, comments between the header numbers",
         "P6#a\n2 #b\n#c\n1 # d\n255\n\x01\x02\x03\x04\x05\x06"s,
         2,
         1,
         {0xFF010203, 0xFF040506}},
        {"binary, maxval 15", "P6 1 2 15\n\x0F\x07\x00\x01\x02\x03"s, 1, 2, {0xFFFF7700, 0xFF112233}},
        // After a carriage return one more byte ends the header, whatever it is.
        {"binary, carriage return and one more byte", "P6 1 1 255\r\x0D\x0A\x0B\x0C"s, 1, 1, {0xFF0A0B0C}},
        {"binary, trailing bytes", "P6 1 1 255\n\x01\x02\x03\x04\x05"s, 1, 1, {0xFF010203}},
        {"text, maxval 1023", "P3 2 1 1023\n1023 512 0 1 2 4\n", 2, 1, {0xFFFF7F00, 0xFF000000}},
        {"text, comment after maxval", "P3\n1 1\n255 # up to the end of the line\n10 20 30\n", 1, 1, {0xFF0A141E}},
        {"text, every white space", "P3\t1\v1\f255\r10\n20 30", 1, 1, {0xFF0A141E}},
        {"text, extra numbers ignored", "P3 1 1 255 1 2 3 4 5 6 x", 1, 1, {0xFF010203}},
        {"text, maxval 1", "P3 2 1 1 1 0 1 0 1 0", 2, 1, {0xFFFF00FF, 0xFF00FF00}},
    };
    for (const Accepted& c : cases) {
        ImageBuffer buffer;
        ASSERT_EQ(Read(buffer, c.file), S_OK) << c.what;
        EXPECT_EQ(buffer.format, D3DFMT_X8R8G8B8) << c.what;
        EXPECT_EQ(buffer.width, c.width) << c.what;
        EXPECT_EQ(buffer.height, c.height) << c.what;
        EXPECT_EQ(buffer.depth, 1u);
        EXPECT_EQ(buffer.rowPitch, c.width * 4) << c.what;
        EXPECT_EQ(buffer.slicePitch, 0u);
        EXPECT_TRUE(buffer.ownsPixels);
        EXPECT_EQ(buffer.palette, nullptr);
        EXPECT_EQ(Texels(buffer), c.texels) << c.what;
    }
}

TEST(PpmReader, EveryBinarySampleScalesByTruncatingDivision)
{
    // For each maxval the 256-pixel grey row counts up to maxval and then stays there, so every
    // possible sample is checked; with maxval 3, sample 1 gives 85 and sample 2 gives 510 / 3 =
    // 170.
    for (unsigned maxval : {1u, 2u, 3u, 7u, 100u, 254u, 255u}) {
        std::string file = "P6 256 1 " + std::to_string(maxval) + "\n";
        for (unsigned s = 0; s < 256; ++s) {
            const char sample = char(s <= maxval ? s : maxval);
            file.append({sample, sample, sample});
        }
        ImageBuffer buffer;
        ASSERT_EQ(Read(buffer, file), S_OK) << maxval;
        const std::vector<DWORD> texels = Texels(buffer);
        for (unsigned s = 0; s < 256; ++s) {
            const DWORD level = (s <= maxval ? s : maxval) * 255 / maxval;
            ASSERT_EQ(texels[s], 0xFF000000 | level << 16 | level << 8 | level) << maxval << " " << s;
        }
    }
}

TEST(PpmReader, MalformedFilesAreRefused)
{
    using namespace std::string_literals;
    // Each case is wrong in one way: the signature, a zero, negative, overlong or badly ended
    // number, a sample above maxval or missing, or data ending before the header or a comment is
    // complete. Binary samples must fit one byte, so binary maxvals of 256 and 65535 are refused,
    // although a text file accepts 1023.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"signature only", "P6"},
        {"P5", "P5 1 1 255\n\0"s},
        {"lower-case p", "p6 1 1 255\n\1\2\3"s},
        {"width 0", "P3 0 1 255 1 2 3"},
        {"height 0", "P3 1 0 255 1 2 3"},
        {"maxval 0", "P3 1 1 0 0 0 0"},
        {"binary maxval 256", "P6 1 1 256\n\1\2\3"s},
        {"binary maxval 65535", "P6 1 1 65535\n\0\1\0\2\0\3"s},
        {"negative width", "P3 -1 1 255 1 2 3"},
        {"letter inside a number", "P3 1 1 2x5 1 2 3"},
        {"comment glued to a number", "P3 1 1 255# no\n1 2 3"},
        {"number beyond 32 bits", "P3 1 1 4294967296 1 2 3"},
        {"one sample too few", "P3 2 1 255 1 2 3 4 5"},
        {"text sample above maxval", "P3 1 1 100 1 2 101"},
        {"binary sample above maxval", "P6 1 1 100\n\1\2\x65"s},
        {"binary pixels cut short", "P6 2 1 255\n\1\2\3\4\5"s},
        {"binary, nothing after maxval", "P6 1 1 255"},
        {"binary, carriage return as the last byte", "P6 1 1 255\r"},
        {"ends inside a comment", "P3 1 1 255 1 2 # comment without its line feed"},
        {"ends inside a header comment", "P3 1 1 # comment"},
        {"header cut short", "P3 1 1"},
    };
    for (const auto& [what, file] : cases) {
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, file), E_FAIL) << what;
    }
}

TEST(PpmReader, DescribingDecodesAllTheSame)
{
    ImageBuffer buffer;
    // Even with loadPixels false the reader decodes and owns the pixels, so damaged sample data
    // fail when only describing as well.
    ASSERT_EQ(Read(buffer, "P3 1 1 255 7 8 9", false), S_OK);
    EXPECT_TRUE(buffer.ownsPixels);
    EXPECT_EQ(Texels(buffer), std::vector<DWORD>{0xFF070809});
    ImageBuffer damaged;
    EXPECT_EQ(Read(damaged, "P3 1 1 255 7 8", false), E_FAIL);
}

// A size the rest of the file cannot hold is refused at once: the next allocation would fail.
TEST(PpmReader, SizesTheFileCannotHoldAreRefusedWithoutAllocating)
{
    // These sizes need far more bytes than a few samples can supply, so the reader must refuse
    // with E_FAIL before allocating; with a countdown of 0, any allocation would give
    // E_OUTOFMEMORY instead. The last case has the largest 32-bit width and height.
    for (const char* file :
         {"P6 3000000 2000000 255\n\1\2\3", "P3 3000000 2000000 255 1 2 3", "P3 4294967295 4294967295 255 1 2 3"}) {
        ImageBuffer buffer;
        SetAllocationFailureCountdown(0);
        const HRESULT hr = Read(buffer, file);
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(hr, E_FAIL) << file;
    }
    ImageBuffer buffer;
    SetAllocationFailureCountdown(0);
    // A file that really holds its one pixel does get to the allocation, which then fails as out
    // of memory.
    EXPECT_EQ(Read(buffer, "P3 1 1 255 1 2 3"), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
}

TEST(PpmDecode, DecoderReportsPpm)
{
    const std::string file = "P3 2 1 255 1 2 3 4 5 6";
    ZolkImageInfo info = {};
    // The generic information call recognises text P3 data as PPM and reports the same format and
    // size as ReadPpm.
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_PPM);
    EXPECT_EQ(info.format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(info.width, 2u);
    EXPECT_EQ(info.height, 1u);
}

}  // namespace
}  // namespace zolk
