// Surface and volume loading: argument checks, the from-memory core, surface-to-surface copies,
// loading a surface or volume from itself, and the file and resource forms.
#include "texture_test_support.h"

#include "platform/win32/resources.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/result.h"
#include "zolk/texture/surface_loading.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace zolk::test {
namespace {

using LoadingTest = DeviceFixture;

// Packs the position index y * 16 + x, multiplied by 0x010203, into RGB with opaque alpha; for
// example, Distinct(1, 1) = 17 * 0x010203 = 0xFF112233. For x below 16 and an index below 255 the
// product fits in 24 bits, so every texel of the images used here has its own colour.
DWORD Distinct(UINT x, UINT y) { return 0xFF000000u | (y * 16 + x) * 0x010203u; }

// Row-major with no padding, so the packed pitch is width * 4 bytes, as the from-memory calls
// pass: 16 for 4 wide and 32 for 8 wide.
std::vector<DWORD> Image(UINT width, UINT height)
{
    std::vector<DWORD> texels;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            texels.push_back(Distinct(x, y));
    return texels;
}

TEST_F(LoadingTest, FromMemoryChecksItsArguments)
{
    auto texture = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    const std::vector<DWORD> texels = Image(4, 4);
    const RECT rect{0, 0, 4, 4};
    // Pitch 16 is four 4-byte texels. With no source rectangle the call is refused, so the
    // from-memory form needs one.
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        nullptr, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // A null destination surface is refused.
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(nullptr, nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr, &rect,
                                        ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // Null source memory is refused.
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, nullptr, D3DFMT_A8R8G8B8, 16, nullptr, &rect,
                                        ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // The three rectangles have right before left, a negative left edge, and a right edge of x = 5
    // on a 4-wide surface; the third is passed as the destination rectangle.
    const RECT inverted{3, 0, 1, 4}, negative{-1, 0, 2, 2}, outside{0, 0, 5, 4};
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &inverted, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &negative, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, &outside, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &rect, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &rect, 0x77, 0),
              D3DERR_INVALIDCALL);  // the engine refuses the filter

