// The texture-from-file pipeline: format choice, palettes and colour keys, level counts and the
// texels of made levels, default-pool copies, cube and volume textures, and failure paths.
#include "texture_test_support.h"

#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/image_buffer.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_from_file.h"
#include "zolk/texture/texture_from_file_worker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/win32/resources.h"

namespace zolk::test {
namespace {

// Fixture for the texture-from-file tests; `device` and the profile switch `CreateFor` come from
// DeviceFixture, and the helpers below wrap the extended in-memory entry point and level
// descriptions.
class TextureFromFileTest : public DeviceFixture {
protected:
    // Calls the extended in-memory loader with the argument between the key and the palette always
    // null. The result is checked with EXPECT rather than ASSERT, so a mismatch does not stop the
    // test and the returned pointer may be null; callers that go on to use it guard with
    // ASSERT_TRUE. When `expected` is a failure code, callers simply discard the result.
    ComPtr<IDirect3DTexture8> Create(const std::vector<BYTE>& file, UINT width, UINT height, UINT levels, DWORD usage,
                                     D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR key,
                                     PALETTEENTRY* palette = nullptr, HRESULT expected = S_OK)
    {
        ComPtr<IDirect3DTexture8> texture;
        EXPECT_EQ(ZolkCreateTextureFromFileInMemoryEx(device.Get(), file.data(), UINT(file.size()), width, height,
                                                      levels, usage, format, pool, filter, mipFilter, key, nullptr,
                                                      palette, texture.ReleaseAndGetAddressOf()),
                  expected);
        return texture;
    }
    // The HRESULT of GetLevelDesc is ignored; because `desc` is zero-initialised, a failed call
    // yields an all-zero description rather than garbage.
    static D3DSURFACE_DESC Desc(IDirect3DTexture8* texture, UINT level = 0)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        return desc;
    }
};

// Uniform 2 x 2 blocks: a box halving of it is exact.
DWORD Blocky(UINT x, UINT y)
{
    // Every term depends only on x/2 and y/2 (since (x^y)/2 equals (x/2)^(y/2)), so each aligned 2
    // x 2 block is one colour. Example: Blocky(3, 5) has red 1*0x11, green 2*0x07 = 0x0E, and blue
    // ((3^5)/2 & 3)*0x40 = 3*0x40 = 0xC0, giving 0xFF110EC0. From x/2 = 16 on, the red product
    // passes a byte; the excess lands in the already-set alpha byte.
    return 0xFF000000u | ((x / 2) * 0x11) << 16 | ((y / 2) * 0x07) << 8 | ((x ^ y) / 2 & 3) * 0x40;
}

// The short form uses no explicit options, yet yields a managed A8R8G8B8 chain for a 32-bit file.
TEST_F(TextureFromFileTest, ShortFormMakesAFullManagedChainByBoxFiltering)
{
    const std::vector<BYTE> file = Tga32(64, 64, Blocky);
    ComPtr<IDirect3DTexture8> texture;
    ASSERT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()),
                                                texture.ReleaseAndGetAddressOf()),
              S_OK);
    // A 64 x 64 image gives 64, 32, 16, 8, 4, 2 and 1, which is seven levels.
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    const D3DSURFACE_DESC desc = Desc(texture.Get());
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);

    // Texels are row-major, so index i is x = i % 64 and y = i / 64.
    const std::vector<DWORD> level0 = ReadTexels32(Level(texture.Get(), 0).Get());
    for (UINT i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(level0[i], Blocky(i % 64, i / 64));
    // Level 1 is the exact box halving of the blocks; a triangle filter would blur their edges.
    const std::vector<DWORD> level1 = ReadTexels32(Level(texture.Get(), 1).Get());
    // Texel (x, y) of level 1 covers source block (2x, 2y)...(2x+1, 2y+1), which is uniform, so it
    // must equal Blocky(2x, 2y) exactly.
    for (UINT i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(level1[i], Blocky(i % 32 * 2, i / 32 * 2)) << i;
    // Deeper levels follow by chained box filtering, each from the level above.
    auto chained = Texture(32, 32, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    WriteTexels32(Level(chained.Get(), 0).Get(), level1, 32);
    // Each step reads the level just written, so the order matters: level 1 must exist before
    // level 2 is made from it.
    for (UINT level = 1; level < 6; ++level)
        ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(chained.Get(), level).Get(), nullptr, nullptr,
                                             Level(chained.Get(), level - 1).Get(), nullptr, nullptr, ZOLK_FILTER_BOX,
                                             0),
                  S_OK);
    // Level 7 of the loaded texture does not exist; the range 2..6 matches reference levels 1..5.
    for (UINT level = 2; level < 7; ++level)
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), level).Get()), ReadTexels32(Level(chained.Get(), level - 1).Get()))
            << "level " << level;
}

