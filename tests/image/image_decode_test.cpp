/*
 * Tests how an image file is decoded. The fixed reader table comes first. Then DecodeWithReaders
 * is driven by fake readers: each follows its entry in g_scripts and records in g_trace the buffer
 * state it was given. The fakes show that readers run in table order and that each reader gets an
 * empty buffer with the default request. They also show that the first non-negative result ends
 * the search and fills the info, and that out of memory outranks invalid data. The last tests give
 * ImageBuffer::Decode small built TGA files and damaged data.
 */
#include "zolk/image/image_readers.h"

#include "tga_builder.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zolk {
namespace {

TEST(ImageDecode, ReadersAreTriedInTheFixedOrder)
{
    const ZolkImageFileFormat expected[] = {ZOLK_IMAGE_FILE_BMP, ZOLK_IMAGE_FILE_PPM, ZOLK_IMAGE_FILE_DDS,
                                            ZOLK_IMAGE_FILE_JPG, ZOLK_IMAGE_FILE_PNG, ZOLK_IMAGE_FILE_TGA,
                                            ZOLK_IMAGE_FILE_DIB};
    // The count and the order are both fixed; index 5, the TGA entry, must call ReadTga.
    ASSERT_EQ(std::size(kImageReaders), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(kImageReaders[i].fileFormat, expected[i]) << i;
    EXPECT_EQ(kImageReaders[5].read, &ReadTga);
}

// Fake readers that leave a trace of what they saw and what they were told to do.
struct ReaderScript {
    // The default is E_FAIL, so every fake declines unless a test scripts otherwise.
    HRESULT result = E_FAIL;
    bool allocateEverything = false;  // pixels, palette, a level chain and a face chain
    UINT levels = 1;
    UINT faces = 1;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
};

// One entry is recorded for each reader call, in call order.
struct Trace {
    ZolkImageFileFormat fileFormat;
    bool loadPixels;
    D3DRESOURCETYPE resourceType;
    bool clean;  // no pointers or owns flags left by an earlier reader
};

// These are globals because a reader is a plain function pointer with no context. SetUp clears
// them before each test.
std::vector<Trace> g_trace;
// One script per entry of kFakeReaders, indexed the same way.
ReaderScript g_scripts[7];

// Builds a chain of levels, each owning 16 bytes. It builds from the smallest level up and puts
// each new level at the front, so the head has the full width. For example, levels 3 and width 4
// create widths 1, 2 and 4, giving the chain 4 -> 2 -> 1. It aborts if an allocation fails because
// the test cannot go on without the chain.
ImageBuffer* NewLevelChain(UINT levels, UINT width)
{
    ImageBuffer* head = nullptr;
    // The loop runs levels times, with i going from levels - 1 down to 0.
    for (UINT i = levels; i-- > 0;) {
        ImageBuffer* level = NewObject<ImageBuffer>();
        level->width = level->height = std::max(1u, width >> i);
        level->depth = 1;
        level->nextLevel = head;
        if (level->AllocatePixels(16) != S_OK)
            std::abort();
        head = level;
    }
    return head;
}

// Records the buffer as it arrived before changing anything. It then describes an 8x8x1 image in
// the script's format, attaches a chain if asked, and returns the scripted result whether or not
// it allocated.
template <int Index>
HRESULT FakeReader(ImageBuffer& buffer, const BYTE*, UINT)
{
    const ReaderScript& script = g_scripts[Index];
    g_trace.push_back({buffer.fileFormat, buffer.loadPixels, buffer.resourceType,
                       !buffer.pixels && !buffer.palette && !buffer.ownsPixels && !buffer.ownsPalette &&
                           !buffer.nextLevel && !buffer.nextFace});
    buffer.resourceType = D3DRTYPE_CUBETEXTURE;  // the dispatcher resets it before the next reader
    buffer.format = script.format;
    buffer.width = buffer.height = 8;
    buffer.depth = 1;
    if (script.allocateEverything) {
        ZOLK_TRY(buffer.AllocatePixels(64));
        ZOLK_TRY(buffer.AllocatePalette());
        // With levels 3, the chain below the 8-wide head is 4 -> 2, so the face has 3 levels in
        // all.
        buffer.nextLevel = script.levels > 1 ? NewLevelChain(script.levels - 1, 4) : nullptr;
        ImageBuffer* face = &buffer;
        // Adds faces - 1 more faces through nextFace, each with its own full chain starting at
        // width 8.
        for (UINT f = 1; f < script.faces; ++f) {
            face->nextFace = NewLevelChain(script.levels, 8);
            face = face->nextFace;
        }
    }
    return script.result;
}

// The same file formats in the same order as kImageReaders, so entry i always runs g_scripts[i].
constexpr ImageReaderEntry kFakeReaders[] = {
    {ZOLK_IMAGE_FILE_BMP, FakeReader<0>}, {ZOLK_IMAGE_FILE_PPM, FakeReader<1>}, {ZOLK_IMAGE_FILE_DDS, FakeReader<2>},
    {ZOLK_IMAGE_FILE_JPG, FakeReader<3>}, {ZOLK_IMAGE_FILE_PNG, FakeReader<4>}, {ZOLK_IMAGE_FILE_TGA, FakeReader<5>},
    {ZOLK_IMAGE_FILE_DIB, FakeReader<6>},
};

class DispatcherTest : public testing::Test {
protected:
    // The globals outlive each test, so every script and the trace are reset here.
    void SetUp() override
    {
        g_trace.clear();
        for (ReaderScript& s : g_scripts)
            s = ReaderScript{};
    }
    // Four arbitrary bytes that the fakes never read.
    const BYTE m_block[4] = {1, 2, 3, 4};
};

TEST_F(DispatcherTest, NoReaderAcceptingIsInvalidData)
{
    ZolkImageInfo info;
    // Fills info with a byte pattern so that any write by a failed decode shows in the memcmp.
    std::memset(&info, 0xAB, sizeof(info));
    ZolkImageInfo untouched = info;
    ImageBuffer buffer;
    EXPECT_EQ(DecodeWithReaders(buffer, kFakeReaders, m_block, 4, &info, true), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof(info)), 0);
    // No reader accepted, so all seven were tried.
    EXPECT_EQ(g_trace.size(), 7u);
}

// A reader that ran out of memory does not make the file bad data: when no other reader takes the
// file, running out of memory is the answer.
TEST_F(DispatcherTest, FailingReadersAreCleanedUpAndRunningOutOfMemoryIsReported)
{
    for (ReaderScript& s : g_scripts) {
        s.allocateEverything = true;  // each leaves a whole cube chain behind for the dispatcher to free
        s.levels = 3;
        s.faces = 6;
    }
    // Only the JPG reader reports out of memory; the rest return E_FAIL. The overall result must
    // be E_OUTOFMEMORY, not invalid data.
    g_scripts[3].result = E_OUTOFMEMORY;
    ZolkImageInfo info;
    std::memset(&info, 0xAB, sizeof(info));
    ZolkImageInfo untouched = info;
    ImageBuffer buffer;
    EXPECT_EQ(DecodeWithReaders(buffer, kFakeReaders, m_block, 4, &info, true), E_OUTOFMEMORY);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof(info)), 0);
    ASSERT_EQ(g_trace.size(), 7u);
    // Every reader saw loadPixels set and a plain texture type, even though the reader before it
    // set CUBETEXTURE. Every reader also got a clean buffer, which means the previous reader's
    // chains were freed first.
    for (std::size_t i = 0; i < g_trace.size(); ++i) {
        EXPECT_EQ(g_trace[i].fileFormat, kFakeReaders[i].fileFormat);
        EXPECT_TRUE(g_trace[i].loadPixels);
        EXPECT_EQ(g_trace[i].resourceType, D3DRTYPE_TEXTURE);
        EXPECT_TRUE(g_trace[i].clean) << i;
    }
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.nextFace, nullptr);
}

