// ReadJpeg on the fixtures in data/jpeg. data/make_png_jpeg_fixtures.py encoded them with Pillow and
// cjpeg; NAME.ref is Pillow's decoding (libjpeg-turbo with the accurate integer inverse DCT, which
// the reader uses on a processor with MMX) laid out as L8 or as B, G, R, 0 words. Damaged and
// truncated files are compared with plain libjpeg-turbo reading the same bytes through its own
// memory source, which ends short data with an end-of-image marker as the reader does.
#include "zolk/image/jpeg_reader.h"

#include "fixture_files.h"
#include "platform/registry/registry.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/image/image_readers.h"
#include "zolk/math/mmx.h"
#include "zolk/math/mmx_state.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace zolk {
namespace {

using test::ExpectedImage;
using test::ReadFixture;

constexpr char kDirect3DKey[] = "Software\\Microsoft\\Direct3D";

// Plain libjpeg-turbo, as an application would call it, into R, G, B or grey rows.
struct PlainDecode {
    bool ok;
    JDIMENSION width;
    JDIMENSION height;
    int components;
};

struct PlainErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void PlainErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<PlainErrors*>(cinfo->err)->jumpBack, 1);
}

void PlainSilence(j_common_ptr) { }

// Only trivially destructible locals here: libjpeg may jump back into this frame.
PlainDecode DecodePlainly(const std::vector<BYTE>& file, J_DCT_METHOD method, std::vector<BYTE>& out)
{
    jpeg_decompress_struct cinfo = {};
    PlainErrors errors = {};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = PlainErrorExit;
    errors.manager.output_message = PlainSilence;
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        return {false, 0, 0, 0};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = method;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(cinfo.output_width) * cinfo.output_components;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const PlainDecode result{true, cinfo.output_width, cinfo.output_height, cinfo.output_components};
    jpeg_destroy_decompress(&cinfo);
    return result;
}

// Plain libjpeg's samples in the reader's layout.
std::vector<BYTE> PlainImage(const std::vector<BYTE>& file, J_DCT_METHOD method)
{
    std::vector<BYTE> samples;
    const PlainDecode plain = DecodePlainly(file, method, samples);
    if (!plain.ok || plain.components == 1)
        return samples;
    std::vector<BYTE> words;
    for (std::size_t i = 0; i + 2 < samples.size(); i += 3)
        words.insert(words.end(), {samples[i + 2], samples[i + 1], samples[i], 0});
    return words;
}

std::vector<BYTE> Pixels(const ImageBuffer& buffer)
{
    return std::vector<BYTE>(buffer.pixels, buffer.pixels + std::size_t(buffer.rowPitch) * buffer.height);
}

class JpegFixture : public ::testing::TestWithParam<ExpectedImage> { };

TEST_P(JpegFixture, DecodesToTheExpectedBytes)
{
    ASSERT_TRUE(IsMmxAvailable()) << "the references are the accurate inverse DCT's";
    const ExpectedImage& expected = GetParam();
    const std::vector<BYTE> file = ReadFixture(expected.file);
    const std::vector<BYTE> reference = ReadFixture(expected.file + ".ref");
    ASSERT_FALSE(file.empty());

    ImageBuffer buffer;
    buffer.loadPixels = true;
    ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(buffer.format, expected.format);
    EXPECT_EQ(buffer.width, expected.width);
    EXPECT_EQ(buffer.height, expected.height);
    EXPECT_EQ(buffer.depth, 1u);
    EXPECT_EQ(buffer.rowPitch, expected.rowPitch);
    EXPECT_EQ(buffer.slicePitch, 0u);
    EXPECT_TRUE(buffer.ownsPixels);
    EXPECT_EQ(Pixels(buffer), reference);
    EXPECT_EQ(Pixels(buffer), PlainImage(file, JDCT_ISLOW));
}