// The same 64 x 48 file goes through each device profile. Full keeps the size and gets seven
// levels (the longer side is 64). Legacy ends up 64 x 64. Minimal ends up with one 16-bit level.
TEST_F(TextureFromFileTest, EveryProfileTakesTheShortForm)
{
    const struct {
        DeviceProfile profile;
        UINT width, height, levels, bits;
    } cases[] = {
        {DeviceProfile::Full, 64, 48, 7, 32},
        {DeviceProfile::Legacy, 64, 64, 7, 32},
        {DeviceProfile::Minimal, 64, 64, 1, 16},
    };
    // A uniform colour makes every texel of every level equal, whatever filtering or resizing
    // happens.
    const std::vector<BYTE> file = Tga32(64, 48, [](UINT, UINT) { return 0xFF8040C0u; });
    for (const auto& c : cases) {
        SCOPED_TRACE(ProfileName(c.profile));
        // Recreates `device` for the profile before each case, so the texture is made on that
        // profile's device.
        CreateFor(c.profile);
        ComPtr<IDirect3DTexture8> texture;
        ASSERT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()),
                                                    texture.ReleaseAndGetAddressOf()),
                  S_OK);
        const D3DSURFACE_DESC desc = Desc(texture.Get());
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(texture->GetLevelCount(), c.levels);
        EXPECT_EQ(LookupFormatInfo(desc.Format).bitsPerPixel, c.bits);
        // Only 32-bit results can be compared against the 32-bit colour; the 16-bit Minimal texels
        // are not read.
        if (c.bits == 32) {
            // `.back()` is the last texel; for the deepest level of a full chain that is its only
            // texel.
            for (UINT level = 0; level < c.levels; ++level)
                EXPECT_EQ(ReadTexels32(Level(texture.Get(), level).Get()).back(), 0xFF8040C0u) << level;
        }
    }
}

TEST_F(TextureFromFileTest, ALinearMipFilterResamplesEveryLevelFromTheFile)
{
    // Each channel stays within a byte for x, y < 64 (x*4 reaches at most 252), so no channel
    // spills into its neighbour.
    const auto smooth = [](UINT x, UINT y) { return 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | ((x * y) & 0xFF); };
    const std::vector<BYTE> file = Tga32(64, 64, smooth);
    auto texture =
        Create(file, 0, 0, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_FILTER_LINEAR, 0);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    std::vector<DWORD> source;
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x)
            source.push_back(smooth(x, y));
    // The reference loads read the whole 64 x 64 source with a pitch of 256 bytes (64 texels of 4
    // bytes).
    const RECT whole{0, 0, 64, 64};
    // Each level is compared with a fresh resampling of the full source using triangle plus
    // dither. With the linear mip filter, every level must therefore match a direct resample of
    // the file, not a chain built from the level above.
    for (UINT level = 1; level < 7; ++level) {
        // Level sizes run 32, 16, 8, 4, 2, 1.
        const UINT size = 64 >> level;
        auto reference = Texture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        ASSERT_EQ(ZolkLoadSurfaceFromMemory(Level(reference.Get(), 0).Get(), nullptr, nullptr, source.data(),
                                            D3DFMT_A8R8G8B8, 256, nullptr, &whole,
                                            ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER, 0),
                  S_OK);
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), level).Get()), ReadTexels32(Level(reference.Get(), 0).Get()))
            << "level " << level;
    }
}

TEST_F(TextureFromFileTest, LevelCountOneLoadsOnlyTheFile)
{
    const std::vector<BYTE> file = Tga32(16, 8, Blocky);
    auto texture = Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    // On a 16-wide row, index 17 is x = 1, y = 1; Blocky(1, 1) is 0xFF000000, since x^y is 0.
    EXPECT_EQ(ReadTexels32(Level(texture.Get(), 0).Get()).at(17), Blocky(1, 1));
}