    // A box of 4 x 4 x 1. The calls pass row pitch 16 and slice pitch 64, which fits one slice of
    // sixteen 4-byte texels.
    D3DBOX box{0, 0, 4, 4, 0, 1};
    auto volumes = VolumeTexture(4, 4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(volumes.Get(), 0);
    // As with surfaces, a missing source box is refused.
    EXPECT_EQ(ZolkLoadVolumeFromMemory(volume.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, 64, nullptr,
                                       nullptr, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadVolumeFromMemory(volume.Get(), nullptr, nullptr, nullptr, D3DFMT_A8R8G8B8, 16, 64, nullptr, &box,
                                       ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // A null destination volume is refused, and below it a null source surface.
    EXPECT_EQ(ZolkLoadVolumeFromVolume(nullptr, nullptr, nullptr, volume.Get(), nullptr, nullptr, ZOLK_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        ZolkLoadSurfaceFromSurface(surface.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, ZOLK_FILTER_NONE, 0),
        D3DERR_INVALIDCALL);
}

TEST_F(LoadingTest, FromMemoryReadsTheSourceRectangleIntoTheDestinationRectangle)
{
    auto texture = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    // The destination starts opaque black, so texels outside the destination rectangle can be told
    // apart.
    WriteTexels32(surface.Get(), std::vector<DWORD>(16, 0xFF000000u), 4);
    const std::vector<DWORD> source = Image(8, 8);
    // Both rectangles are 2 x 2, so point filtering copies texels one for one: destination (1, 2)
    // reads source (5, 6), and destination (2, 3) reads source (6, 7).
    const RECT from{5, 6, 7, 8}, to{1, 2, 3, 4};
    ASSERT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, &to, source.data(), D3DFMT_A8R8G8B8, 32, nullptr, &from,
                                        ZOLK_FILTER_POINT, 0),
              S_OK);
    const std::vector<DWORD> texels = ReadTexels32(surface.Get());
    // Index y * 4 + x, here for x = 1 and y = 2.
    EXPECT_EQ(texels[2 * 4 + 1], Distinct(5, 6));
    EXPECT_EQ(texels[3 * 4 + 2], Distinct(6, 7));
    // Texel (0, 0) lies outside `to` and keeps its black.
    EXPECT_EQ(texels[0], 0xFF000000u);
}

TEST_F(LoadingTest, DefaultFilterIsDitheredTriangle)
{
    // A 5 x 3 source with pitch 20 is resized into a 7 x 6 R5G6B5 surface, so it is both resampled
    // and reduced to 16 bits, the step where dithering changes the output.
    const std::vector<DWORD> source = Image(5, 3);
    const RECT rect{0, 0, 5, 3};
    std::vector<BYTE> results[2];
    const DWORD filters[2] = {ZOLK_DEFAULT, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER};
    for (int i = 0; i < 2; ++i) {
        auto texture = Texture(7, 6, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
        auto surface = Level(texture.Get(), 0);
        ASSERT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, source.data(), D3DFMT_A8R8G8B8, 20,
                                            nullptr, &rect, filters[i], 0),
                  S_OK);
        // Seven 2-byte texels give 14 bytes per row, over 6 rows.
        results[i] = ReadRows(surface.Get(), 14, 6);
    }
    // ZOLK_DEFAULT gives the same bytes as triangle with dither.
    EXPECT_EQ(results[0], results[1]);
    // Dithering shows: a plain triangle filter gives another picture.
    auto texture = Texture(7, 6, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    ASSERT_EQ(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, source.data(), D3DFMT_A8R8G8B8, 20, nullptr,
                                        &rect, ZOLK_FILTER_TRIANGLE, 0),
              S_OK);
    EXPECT_NE(ReadRows(surface.Get(), 14, 6), results[0]);
}

// DXT blocks in an order no encoder would choose, so that a copy that changed them would show.
std::vector<BYTE> OddBlocks()
{
    // Four 8-byte DXT1 blocks, 32 bytes in all, enough for an 8 x 8 surface of two rows of two 4 x
    // 4 blocks. Bytes 0 and 4 vary with i, so no two blocks are equal.
    std::vector<BYTE> blocks;
    for (BYTE i = 0; i < 4; ++i)
        for (const BYTE b :
             std::initializer_list<BYTE>{BYTE(0x12 + i), 0x34, 0x56, 0x78, BYTE(0x1B * i), 0xE4, 0x39, 0x93})
            blocks.push_back(b);
    return blocks;
}

TEST_F(LoadingTest, SurfaceFromSurfaceOffersEqualSizedCopiesToThePlatform)
{
    auto source = Texture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
    {
        SurfaceLock lock;
        BlitEndpoint endpoint;
        // Blocks 0 and 1 fill the first row of blocks, and blocks 2 and 3 go one rowPitch below.
        ASSERT_EQ(lock.Lock(endpoint, Level(source.Get(), 0).Get(), nullptr, nullptr, 0, 0), S_OK);
        const std::vector<BYTE> blocks = OddBlocks();
        std::memcpy(endpoint.pixels, blocks.data(), 16);
        std::memcpy(static_cast<BYTE*>(endpoint.pixels) + endpoint.rowPitch, blocks.data() + 16, 16);
    }
    // The blocks as stored, read as 16 bytes per block row over two block rows.
    const std::vector<BYTE> original = ReadRows(Level(source.Get(), 0).Get(), 16, 2);

    // Same size, no key, no palettes, not the box filter: copied as it is, into a level the
    // processor could only reach through a scratch copy.
    auto copy = Texture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT);
    ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(copy.Get(), 0).Get(), nullptr, nullptr, Level(source.Get(), 0).Get(),
                                         nullptr, nullptr, ZOLK_FILTER_TRIANGLE, 0),
              S_OK);
    // A byte comparison, so a decode and re-encode that chose different block data would fail.
    EXPECT_EQ(ReadRows(Level(copy.Get(), 0).Get(), 16, 2), original);
}

TEST_F(LoadingTest, SurfaceFromSurfaceConvertsAndResamplesWhenThePlatformCannotCopy)
{
    auto source = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    WriteTexels32(Level(source.Get(), 0).Get(), Image(4, 4), 4);
    // The destination is X8R8G8B8 in the default pool, a different format from the A8R8G8B8
    // source, so the texels must be converted rather than copied as bytes.
    auto destination = Texture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    // A 2 x 2 rectangle starting at (1, 1). With no destination rectangle, the whole 2 x 2
    // destination receives it at the same size.
    const RECT from{1, 1, 3, 3};
    ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(destination.Get(), 0).Get(), nullptr, nullptr,
                                         Level(source.Get(), 0).Get(), nullptr, &from, ZOLK_FILTER_POINT, 0),
              S_OK);
    const std::vector<DWORD> texels = ReadTexels32(Level(destination.Get(), 0).Get());
    ASSERT_EQ(texels.size(), 4u);
    // Only RGB is compared, since the X8 byte of the destination carries no alpha to check.
    EXPECT_EQ(texels[0] & 0xFFFFFF, Distinct(1, 1) & 0xFFFFFF);
    EXPECT_EQ(texels[3] & 0xFFFFFF, Distinct(2, 2) & 0xFFFFFF);
}

