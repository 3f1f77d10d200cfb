// The DDS writer through real files: the header it writes for each kind of chain, what it reads
// from a locked sub-box, what it refuses, and reading its files back.
#include "zolk/image/dds_writer.h"

#include "dds_builder.h"
#include "platform/win32/files.h"
#include "temp_dir.h"
#include "zolk/image/dds_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace zolk {
namespace {

// Reads the file in binary mode in one pass. Because Write's CreateFileA has already created it, a
// refused write reads back as empty.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies four bytes in the host's byte order, which is little-endian on the platform these tests
// use. The offset must leave four bytes in the vector.
DWORD Le32(const std::vector<BYTE>& bytes, std::size_t offset)
{
    DWORD v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Writes `head` to a fresh file and returns the result and the file's bytes.
struct Written {
    HRESULT result;
    std::vector<BYTE> bytes;
};

// CREATE_ALWAYS starts from an empty file. The handle is closed before the file is read back, so
// everything written is on disk. The failure check is EXPECT, not ASSERT, so the function still
// returns with whatever bytes exist.
Written Write(const ImageBuffer& head)
{
    test::TempDir dir;
    const std::string path = dir.Path() + "/out.dds";
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const HRESULT hr = WriteDds(head, file);
    CloseHandle(file);
    return {hr, ReadAll(path)};
}

// Levels made by hand: every byte tells its face, level and position.
struct Chain {
    // Each level's pixels live in their own heap vector behind a unique_ptr. Growing this list
    // then moves only the pointers, so each level's pixels pointer stays valid.
    std::vector<std::unique_ptr<std::vector<BYTE>>> memory;
    ImageBuffer head;

    void Describe(ImageBuffer& level, D3DFORMAT format, UINT width, UINT height, UINT depth, UINT bpp, BYTE tag)
    {
        auto bytes = std::make_unique<std::vector<BYTE>>(std::size_t(width) * height * depth * bpp);
        for (std::size_t i = 0; i < bytes->size(); ++i)
            (*bytes)[i] = BYTE(tag * 31 + i);
        level.format = format;
        level.pixels = bytes->data();
        level.width = width;
        level.height = height;
        level.depth = depth;
        // Rows and slices are tightly packed, and the box covers the whole level, so the writer is
        // given no region to crop.
        level.rowPitch = width * bpp;
        level.slicePitch = width * height * bpp;
        level.box = D3DBOX{0, 0, width, height, 0, depth};
        memory.push_back(std::move(bytes));
    }

    // The head is the first level of the first face. Each later face hangs off the previous face's
    // first level through nextFace, and each face's levels follow through nextLevel. Size and
    // depth halve with floor division and stop at 1. For example, a size of 4 over 3 levels gives
    // 4, 2, 1.
    Chain(D3DFORMAT format, UINT bpp, UINT size, UINT depth, UINT levels, UINT faces)
    {
        ImageBuffer* face = &head;
        for (UINT f = 0; f < faces; ++f) {
            if (f > 0)
                face = face->nextFace = new ImageBuffer;
            ImageBuffer* level = face;
            UINT s = size, d = depth;
            for (UINT l = 0; l < levels; ++l) {
                if (l > 0)
                    level = level->nextLevel = new ImageBuffer;
                // The tag is face times 16 plus level, for example 0x21 for face 2, level 1.
                Describe(*level, format, s, s, d, bpp, BYTE(f * 16 + l));
                s = s > 1 ? s / 2 : 1;
                d = d > 1 ? d / 2 : 1;
            }
        }
    }
};

struct HeaderCase {
    const char* name;
    D3DFORMAT format;
    UINT bpp, size, depth, levels, faces;
    DWORD flags, caps, caps2, depthField, mipField, pixelFlags;
    // The file size is 128 plus every level's bytes. For example, AlphaMips is 4 x 4 + 2 x 2 + 1 x
    // 1 = 21 texels at 4 bytes, and VolumeMips is 64 + 8 + 1 bytes.
    std::size_t bytes;  // of the whole file
};

// flags is 0x1007, plus 0x20000 with mips and 0x800000 with depth. pixelFlags uses the same bit
// values as the reader tests' table, for example 0x41 for RGB with alpha.
const HeaderCase kHeaderCases[] = {
    {"Plain", D3DFMT_X8R8G8B8, 4, 4, 1, 1, 1, 0x1007, 0x1000, 0, 0, 0, 0x40, 128 + 64},
    {"AlphaMips", D3DFMT_A8R8G8B8, 4, 4, 1, 3, 1, 0x21007, 0x40100A, 0, 0, 3, 0x41, 128 + 21 * 4},
    {"Cube", D3DFMT_R5G6B5, 2, 2, 1, 1, 6, 0x1007, 0x1008, 0xFE00, 0, 0, 0x40, 128 + 6 * 8},
    {"CubeMips", D3DFMT_A8L8, 2, 4, 1, 2, 6, 0x21007, 0x40100A, 0xFE00, 0, 2, 0x20001, 128 + 6 * 40},
    {"Volume", D3DFMT_L8, 1, 4, 2, 1, 1, 0x801007, 0x1000, 0x200000, 2, 0, 0x20000, 128 + 32},
    {"VolumeMips", D3DFMT_A8, 1, 4, 4, 3, 1, 0x821007, 0x40100A, 0x200000, 4, 3, 0x2, 128 + 64 + 8 + 1},
    {"Palette", D3DFMT_P8, 1, 2, 1, 1, 1, 0x1007, 0x1100, 0, 0, 0, 0x20, 128 + 1024 + 4},
};

class DdsHeaders : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(DdsHeaders, DescribeTheChainAndReadBack)
{
    const HeaderCase& c = GetParam();
    Chain chain(c.format, c.bpp, c.size, c.depth, c.levels, c.faces);
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), BYTE(i ^ 0x5A)};
    chain.head.palette = c.format == D3DFMT_P8 ? palette : nullptr;
    const Written written = Write(chain.head);
    ASSERT_EQ(written.result, S_OK);
    const std::vector<BYTE>& file = written.bytes;
    ASSERT_EQ(file.size(), c.bytes);
    EXPECT_EQ(Le32(file, 0), 0x20534444u);
    EXPECT_EQ(Le32(file, 4), 124u);
    EXPECT_EQ(Le32(file, 8), c.flags);
    // Every case is square, so the height and width fields both hold the size.
    EXPECT_EQ(Le32(file, 12), c.size);
    EXPECT_EQ(Le32(file, 16), c.size);
    EXPECT_EQ(Le32(file, 20), 0u);
    EXPECT_EQ(Le32(file, 24), c.depthField);
    EXPECT_EQ(Le32(file, 28), c.mipField);
    EXPECT_EQ(Le32(file, 76), 32u);
    EXPECT_EQ(Le32(file, 80), c.pixelFlags);
    EXPECT_EQ(Le32(file, 108), c.caps);
    EXPECT_EQ(Le32(file, 112), c.caps2);
    // These offsets must be written as zero.
    for (std::size_t offset : {32, 72, 116, 120, 124})
        EXPECT_EQ(Le32(file, offset), 0u) << offset;