TEST_F(TextureFromFileTest, ChoosesFormatsFromTheFileTheKeyAndTheProfile)
{
    // The magenta texels at even x + y match the key below; the grey ones do not. In the 24-bit
    // case the high byte is zero, and the 32-bit branch adds opaque alpha.
    const auto gray = [](UINT x, UINT y) { return (x + y) % 2 ? 0x00404040u : 0x00FF00FFu; };
    const struct {
        const char* name;
        DeviceProfile profile;
        bool truecolor24;
        D3DCOLOR key;
        // Unkeyed 24-bit files get X8R8G8B8, or R5G6B5 on Minimal. A key forces A8R8G8B8 on each
        // profile tried, because keyed texels need alpha.
        D3DFORMAT expected;
    } cases[] = {
        {"24-bit file, full", DeviceProfile::Full, true, 0, D3DFMT_X8R8G8B8},
        {"24-bit file, legacy", DeviceProfile::Legacy, true, 0, D3DFMT_X8R8G8B8},
        {"24-bit file, minimal", DeviceProfile::Minimal, true, 0, D3DFMT_R5G6B5},
        {"24-bit file keyed", DeviceProfile::Full, true, 0xFFFF00FF, D3DFMT_A8R8G8B8},
        {"24-bit file keyed, legacy", DeviceProfile::Legacy, true, 0xFFFF00FF, D3DFMT_A8R8G8B8},
        {"32-bit file keyed", DeviceProfile::Full, false, 0xFFFF00FF, D3DFMT_A8R8G8B8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateFor(c.profile);
        const std::vector<BYTE> file =
            c.truecolor24 ? Tga24(8, 8, gray) : Tga32(8, 8, [&](UINT x, UINT y) { return 0xFF000000u | gray(x, y); });
        // ZOLK_FILTER_NONE on an unchanged 8 x 8 size keeps texels unfiltered, so keyed texels are
        // not blended with their neighbours.
        auto texture = Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_DEFAULT, c.key);
        ASSERT_TRUE(texture);
        EXPECT_EQ(Desc(texture.Get()).Format, c.expected);
        // Only keyed A8R8G8B8 results are read back; texel 0 is (0, 0), which is magenta, and
        // texel 1 is (1, 0), which is grey.
        if (c.expected == D3DFMT_A8R8G8B8 && c.key) {
            const std::vector<DWORD> texels = ReadTexels32(Level(texture.Get(), 0).Get());
            EXPECT_EQ(texels[0], 0u);  // keyed out: transparent black
            EXPECT_EQ(texels[1], 0xFF404040u);
        }
    }
}

TEST_F(TextureFromFileTest, ScratchPoolKeepsTwentyFourBitTexels)
{
    // The largest value, x = 3, gives 0x306090, which fits in 24 bits.
    const std::vector<BYTE> file = Tga24(4, 4, [](UINT x, UINT) { return x * 0x102030u; });
    auto texture = Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_SCRATCH, ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0);
    ASSERT_TRUE(texture);
    // In the scratch pool, the 24-bit format is kept instead of being widened as in the managed
    // cases above.
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_R8G8B8);
}

// A four-entry palette whose entry 1 is magenta, the colour the tests use as the key.
std::vector<DWORD> OpaqueColors() { return {0xFF102030, 0xFFFF00FF, 0xFF405060, 0xFFFFFFFF}; }
// Rows shift by two entries: row 0 runs 0,1,2,3,0,... and row 1 runs 2,3,0,1,...
BYTE Index(UINT x, UINT y) { return BYTE((x + 2 * y) % 4); }

TEST_F(TextureFromFileTest, PalettisedFilesWithoutPaletteOutBecomeTrueColour)
{
    const std::vector<BYTE> file = TgaPalettised(8, 4, OpaqueColors(), false, Index);
    auto plain = Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Desc(plain.Get()).Format, D3DFMT_X8R8G8B8);
    std::vector<DWORD> texels = ReadTexels32(Level(plain.Get(), 0).Get());
    // Only the colour bits are compared, because the X8 byte is not checked.
    EXPECT_EQ(texels[0] & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(texels[1] & 0xFFFFFF, 0xFF00FFu);

    // The key matches entry 1, which becomes transparent black; the texture then needs alpha.
    auto keyed = Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0xFFFF00FF);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(Desc(keyed.Get()).Format, D3DFMT_A8R8G8B8);
    texels = ReadTexels32(Level(keyed.Get(), 0).Get());
    // Texels 0, 1 and 2 on row 0 use palette entries 0, 1 and 2; only entry 1 matches the key.
    EXPECT_EQ(texels[0], 0xFF102030u);
    EXPECT_EQ(texels[1], 0u);
    EXPECT_EQ(texels[2], 0xFF405060u);

    // A palettised format asked for by the caller is replaced too.
    auto asked = Create(file, 0, 0, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0);
    ASSERT_TRUE(asked);
    EXPECT_EQ(Desc(asked.Get()).Format, D3DFMT_X8R8G8B8);
}