TEST_F(DispatcherTest, FirstSuccessEndsTheSearchAndDescribesTheHead)
{
    // BMP fails holding a chain and PPM fails with nothing. DDS returns S_FALSE with 4 levels, 6
    // faces and a library-only format. The search ends at DDS after three tries and returns S_OK.
    // mipLevels counts the head's chain: 8 -> 4 -> 2 -> 1.
    g_scripts[0].allocateEverything = true;  // fails with a chain, freed
    g_scripts[2].result = S_FALSE;  // any non-negative result is success
    g_scripts[2].allocateEverything = true;
    g_scripts[2].levels = 4;
    g_scripts[2].faces = 6;
    g_scripts[2].format = ZOLK_FMT_A16L16;
    ZolkImageInfo info = {};
    ImageBuffer buffer;
    ASSERT_EQ(DecodeWithReaders(buffer, kFakeReaders, m_block, 4, &info, false), S_OK);
    ASSERT_EQ(g_trace.size(), 3u);
    EXPECT_FALSE(g_trace[2].loadPixels);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 8u);
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 4u);
    EXPECT_EQ(info.format, D3DFMT_A8L8);  // the library's own formats are never reported
    EXPECT_EQ(info.resourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_DDS);
    EXPECT_EQ(buffer.format, ZOLK_FMT_A16L16);

    // Every level of every face spans its whole image.
    int faces = 0;
    // Walks faces through nextFace and each face's levels through nextLevel. Each box must start
    // at 0 and end at that level's own size, and there must be 6 faces.
    for (const ImageBuffer* face = &buffer; face; face = face->nextFace, ++faces) {
        for (const ImageBuffer* level = face; level; level = level->nextLevel) {
            const D3DBOX& b = level->box;
            EXPECT_TRUE(b.Left == 0 && b.Top == 0 && b.Front == 0 && b.Right == level->width &&
                        b.Bottom == level->height && b.Back == level->depth);
        }
    }
    EXPECT_EQ(faces, 6);
}