    ImageBuffer back;
    back.loadPixels = true;
    ASSERT_EQ(ReadDds(back, file.data(), UINT(file.size())), S_OK);
    EXPECT_EQ(back.format, c.format);
    if (c.format == D3DFMT_P8) {
        EXPECT_EQ(std::memcmp(back.palette, palette, sizeof(palette)), 0);
    }
    const ImageBuffer* original = &chain.head;
    const ImageBuffer* read = &back;
    UINT faces = 0;
    // The face and level chains are walked in lockstep. After each loop both pointers must be null
    // together, which proves the counts match rather than one chain merely stopping first.
    for (; original && read; original = original->nextFace, read = read->nextFace, ++faces) {
        UINT levels = 0;
        const ImageBuffer *o = original, *r = read;
        for (; o && r; o = o->nextLevel, r = r->nextLevel, ++levels) {
            EXPECT_EQ(r->width, o->width);
            EXPECT_EQ(r->depth, o->depth);
            // Each level's full slicePitch times depth bytes must come back unchanged.
            EXPECT_EQ(std::memcmp(r->pixels, o->pixels, std::size_t(o->slicePitch) * o->depth), 0);
        }
        EXPECT_EQ(o, r);
        EXPECT_EQ(levels, c.levels);
    }
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(original, read);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DdsHeaders, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DdsWriter, WritesOnlyTheBoxOfALockedRegion)
{
    // A 6 x 5 x 2 volume of 2-byte texels, of which the box (1, 2, 4, 5, 1, 2) is meant.
    std::vector<BYTE> memory(6 * 5 * 2 * 2);
    // Each byte holds its own index, so any misplaced offset reads different bytes.
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = BYTE(i);
    ImageBuffer head;
    head.format = D3DFMT_R5G6B5;
    head.pixels = memory.data();
    // 6 texels of 2 bytes make 12 bytes per row, and 5 rows make 60 bytes per slice.
    head.rowPitch = 12;
    head.slicePitch = 60;
    // The box fields are left, top, right, bottom, front, back. Texel (1, 2) of slice 1 lies at
    // byte 60 + 2 x 12 + 2 = 86.
    head.box = D3DBOX{1, 2, 4, 5, 1, 2};
    head.width = 3;
    head.height = 3;
    head.depth = 1;
    const Written written = Write(head);
    ASSERT_EQ(written.result, S_OK);
    ASSERT_EQ(written.bytes.size(), 128u + 3 * 3 * 2);
    for (UINT y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(written.bytes.data() + 128 + y * 6, memory.data() + 60 + (2 + y) * 12 + 2, 6), 0) << y;
}