TEST_F(TextureFromFileTest, PaletteOutKeepsPalettisedTexturesAndReceivesTheWorkingPalette)
{
    const std::vector<BYTE> file = TgaPalettised(8, 4, OpaqueColors(), false, Index);
    // Zeroed first, so the checks show which entries the loader wrote.
    PALETTEENTRY palette[256] = {};
    auto texture =
        Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0xFFFF00FF, palette);
    ASSERT_TRUE(texture);
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_P8);
    EXPECT_EQ(palette[0].peRed, 0x10);
    // peFlags carries each entry's alpha here: 0xFF for opaque entries and 0 for the keyed one.
    EXPECT_EQ(palette[0].peFlags, 0xFF);
    EXPECT_EQ(palette[1].peRed, 0);  // keyed out
    EXPECT_EQ(palette[1].peFlags, 0);
    // P8 texels are one byte each, read as 4 rows of 8 bytes; the indices must come through
    // unchanged.
    const std::vector<BYTE> indices = ReadRows(Level(texture.Get(), 0).Get(), 8, 4);
    for (UINT i = 0; i < 32; ++i)
        EXPECT_EQ(indices[i], Index(i % 8, i / 8));

    // A file without a palette hands back opaque white.
    PALETTEENTRY white[256] = {};
    auto truecolor = Create(Tga32(4, 4, Blocky), 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_FILTER_NONE,
                            ZOLK_DEFAULT, 0, white);
    ASSERT_TRUE(truecolor);
    for (const PALETTEENTRY& entry : white)
        ASSERT_TRUE(entry.peRed == 0xFF && entry.peGreen == 0xFF && entry.peBlue == 0xFF && entry.peFlags == 0xFF);
}

TEST_F(TextureFromFileTest, SizesAreCorrectedAndTheFileResampled)
{
    // On the Legacy profile, a requested width of 100 becomes 128 and a default height takes the
    // file's 64.
    CreateFor(DeviceProfile::Legacy);
    const std::vector<BYTE> file = Tga32(64, 64, [](UINT, UINT) { return 0xFF336699u; });
    auto texture =
        Create(file, 100, ZOLK_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0);
    ASSERT_TRUE(texture);
    const D3DSURFACE_DESC desc = Desc(texture.Get());
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Height, 64u);
    // The file is one colour, so stretching 64 to 128 must leave every texel unchanged.
    for (const DWORD texel : ReadTexels32(Level(texture.Get(), 0).Get()))
        ASSERT_EQ(texel, 0xFF336699u);

    CreateFor(DeviceProfile::Minimal);  // square, no mip maps, 16-bit formats
    // A 40 x 20 file asking for default levels still gets a single 32 x 32 level on Minimal.
    auto small = Create(Tga32(40, 20, Blocky), 0, 0, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT,
                        ZOLK_DEFAULT, 0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetLevelCount(), 1u);
    EXPECT_EQ(Desc(small.Get()).Width, 32u);
    EXPECT_EQ(Desc(small.Get()).Height, 32u);
    EXPECT_EQ(LookupFormatInfo(Desc(small.Get()).Format).bitsPerPixel, 16u);
}

TEST_F(TextureFromFileTest, DefaultPoolTexturesAreFilledThroughASystemMemoryCopy)
{
    // Runs once with usage 0 and once with D3DUSAGE_DYNAMIC; the usage must be reported back
    // unchanged.
    for (const DWORD usage : {DWORD(0), D3DUSAGE_DYNAMIC}) {
        SCOPED_TRACE(usage ? "dynamic" : "static");
        const std::vector<BYTE> file = Tga32(16, 16, Blocky);
        auto texture =
            Create(file, 0, 0, ZOLK_DEFAULT, usage, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, 0);
        ASSERT_TRUE(texture);
        EXPECT_EQ(Desc(texture.Get()).Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(Desc(texture.Get()).Usage, usage);
        // Row 5, column 3 of the 16-wide level 0 is Blocky(3, 5).
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), 0).Get()).at(16 * 5 + 3), Blocky(3, 5));
        // Row 2, column 3 of the 8-wide level 1 covers source block (6, 4), which is uniform, so
        // the box result equals Blocky(6, 4).
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), 1).Get()).at(8 * 2 + 3), Blocky(6, 4));
        // A 16 x 16 chain reaches 1 x 1 at level 4, so a full chain was built.
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), 4).Get()).size(), 1u);
    }
}

// Hand-built chains stand for multi-level and cube files.
struct OwnedChain {
    // The first face's top level lives here; further faces and levels hang off it through nextFace
    // and nextLevel.
    ImageBuffer head;
    // Owns the pixel memory each buffer points into, one vector per described level.
    std::vector<std::vector<DWORD>> storage;
};