TEST_P(JpegFixture, DescribingAllocatesNothing)
{
    const ExpectedImage& expected = GetParam();
    const std::vector<BYTE> file = ReadFixture(expected.file);
    ImageBuffer buffer;
    buffer.loadPixels = false;
    ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(buffer.format, expected.format);
    EXPECT_EQ(buffer.width, expected.width);
    EXPECT_EQ(buffer.height, expected.height);
    EXPECT_EQ(buffer.rowPitch, expected.rowPitch);
    EXPECT_EQ(buffer.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegFixture, ::testing::ValuesIn(test::ReadFixtureIndex("jpeg")),
                         [](const auto& info) { return test::FixtureTestName(info.param.file); });

TEST(JpegReader, ColourRowsHaveAZeroFourthByteAndGreyRowsNoPadding)
{
    const std::vector<BYTE> colour = ReadFixture("jpeg/baseline.jpg");
    ImageBuffer buffer;
    buffer.loadPixels = true;
    ASSERT_EQ(ReadJpeg(buffer, colour.data(), UINT(colour.size())), S_OK);
    ASSERT_EQ(buffer.format, D3DFMT_X8R8G8B8);
    for (std::size_t i = 3; i < std::size_t(buffer.rowPitch) * buffer.height; i += 4)
        ASSERT_EQ(buffer.pixels[i], 0) << i;

    const std::vector<BYTE> grey = ReadFixture("jpeg/grey.jpg");
    ImageBuffer greyBuffer;
    greyBuffer.loadPixels = true;
    ASSERT_EQ(ReadJpeg(greyBuffer, grey.data(), UINT(grey.size())), S_OK);
    EXPECT_EQ(greyBuffer.format, D3DFMT_L8);
    EXPECT_EQ(greyBuffer.rowPitch, greyBuffer.width);
}

// Switches MMX off through the registry for one test, as a processor without it would.
class WithoutMmx {
public:
    WithoutMmx()
    {
        const DWORD one = 1;
        ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisableMMX", REG_DWORD, &one, sizeof(one));
        ResetMmxAnswerForTesting();
    }
    ~WithoutMmx()
    {
        ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisableMMX");
        ResetMmxAnswerForTesting();
    }
};

TEST(JpegReader, WithoutMmxTheFastInverseDctIsUsed)
{
    const std::vector<BYTE> file = ReadFixture("jpeg/baseline444.jpg");
    const std::vector<BYTE> accurate = PlainImage(file, JDCT_ISLOW);
    const std::vector<BYTE> fast = PlainImage(file, JDCT_IFAST);
    ASSERT_NE(accurate, fast) << "the fixture must tell the two transforms apart";
    {
        WithoutMmx noMmx;
        ASSERT_FALSE(IsMmxAvailable());
        ImageBuffer buffer;
        buffer.loadPixels = true;
        ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
        EXPECT_EQ(Pixels(buffer), fast);
    }
    ASSERT_TRUE(IsMmxAvailable());
    ImageBuffer buffer;
    buffer.loadPixels = true;
    ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(Pixels(buffer), accurate);
}

// Four components are refused by the reader; the dispatcher then goes on to the later readers.
TEST(JpegReader, CmykIsRefusedAndTheLaterReadersAreTried)
{
    const std::vector<BYTE> file = ReadFixture("jpeg/cmyk.jpg");
    ImageBuffer buffer;
    buffer.loadPixels = true;
    EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), E_FAIL);

    static int laterCalls = 0;
    laterCalls = 0;
    const ImageReader later = [](ImageBuffer&, const BYTE*, UINT) -> HRESULT {
        ++laterCalls;
        return E_FAIL;
    };
    const std::vector<ImageReaderEntry> readers = {{ZOLK_IMAGE_FILE_JPG, ReadJpeg}, {ZOLK_IMAGE_FILE_PNG, later}};
    ImageBuffer decoded;
    ZolkImageInfo info = {};
    EXPECT_EQ(DecodeWithReaders(decoded, readers, file.data(), UINT(file.size()), &info, true), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(decoded.pixels, nullptr);
}

// Data that end early are ended with an end-of-image marker, as libjpeg's own memory source does:
// the picture is finished with what libjpeg makes of the missing data, and nothing past the block
// is read (the block is exactly its size, for the address sanitizer).
TEST(JpegReader, TruncatedScansEndAsPlainLibjpegEndsThem)
{
    for (const char* name : {"jpeg/baseline_cut.jpg", "jpeg/progressive_cut.jpg", "jpeg/progressive_cut_early.jpg"}) {
        const std::vector<BYTE> file = ReadFixture(name);
        std::vector<BYTE> samples;
        const bool plainFinishes = DecodePlainly(file, JDCT_ISLOW, samples).ok;
        ImageBuffer buffer;
        buffer.loadPixels = true;
        ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), plainFinishes ? S_OK : E_FAIL) << name;
        if (plainFinishes) {
            EXPECT_EQ(buffer.width, 19u);
            EXPECT_EQ(buffer.height, 11u);
            EXPECT_EQ(Pixels(buffer), PlainImage(file, JDCT_ISLOW)) << name;
        }
    }
}