TEST_F(DispatcherTest, InfoMayBeNull)
{
    // Only the last reader accepts, and a null info pointer is allowed. The buffer records DIB as
    // the file format.
    g_scripts[6].result = S_OK;
    ImageBuffer buffer;
    EXPECT_EQ(DecodeWithReaders(buffer, kFakeReaders, m_block, 4, nullptr, true), S_OK);
    EXPECT_EQ(buffer.fileFormat, ZOLK_IMAGE_FILE_DIB);
}

// --- The real readers ------------------------------------------------------------------------

std::vector<BYTE> SmallTga(BYTE descriptor)
{
    // A 3x2 image at 24 bits needs 3 * 2 * 3 = 18 bytes of pixel data. Descriptor 0x20 sets the
    // TGA top-left origin bit, while 0x00 leaves rows bottom-up.
    test::TgaHeaderFields h;
    h.width = 3;
    h.height = 2;
    h.pixelBits = 24;
    h.descriptor = descriptor;
    return test::MakeTga(h, std::vector<BYTE>(18, 0x33));
}

TEST(ImageDecode, EmptyBlockIsInvalidData)
{
    // A one-byte array gives a non-null pointer, while the size passed is 0.
    const BYTE nothing[1] = {};
    ImageBuffer buffer;
    EXPECT_EQ(buffer.Decode(nothing, 0, nullptr, true), ZOLKERR_INVALIDDATA);
}

TEST(ImageDecode, DamagedBitmapFileIsInvalidData)
{
    // The file has the 'BM' signature followed only by zeros.
    std::vector<BYTE> block(64, 0);
    block[0] = 'B';
    block[1] = 'M';
    ImageBuffer buffer;
    EXPECT_EQ(buffer.Decode(block.data(), UINT(block.size()), nullptr, true), ZOLKERR_INVALIDDATA);
}

TEST(ImageDecode, TgaIsDescribedAlikeWhetherOrNotPixelsAreDecoded)
{
    // Both row orders must give identical info whether pixels are loaded or not; the whole
    // structure is compared byte for byte.
    for (BYTE descriptor : {0x00, 0x20}) {
        const std::vector<BYTE> file = SmallTga(descriptor);
        ZolkImageInfo described = {}, decoded = {};
        ImageBuffer a, b;
        ASSERT_EQ(a.Decode(file.data(), UINT(file.size()), &described, false), S_OK);
        ASSERT_EQ(b.Decode(file.data(), UINT(file.size()), &decoded, true), S_OK);
        EXPECT_EQ(std::memcmp(&described, &decoded, sizeof(described)), 0);
        EXPECT_EQ(decoded.width, 3u);
        EXPECT_EQ(decoded.height, 2u);
        EXPECT_EQ(decoded.depth, 1u);
        EXPECT_EQ(decoded.mipLevels, 1u);
        EXPECT_EQ(decoded.format, D3DFMT_R8G8B8);
        EXPECT_EQ(decoded.resourceType, D3DRTYPE_TEXTURE);
        EXPECT_EQ(decoded.imageFileFormat, ZOLK_IMAGE_FILE_TGA);
        // The box is set to the whole image when pixels are decoded.
        EXPECT_EQ(b.box.Right, 3u);
        EXPECT_EQ(b.box.Bottom, 2u);
        EXPECT_EQ(b.box.Back, 1u);
    }
}

TEST(ImageDecode, TruncatedTgaLeavesNothingAllocated)
{
    std::vector<BYTE> file = SmallTga(0x00);
    // Removing one byte leaves the pixel data short; the decode fails without leaving pixels or
    // ownership behind.
    file.pop_back();
    ImageBuffer buffer;
    EXPECT_EQ(buffer.Decode(file.data(), UINT(file.size()), nullptr, true), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_FALSE(buffer.ownsPixels);
}

}  // namespace
}  // namespace zolk