// Makes `buffer` describe a solid A8R8G8B8 block stored in a new vector of `chain`. Row pitch is
// width*4, slice pitch is set only when depth > 1, and the box covers the whole extent.
void Describe(OwnedChain& chain, ImageBuffer& buffer, UINT width, UINT height, UINT depth, DWORD color)
{
    // The size_t cast makes the whole product run in size_t rather than UINT.
    chain.storage.emplace_back(std::size_t(width) * height * depth, color);
    buffer.format = D3DFMT_A8R8G8B8;
    buffer.pixels = reinterpret_cast<BYTE*>(chain.storage.back().data());
    buffer.width = width;
    buffer.height = height;
    buffer.depth = depth;
    buffer.rowPitch = width * 4;
    buffer.slicePitch = depth > 1 ? width * height * 4 : 0;
    buffer.box = D3DBOX{0, 0, width, height, 0, depth};
}

// `faces` faces of `levels` levels each, every level of one colour.
void BuildChain(OwnedChain& chain, UINT faces, UINT levels, UINT size, UINT depth,
                const std::function<DWORD(UINT, UINT)>& color)
{
    // One storage entry is added per level of each face, so faces*levels entries in all.
    chain.storage.reserve(faces * levels);
    // Face 0 reuses chain.head; each later face is a new object linked from the previous face.
    ImageBuffer* face = &chain.head;
    for (UINT f = 0; f < faces; ++f) {
        if (f > 0)
            face = face->nextFace = NewObject<ImageBuffer>();
        ImageBuffer* level = face;
        for (UINT l = 0; l < levels; ++l) {
            if (l > 0)
                level = level->nextLevel = NewObject<ImageBuffer>();
            // Each level halves every dimension and stops at 1. For example, size 8 and depth 4
            // give 8x8x4, 4x4x2, 2x2x1 and 1x1x1.
            Describe(chain, *level, std::max(size >> l, 1u), std::max(size >> l, 1u), std::max(depth >> l, 1u),
                     color(f, l));
        }
    }
}

// Builds a request with the managed pool, unknown format, default levels and filters, zero usage
// and key, and the given resource type.
TextureRequest DefaultRequest(D3DRESOURCETYPE type)
{
    return TextureRequest{0, 0,   0, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT,
                          0, type};
}

// Red encodes the face (0x10 + 0x20*face, up to 0xB0 for face 5) and green the level (0x20*level),
// so every face and level has its own colour.
DWORD LevelColor(UINT face, UINT level) { return 0xFF000000u | (face * 0x20 + 0x10) << 16 | (level * 0x20) << 8; }

TEST_F(TextureFromFileTest, FileLevelsAreLoadedAndTheRestFilteredFromTheLastOne)
{
    OwnedChain chain;
    // Builds three uniform file levels of 64, 32 and 16.
    BuildChain(chain, 1, 3, 64, 1, LevelColor);
    ComPtr<IDirect3DBaseTexture8> texture;
    ASSERT_EQ(TextureFromImage(device.Get(), chain.head, DefaultRequest(D3DRTYPE_TEXTURE), nullptr, texture), S_OK);
    auto* plain = static_cast<IDirect3DTexture8*>(texture.Get());
    ASSERT_EQ(plain->GetLevelCount(), 7u);
    // Levels 0 to 2 come from the chain; levels 3 to 6 are filtered from level 2 and so keep its
    // colour, hence min(level, 2).
    for (UINT level = 0; level < 7; ++level)
        EXPECT_EQ(ReadTexels32(Level(plain, level).Get()).at(0), LevelColor(0, std::min(level, 2u))) << level;
}