TEST(JpegReader, EveryPrefixEitherFailsOrDecodes)
{
    const std::vector<BYTE> file = ReadFixture("jpeg/progressive.jpg");
    std::size_t firstScan = 0;
    while (!(file[firstScan] == 0xFF && file[firstScan + 1] == 0xDA))
        ++firstScan;
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<BYTE> prefix(file.begin(), file.begin() + std::ptrdiff_t(size));
        ImageBuffer buffer;
        buffer.loadPixels = true;
        const HRESULT hr = ReadJpeg(buffer, prefix.data(), UINT(size));
        if (size <= firstScan)
            EXPECT_EQ(hr, E_FAIL) << "cut to " << size;  // no complete header
        else
            EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << "cut to " << size;
    }
    const std::vector<BYTE> header = ReadFixture("jpeg/header_cut.jpg");
    ImageBuffer buffer;
    EXPECT_EQ(ReadJpeg(buffer, header.data(), UINT(header.size())), E_FAIL);
}

// An application segment whose length runs past the end of the block: the skip stops at the end.
TEST(JpegReader, SkippingPastTheEndStopsThere)
{
    const std::vector<BYTE> file = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
    ImageBuffer buffer;
    buffer.loadPixels = true;
    EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), E_FAIL);
    EXPECT_EQ(buffer.pixels, nullptr);
}

// A damaged restart marker makes libjpeg resynchronise; it warns and goes on.
TEST(JpegReader, DamagedRestartMarkerIsResynchronisedAsPlainLibjpegDoes)
{
    std::vector<BYTE> file = ReadFixture("jpeg/restart.jpg");
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xD0) {
            at = i + 1;
            break;
        }
    }
    ASSERT_GT(at, 0u);
    file[at] = 0xD5;  // RST5 where RST0 belongs
    ImageBuffer buffer;
    buffer.loadPixels = true;
    ASSERT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(Pixels(buffer), PlainImage(file, JDCT_ISLOW));
}

// A small file claiming a huge picture: libjpeg would complete the missing data and the reader
// would allocate for all of it, so it is refused before either does.
TEST(JpegReader, FileTooSmallForItsDimensionsIsRefused)
{
    std::vector<BYTE> file = ReadFixture("jpeg/baseline.jpg");
    std::size_t sof = 0;
    while (!(file[sof] == 0xFF && file[sof + 1] == 0xC0))
        ++sof;
    const auto setSize = [&](unsigned width, unsigned height) {
        file[sof + 5] = BYTE(height >> 8);
        file[sof + 6] = BYTE(height);
        file[sof + 7] = BYTE(width >> 8);
        file[sof + 8] = BYTE(width);
    };
    setSize(60000, 60000);
    for (bool load : {false, true}) {
        ImageBuffer buffer;
        buffer.loadPixels = load;
        EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), E_FAIL);
        EXPECT_EQ(buffer.pixels, nullptr);
    }
    // The same bytes may well hold a picture of a few thousand pixels, filled in where data end.
    setSize(400, 300);
    ImageBuffer buffer;
    buffer.loadPixels = true;
    EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(buffer.width, 400u);
}

TEST(JpegReader, RefusesOtherFiles)
{
    const std::vector<std::vector<BYTE>> files = {
        {}, {0xFF}, {0xFF, 0xD8}, {0xFF, 0xD8, 0xFF, 0xD9}, ReadFixture("png/g08n.png"), std::vector<BYTE>(100, 0xFF),
    };
    for (const std::vector<BYTE>& file : files) {
        ImageBuffer buffer;
        buffer.loadPixels = true;
        EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), E_FAIL) << file.size();
        EXPECT_EQ(buffer.pixels, nullptr);
    }
}

TEST(JpegReader, PixelAllocationFailureReportsOutOfMemory)
{
    const std::vector<BYTE> file = ReadFixture("jpeg/baseline.jpg");
    ImageBuffer buffer;
    buffer.loadPixels = true;
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(ReadJpeg(buffer, file.data(), UINT(file.size())), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
}

TEST(JpegReader, ImageInformation)
{
    struct Case {
        const char* file;
        D3DFORMAT format;
    };
    for (const Case& c : {Case{"jpeg/baseline.jpg", D3DFMT_X8R8G8B8}, Case{"jpeg/progressive.jpg", D3DFMT_X8R8G8B8},
                          Case{"jpeg/grey.jpg", D3DFMT_L8}}) {
        const std::vector<BYTE> file = ReadFixture(c.file);
        ZolkImageInfo info = {};
        ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK) << c.file;
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_JPG);
        EXPECT_EQ(info.width, 19u);
        EXPECT_EQ(info.height, 11u);
        EXPECT_EQ(info.depth, 1u);
        EXPECT_EQ(info.mipLevels, 1u);
    }
}

}  // namespace
}  // namespace zolk