TEST_F(LoadingTest, ASurfaceLoadedFromItselfReadsItsOldContents)
{
    // Repeated for the managed and default pools, so the self-copy reads old contents in both.
    for (const D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
        auto texture = Texture(8, 4, 1, 0, D3DFMT_A8R8G8B8, pool);
        auto surface = Level(texture.Get(), 0);
        WriteTexels32(surface.Get(), Image(8, 4), 8);
        // Source x 0..5 and destination x 2..7 overlap. A copy working left to right in place
        // would read texels it had already written, so destination x 4 must still get the old x 2.
        const RECT from{0, 0, 6, 4}, to{2, 0, 8, 4};
        ASSERT_EQ(ZolkLoadSurfaceFromSurface(surface.Get(), nullptr, &to, surface.Get(), nullptr, &from,
                                             ZOLK_FILTER_POINT, 0),
                  S_OK);
        const std::vector<DWORD> texels = ReadTexels32(surface.Get());
        // Each destination texel (x, y) must equal the original (x - 2, y); columns 0 and 1 are
        // not checked.
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 2; x < 8; ++x)
                EXPECT_EQ(texels[y * 8 + x], Distinct(x - 2, y)) << x << "," << y;
    }
}

// Whole rows that follow each other move as one block; shifted down by a row onto themselves they
// must still read what was there before.
TEST_F(LoadingTest, WholeRowsLoadedOntoThemselvesReadTheirOldContents)
{
    auto texture = Texture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    WriteTexels32(surface.Get(), Image(8, 4), 8);
    // Rows 0 to 2 move to rows 1 to 3 across the full width.
    const RECT from{0, 0, 8, 3}, to{0, 1, 8, 4};
    ASSERT_EQ(
        ZolkLoadSurfaceFromSurface(surface.Get(), nullptr, &to, surface.Get(), nullptr, &from, ZOLK_FILTER_NONE, 0),
        S_OK);
    const std::vector<DWORD> texels = ReadTexels32(surface.Get());
    // Row 1 must hold the original row 0, and row 3 the original row 2.
    for (UINT y = 1; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(texels[y * 8 + x], Distinct(x, y - 1)) << x << "," << y;
}

TEST_F(LoadingTest, AVolumeLoadedFromItselfReadsItsOldContents)
{
    // A 4 x 2 x 2 volume with a single level.
    auto texture = VolumeTexture(4, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    const std::vector<DWORD> texels = Image(4, 4);  // two slices of 4 x 2
    const D3DBOX whole{0, 0, 4, 2, 0, 2};
    // Row pitch 16 and slice pitch 32 mean 4 texels per row and two rows per slice, so texel (x,
    // y, z) sits at index (z * 2 + y) * 4 + x.
    ASSERT_EQ(ZolkLoadVolumeFromMemory(volume.Get(), nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, 16, 32, nullptr,
                                       &whole, ZOLK_FILTER_NONE, 0),
              S_OK);
    // Moves x 0..2 to x 1..3 in both slices, overlapping as in the surface case.
    const D3DBOX from{0, 0, 3, 2, 0, 2}, to{1, 0, 4, 2, 0, 2};
    ASSERT_EQ(ZolkLoadVolumeFromVolume(volume.Get(), nullptr, &to, volume.Get(), nullptr, &from, ZOLK_FILTER_POINT, 0),
              S_OK);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(volume->LockBox(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // For example, z = 1, y = 0, x = 1 expects texels[8], the first texel of slice 1 before the
    // move.
    for (UINT z = 0; z < 2; ++z)
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 1; x < 4; ++x)
                EXPECT_EQ(reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) +
                                                         locked.SlicePitch * z + locked.RowPitch * y)[x],
                          texels[(z * 2 + y) * 4 + x - 1]);
    volume->UnlockBox();
}

// --- Files and resources ---------------------------------------------------------------------

class FileLoadingTest : public DeviceFixture {
protected:
    // Each test gets a fresh temporary directory holding a 6 x 4 32-bit TGA of Distinct, kept both
    // as bytes in `file` and on disk at `path`.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        char pattern[] = "/tmp/zolk-texture-XXXXXX";
        // mkdtemp replaces the X characters of `pattern` in place and returns null on failure, and
        // a failed assertion here ends SetUp.
        ASSERT_TRUE(mkdtemp(pattern));
        directory = pattern;
        file = Tga32(6, 4, Distinct);
        path = directory + "/picture.tga";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    // Deletes the directory and everything in it before the base fixture tears down.
    void TearDown() override
    {
        std::filesystem::remove_all(directory);
        DeviceFixture::TearDown();
    }
    // `directory` is the temporary directory, and `path` is the TGA inside it.
    std::string directory, path;
    // The encoded TGA bytes, used by the from-memory and resource forms.
    std::vector<BYTE> file;
};

// Checks a surface against the 6 x 4 picture. The size assertion returns before a shorter vector
// could be indexed.
void ExpectPicture(IDirect3DSurface8* surface)
{
    const std::vector<DWORD> texels = ReadTexels32(surface);
    ASSERT_EQ(texels.size(), 24u);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 6; ++x)
            EXPECT_EQ(texels[y * 6 + x], Distinct(x, y));
}