TEST_F(TextureFromFileTest, CubeTexturesLoadSixFacesAndRefusePlainFiles)
{
    OwnedChain chain;
    // Six faces of two levels (8 and 4) grow to four levels (8, 4, 2, 1); levels 2 and 3 copy
    // level 1's colour.
    BuildChain(chain, 6, 2, 8, 1, LevelColor);
    ComPtr<IDirect3DBaseTexture8> texture;
    ASSERT_EQ(TextureFromImage(device.Get(), chain.head, DefaultRequest(D3DRTYPE_CUBETEXTURE), nullptr, texture), S_OK);
    auto* cube = static_cast<IDirect3DCubeTexture8*>(texture.Get());
    ASSERT_EQ(cube->GetLevelCount(), 4u);
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < 4; ++level) {
            ComPtr<IDirect3DSurface8> surface;
            // Faces are addressed by casting the loop index, so the order of D3DCUBEMAP_FACES
            // values decides which chain face is read.
            ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface.ReleaseAndGetAddressOf()), D3D_OK);
            EXPECT_EQ(ReadTexels32(surface.Get()).at(0), LevelColor(face, std::min(level, 1u)));
        }

    OwnedChain five;
    // Five faces are one short of a cube; the request must fail with E_FAIL.
    BuildChain(five, 5, 1, 8, 1, LevelColor);
    EXPECT_EQ(TextureFromImage(device.Get(), five.head, DefaultRequest(D3DRTYPE_CUBETEXTURE), nullptr, texture),
              E_FAIL);
    // A plain TGA has one face, so the cube loader fails with E_FAIL and leaves its output null.
    const std::vector<BYTE> file = Tga32(8, 8, Blocky);
    ComPtr<IDirect3DCubeTexture8> fromFile;
    EXPECT_EQ(ZolkCreateCubeTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()),
                                                    fromFile.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_FALSE(fromFile);
}

TEST_F(TextureFromFileTest, VolumeTexturesFromVolumesAndFromPlainFiles)
{
    OwnedChain chain;
    // Builds a single level of 8x8x4; the chain grows to four levels (8x8x4, 4x4x2, 2x2x1, 1x1x1),
    // each filtered from the one above.
    BuildChain(chain, 1, 1, 8, 4, LevelColor);
    ComPtr<IDirect3DBaseTexture8> texture;
    ASSERT_EQ(TextureFromImage(device.Get(), chain.head, DefaultRequest(D3DRTYPE_VOLUMETEXTURE), nullptr, texture),
              S_OK);
    auto* volumes = static_cast<IDirect3DVolumeTexture8*>(texture.Get());
    ASSERT_EQ(volumes->GetLevelCount(), 4u);
    D3DVOLUME_DESC desc{};
    volumes->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 4u);
    for (UINT level = 0; level < 4; ++level) {
        D3DLOCKED_BOX locked{};
        ASSERT_EQ(volumes->LockBox(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Only the first texel is read; every level stems from one uniform level, so each starts
        // with LevelColor(0, 0).
        EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), LevelColor(0, 0));
        volumes->UnlockBox(level);
    }

    const std::vector<BYTE> file = Tga32(8, 8, Blocky);
    ComPtr<IDirect3DVolumeTexture8> flat;
    ASSERT_EQ(ZolkCreateVolumeTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()),
                                                      flat.ReleaseAndGetAddressOf()),
              S_OK);
    // A flat 8 x 8 file becomes a depth-1 volume with the four levels 8, 4, 2 and 1.
    flat->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 1u);
    EXPECT_EQ(flat->GetLevelCount(), 4u);

    // On Minimal the volume loader returns D3DERR_NOTAVAILABLE.
    CreateFor(DeviceProfile::Minimal);
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()),
                                                      flat.ReleaseAndGetAddressOf()),
              D3DERR_NOTAVAILABLE);
}