TEST(DdsWriter, WritesWholeBlocksOfABlockAlignedBox)
{
    // 12 x 8 texels of DXT1: 3 x 2 blocks of 8 bytes; the box starts at block (1, 1) and is 5 x 3.
    std::vector<BYTE> memory(3 * 2 * 8);
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = BYTE(i + 1);
    ImageBuffer head;
    head.format = D3DFMT_DXT1;
    head.pixels = memory.data();
    head.rowPitch = 24;
    // The box starts at texel (4, 4), which is block (1, 1). Its 5 x 3 texels round up to 2 x 1
    // blocks, so 16 bytes are written, starting at block row 1 (offset 24) and block column 1
    // (plus 8).
    head.box = D3DBOX{4, 4, 9, 7, 0, 1};
    head.width = 5;
    head.height = 3;
    head.depth = 1;
    const Written written = Write(head);
    ASSERT_EQ(written.result, S_OK);
    ASSERT_EQ(written.bytes.size(), 128u + 16);
    EXPECT_EQ(std::memcmp(written.bytes.data() + 128, memory.data() + 24 + 8, 16), 0);
}

TEST(DdsWriter, RefusesWhatTheFileCannotDescribeBeforeWriting)
{
    Chain unknown(D3DFMT_D32, 4, 2, 1, 1, 1);
    Chain noPalette(D3DFMT_P8, 1, 2, 1, 1, 1);
    Chain mismatched(D3DFMT_A8R8G8B8, 4, 4, 1, 2, 1);
    // The second level should be 2 wide; making it 3 no longer matches halving from 4.
    mismatched.head.nextLevel->width = 3;
    Chain shortFace(D3DFMT_A8R8G8B8, 4, 4, 1, 2, 6);
    // The third face's second level is removed, so it has one level while the other five have two.
    delete shortFace.head.nextFace->nextFace->nextLevel;
    shortFace.head.nextFace->nextFace->nextLevel = nullptr;
    for (const ImageBuffer* head : {&unknown.head, &noPalette.head, &mismatched.head, &shortFace.head}) {
        const Written written = Write(*head);
        EXPECT_EQ(written.result, E_FAIL);
        // The output file was created but is still empty, which shows that every refusal happened
        // before any byte was written.
        EXPECT_TRUE(written.bytes.empty());
    }
}

TEST(DdsWriter, ReportsAFailedWrite)
{
    Chain chain(D3DFMT_A8R8G8B8, 4, 4, 1, 1, 1);
    test::TempDir dir;
    const std::string path = dir.Path() + "/read-only.dds";
    // The file is filled first, so the check afterwards can show it was left untouched.
    dir.Write("read-only.dds", {1, 2, 3});
    // A handle opened for reading cannot be written through.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HRESULT hr = WriteDds(chain.head, file);
    CloseHandle(file);
    // Only failure is required, not a particular code.
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(ReadAll(path), (std::vector<BYTE>{1, 2, 3}));
}

}  // namespace
}  // namespace zolk