TEST_F(FileLoadingTest, FileInMemoryDecodesAndChecksTheSourceRectangleAfterwards)
{
    auto texture = Texture(6, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    ZolkImageInfo info{};
    // Loads the whole file into the whole surface, and `info` receives the decoded image's
    // description.
    ASSERT_EQ(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), UINT(file.size()), nullptr,
                                              ZOLK_FILTER_NONE, 0, &info),
              S_OK);
    ExpectPicture(surface.Get());
    EXPECT_EQ(info.width, 6u);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_TGA);

    ZolkImageInfo late{};
    const RECT wide{0, 0, 7, 4};
    // A 7-wide rectangle exceeds the 6-wide image and is refused, yet `late` is still filled,
    // because the file is decoded and described before the rectangle is checked.
    EXPECT_EQ(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), UINT(file.size()), &wide,
                                              ZOLK_FILTER_NONE, 0, &late),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(late.height, 4u);  // filled before the rectangle was refused
    // A size of zero is an argument error, and so is the null buffer below it.
    EXPECT_EQ(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, file.data(), 0, nullptr,
                                              ZOLK_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, nullptr, 10, nullptr, ZOLK_FILTER_NONE,
                                              0, nullptr),
              D3DERR_INVALIDCALL);
    const BYTE junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bytes that do not form an image are a data error rather than an invalid call.
    EXPECT_EQ(ZolkLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, junk, 8, nullptr, ZOLK_FILTER_NONE, 0,
                                              nullptr),
              ZOLKERR_INVALIDDATA);

    // A source rectangle picks part of the picture.
    const RECT part{2, 1, 4, 3};
    auto small = Texture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // The rectangle covers x 2..3 and y 1..2 and the surface is 2 x 2, so nothing is resized. The
    // texels come out row by row as (2,1), (3,1), (2,2) and (3,2).
    ASSERT_EQ(ZolkLoadSurfaceFromFileInMemory(Level(small.Get(), 0).Get(), nullptr, nullptr, file.data(),
                                              UINT(file.size()), &part, ZOLK_FILTER_NONE, 0, nullptr),
              S_OK);
    EXPECT_EQ(ReadTexels32(Level(small.Get(), 0).Get()),
              (std::vector<DWORD>{Distinct(2, 1), Distinct(3, 1), Distinct(2, 2), Distinct(3, 2)}));
}