TEST_F(TextureFromFileTest, RefusesBadArguments)
{
    const std::vector<BYTE> file = Tga32(4, 4, Blocky);
    ComPtr<IDirect3DTexture8> texture;
    // Null device, null data with a nonzero size, zero size and a null output each give
    // D3DERR_INVALIDCALL before any decoding.
    EXPECT_EQ(
        ZolkCreateTextureFromFileInMemory(nullptr, file.data(), UINT(file.size()), texture.ReleaseAndGetAddressOf()),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), nullptr, 10, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), file.data(), 0, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), file.data(), UINT(file.size()), nullptr),
              D3DERR_INVALIDCALL);
    // Four unrecognised bytes are a decoding failure, reported as ZOLKERR_INVALIDDATA rather than
    // an argument error.
    const BYTE junk[4] = {9, 9, 9, 9};
    EXPECT_EQ(ZolkCreateTextureFromFileInMemory(device.Get(), junk, 4, texture.ReleaseAndGetAddressOf()),
              ZOLKERR_INVALIDDATA);
    // Usage 0x10, pool 7 and filter 0x99 are each rejected as invalid calls; the null texture
    // returned by Create is discarded.
    Create(file, 0, 0, 1, 0x10, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr,
           D3DERR_INVALIDCALL);
    Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL(7), ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, D3DERR_INVALIDCALL);
    Create(file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0x99, ZOLK_DEFAULT, 0, nullptr, D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateTextureFromFileA(device.Get(), nullptr, texture.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
    // A missing file reports ZOLKERR_INVALIDDATA, the same code as undecodable bytes; so does a
    // missing resource.
    EXPECT_EQ(ZolkCreateTextureFromFileA(device.Get(), "/nonexistent/zolk.tga", texture.ReleaseAndGetAddressOf()),
              ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkCreateTextureFromResourceA(device.Get(), nullptr, "NO SUCH", texture.ReleaseAndGetAddressOf()),
              ZOLKERR_INVALIDDATA);
}

// Every allocation of the library fails in turn (the file is resampled and every level made from
// it, so the filters allocate too); each failure must leave no texture and no reference behind
// (LeakSanitizer checks the memory in the sanitizer build).
TEST_F(TextureFromFileTest, AllocationFailuresLeaveNothingBehind)
{
    const std::vector<BYTE> file = Tga32(32, 16, Blocky);
    // The device's reference count before the loop; each attempt must end back at it.
    const ULONG deviceReferences = RefCount(device.Get());
    bool succeeded = false;
    int failures = 0;
    // Countdown n arms an injected failure at each step; the loop stops at the first success or
    // after 200 tries.
    for (long countdown = 0; countdown < 200 && !succeeded; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        ComPtr<IDirect3DTexture8> texture;
        // A width of 40 is kept, with a triangle mip filter into a default-pool R5G6B5 texture, so
        // resampling, filtering and the extra copy all allocate.
        const HRESULT hr = ZolkCreateTextureFromFileInMemoryEx(
            device.Get(), file.data(), UINT(file.size()), 40, 0, ZOLK_DEFAULT, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
            ZOLK_DEFAULT, ZOLK_FILTER_TRIANGLE, 0, nullptr, nullptr, texture.ReleaseAndGetAddressOf());
        // Cleared at once, so the checks, the release and the reference count below run without
        // injected failures.
        SetAllocationFailureCountdown(-1);
        if (SUCCEEDED(hr)) {
            succeeded = true;
            // 40, 20, 10, 5, 2, 1 is six levels.
            EXPECT_EQ(texture->GetLevelCount(), 6u);
            EXPECT_EQ(Desc(texture.Get()).Width, 40u);
        } else {
            ++failures;
            // Every failed attempt must report E_OUTOFMEMORY and hand back no texture.
            EXPECT_EQ(hr, E_OUTOFMEMORY) << countdown;
            EXPECT_FALSE(texture) << countdown;
        }
        texture.Reset();
        EXPECT_EQ(RefCount(device.Get()), deviceReferences) << countdown;
    }
    EXPECT_TRUE(succeeded);
    // At least one failure shows the countdown reached the library's allocations before the run
    // succeeded.
    EXPECT_GT(failures, 0);
}

TEST_F(TextureFromFileTest, VolumeSnapshotReportsOutOfMemory)
{
    // A 4x4x2 single-level managed volume; its level 0 is both source and destination below.
    auto texture = VolumeTexture(4, 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    // Loading a volume onto itself with countdown 0 fails the first library allocation.
    SetAllocationFailureCountdown(0);
    const HRESULT hr =
        ZolkLoadVolumeFromVolume(volume.Get(), nullptr, nullptr, volume.Get(), nullptr, nullptr, ZOLK_FILTER_NONE, 0);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    D3DLOCKED_BOX locked{};
    // A successful lock shows the failed load left the volume unlocked.
    EXPECT_EQ(volume->LockBox(&locked, nullptr, 0), D3D_OK);  // nothing left locked
    volume->UnlockBox();
}

TEST_F(TextureFromFileTest, EveryKindAndSourceReachesTheWorker)
{
    const std::vector<BYTE> file = Tga32(8, 8, Blocky);
    // mkdtemp replaces the XXXXXX in place, so `pattern` becomes the directory name used for the
    // path and for removal.
    char pattern[] = "/tmp/zolk-texture-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string path = std::string(pattern) + "/p.tga";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // any loader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    // Widens byte by byte into UTF-16, which holds only for an ASCII path like this one.
    const std::u16string widePath(path.begin(), path.end());
    const auto* wide = reinterpret_cast<LPCWSTR>(widePath.c_str());
    // Registers the same bytes under the null module as an RT_BITMAP resource named TEXTURE, which
    // the resource forms find below.
    ASSERT_TRUE(ZolkPlatformRegisterResource(nullptr, RT_BITMAP, "TEXTURE", file.data(), DWORD(file.size())));
    const std::u16string wideName = u"TEXTURE";
    const auto* name = reinterpret_cast<LPCWSTR>(wideName.c_str());
    // Short names keep the long argument lists readable: D for default, M for the managed pool and
    // U for the unknown format.
    const UINT D = ZOLK_DEFAULT;
    const D3DPOOL M = D3DPOOL_MANAGED;
    const D3DFORMAT U = D3DFMT_UNKNOWN;

    ComPtr<IDirect3DTexture8> t;
    EXPECT_EQ(ZolkCreateTextureFromFileA(device.Get(), path.c_str(), t.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateTextureFromFileW(device.Get(), wide, t.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateTextureFromResourceA(device.Get(), nullptr, "TEXTURE", t.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateTextureFromResourceW(device.Get(), nullptr, name, t.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateTextureFromFileExA(device.Get(), path.c_str(), 4, 4, 1, 0, U, M, D, D, 0, nullptr, nullptr,
                                           t.ReleaseAndGetAddressOf()),
              S_OK);
    // The explicit 4 x 4 request shrinks the 8 x 8 file.
    EXPECT_EQ(Desc(t.Get()).Width, 4u);
    EXPECT_EQ(ZolkCreateTextureFromFileExW(device.Get(), wide, D, D, D, 0, U, M, D, D, 0, nullptr, nullptr,
                                           t.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ZolkCreateTextureFromResourceExA(device.Get(), nullptr, "TEXTURE", D, D, D, 0, U, M, D, D, 0, nullptr,
                                               nullptr, t.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ZolkCreateTextureFromResourceExW(device.Get(), nullptr, name, D, D, D, 0, U, M, D, D, 0, nullptr, nullptr,
                                               t.ReleaseAndGetAddressOf()),
              S_OK);

    // Cube forms reach the worker and meet the face check.
    ComPtr<IDirect3DCubeTexture8> c;
    // Every cube form gets the same one-face TGA, so each must reach the face check and fail with
    // E_FAIL.
    EXPECT_EQ(ZolkCreateCubeTextureFromFileA(device.Get(), path.c_str(), c.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromFileW(device.Get(), wide, c.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromResourceA(device.Get(), nullptr, "TEXTURE", c.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromResourceW(device.Get(), nullptr, name, c.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromFileInMemoryEx(device.Get(), file.data(), UINT(file.size()), D, D, 0, U, M, D, D,
                                                      0, nullptr, nullptr, c.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromFileExA(device.Get(), path.c_str(), D, D, 0, U, M, D, D, 0, nullptr, nullptr,
                                               c.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromFileExW(device.Get(), wide, D, D, 0, U, M, D, D, 0, nullptr, nullptr,
                                               c.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromResourceExA(device.Get(), nullptr, "TEXTURE", D, D, 0, U, M, D, D, 0, nullptr,
                                                   nullptr, c.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(ZolkCreateCubeTextureFromResourceExW(device.Get(), nullptr, name, D, D, 0, U, M, D, D, 0, nullptr,
                                                   nullptr, c.ReleaseAndGetAddressOf()),
              E_FAIL);

    ComPtr<IDirect3DVolumeTexture8> v;
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileA(device.Get(), path.c_str(), v.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileW(device.Get(), wide, v.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromResourceA(device.Get(), nullptr, "TEXTURE", v.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromResourceW(device.Get(), nullptr, name, v.ReleaseAndGetAddressOf()), S_OK);
    // The in-memory volume form with an explicit depth of 2 makes a 4x4x2 volume from the flat
    // file.
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileInMemoryEx(device.Get(), file.data(), UINT(file.size()), 4, 4, 2, 1, 0, U,
                                                        M, D, D, 0, nullptr, nullptr, v.ReleaseAndGetAddressOf()),
              S_OK);
    D3DVOLUME_DESC desc{};
    v->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 2u);
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileExA(device.Get(), path.c_str(), D, D, D, D, 0, U, M, D, D, 0, nullptr,
                                                 nullptr, v.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileExW(device.Get(), wide, D, D, D, D, 0, U, M, D, D, 0, nullptr, nullptr,
                                                 v.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromResourceExA(device.Get(), nullptr, "TEXTURE", D, D, D, D, 0, U, M, D, D, 0,
                                                     nullptr, nullptr, v.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ZolkCreateVolumeTextureFromResourceExW(device.Get(), nullptr, name, D, D, D, D, 0, U, M, D, D, 0, nullptr,
                                                     nullptr, v.ReleaseAndGetAddressOf()),
              S_OK);
    // Unregisters the resource and deletes the temporary directory with its file, so later tests
    // start without them.
    EXPECT_TRUE(ZolkPlatformUnregisterResource(nullptr, RT_BITMAP, "TEXTURE"));
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace zolk::test