TEST_F(FileLoadingTest, VolumesLoadTwoDimensionalFilesAsOneSlice)
{
    // A depth of 1 matches a two-dimensional file.
    auto texture = VolumeTexture(6, 4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    ASSERT_EQ(
        ZolkLoadVolumeFromFileA(volume.Get(), nullptr, nullptr, path.c_str(), nullptr, ZOLK_FILTER_NONE, 0, nullptr),
        S_OK);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(volume->LockBox(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Texel (5, 3), the last one of the picture, reached through RowPitch.
    EXPECT_EQ(reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + locked.RowPitch * 3)[5],
              Distinct(5, 3));
    volume->UnlockBox();
    const D3DBOX deep{0, 0, 6, 4, 0, 2};
    // A box two slices deep asks for more than a two-dimensional file holds, and is refused.
    EXPECT_EQ(ZolkLoadVolumeFromFileInMemory(volume.Get(), nullptr, nullptr, file.data(), UINT(file.size()), &deep,
                                             ZOLK_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(FileLoadingTest, FileAndResourceFormsMapTheirSource)
{
    auto texture = Texture(6, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    // Widens each char into one char16_t, which gives the same text only because the path is
    // ASCII.
    const std::u16string widePath(path.begin(), path.end());  // the path is ASCII
    // The 16-bit buffer is handed to the W forms as LPCWSTR.
    const auto* wide = reinterpret_cast<LPCWSTR>(widePath.c_str());

    ASSERT_EQ(
        ZolkLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, path.c_str(), nullptr, ZOLK_FILTER_NONE, 0, nullptr),
        S_OK);
    ExpectPicture(surface.Get());
    // Clearing to zero between loads makes each ExpectPicture prove that the latest load wrote the
    // picture.
    WriteTexels32(surface.Get(), std::vector<DWORD>(24, 0), 6);
    ASSERT_EQ(ZolkLoadSurfaceFromFileW(surface.Get(), nullptr, nullptr, wide, nullptr, ZOLK_FILTER_NONE, 0, nullptr),
              S_OK);
    ExpectPicture(surface.Get());
    // A null path is an invalid call, while a missing file is reported as a data error.
    EXPECT_EQ(ZolkLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, nullptr, nullptr, ZOLK_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, (directory + "/missing.tga").c_str(), nullptr,
                                       ZOLK_FILTER_NONE, 0, nullptr),
              ZOLKERR_INVALIDDATA);

    // Registers the TGA bytes as an RCDATA resource named "PICTURE" under a null module.
    ASSERT_TRUE(ZolkPlatformRegisterResource(nullptr, RT_RCDATA, "PICTURE", file.data(), DWORD(file.size())));
    WriteTexels32(surface.Get(), std::vector<DWORD>(24, 0), 6);
    // Looked up as "picture" in lower case, and the load still finds the resource registered as
    // "PICTURE".
    EXPECT_EQ(ZolkLoadSurfaceFromResourceA(surface.Get(), nullptr, nullptr, nullptr, "picture", nullptr,
                                           ZOLK_FILTER_NONE, 0, nullptr),
              S_OK);
    ExpectPicture(surface.Get());
    WriteTexels32(surface.Get(), std::vector<DWORD>(24, 0), 6);
    const std::u16string name = u"PICTURE";
    EXPECT_EQ(ZolkLoadSurfaceFromResourceW(surface.Get(), nullptr, nullptr, nullptr,
                                           reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, ZOLK_FILTER_NONE, 0,
                                           nullptr),
              S_OK);
    ExpectPicture(surface.Get());
    // An unregistered name gives the same data error as a missing file.
    EXPECT_EQ(ZolkLoadSurfaceFromResourceA(surface.Get(), nullptr, nullptr, nullptr, "ABSENT", nullptr,
                                           ZOLK_FILTER_NONE, 0, nullptr),
              ZOLKERR_INVALIDDATA);

    auto volumes = VolumeTexture(6, 4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(volumes.Get(), 0);
    // The volume forms load the same two-dimensional picture as one slice, by wide path and by
    // resource name in both A and W forms.
    EXPECT_EQ(ZolkLoadVolumeFromFileW(volume.Get(), nullptr, nullptr, wide, nullptr, ZOLK_FILTER_NONE, 0, nullptr),
              S_OK);
    EXPECT_EQ(ZolkLoadVolumeFromResourceA(volume.Get(), nullptr, nullptr, nullptr, "PICTURE", nullptr, ZOLK_FILTER_NONE,
                                          0, nullptr),
              S_OK);
    EXPECT_EQ(ZolkLoadVolumeFromResourceW(volume.Get(), nullptr, nullptr, nullptr,
                                          reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, ZOLK_FILTER_NONE, 0,
                                          nullptr),
              S_OK);
    // A null path is refused for volumes as for surfaces.
    EXPECT_EQ(ZolkLoadVolumeFromFileA(volume.Get(), nullptr, nullptr, nullptr, nullptr, ZOLK_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    // Removes the registration made above, so later tests do not find it.
    EXPECT_TRUE(ZolkPlatformUnregisterResource(nullptr, RT_RCDATA, "PICTURE"));
}

}  // namespace
}  // namespace zolk::test
