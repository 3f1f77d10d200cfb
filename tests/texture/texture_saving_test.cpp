// Saving surfaces, volumes and textures on the software device of each profile: the files hold
// exactly the texels of every face and level, load back through the texture pipelines unchanged,
// and failures leave no file.
#include "texture_test_support.h"

#include "../image/temp_dir.h"
#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"
#include "zolk/texture/texture_from_file.h"
#include "zolk/texture/texture_saving.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zolk::test {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened leaves the stream failed and
// yields an empty vector, which the size and decode checks then reject.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Storage units of the formats below, independently of the library's tables.
struct Unit {
    UINT width, height, bytes;
};

// Returns the width and height in texels of one storage unit and its byte size: a 4×4 block for
// DXT1 to DXT5, a single texel otherwise. Any format not listed falls to the two-byte default,
// which is what the 16-bit cases in the tables rely on.
Unit UnitOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_DXT1:
        return {4, 4, 8};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {4, 4, 16};
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return {1, 1, 4};
    case D3DFMT_P8:
    case D3DFMT_L8:
        return {1, 1, 1};
    default:  // the 16-bit formats
        return {1, 1, 2};
    }
}

// The stored bytes of one level (slices one after the other, rows of units unpadded).
using LevelBytes = std::vector<BYTE>;

// Fills deterministic bytes as seed*41 + i*7 + (i >> 5), truncated to a byte. The i >> 5 term
// stops the pattern repeating every 256 bytes, and the seed makes each face and level differ. For
// example, seed 3 and i = 40 give 123 + 280 + 1 = 404, stored as 148.
LevelBytes Pattern(std::size_t bytes, UINT seed)
{
    LevelBytes level(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        level[i] = BYTE(seed * 41 + i * 7 + (i >> 5));
    return level;
}

// Writes or reads the stored rows of a locked rectangle or box.
void CopyRows(BYTE* locked, INT pitch, INT slicePitch, LevelBytes& level, UINT rowBytes, UINT rows, UINT slices,
              bool write)
{
    // The locked memory may have a pitch wider than rowBytes, while `level` is packed: slice z,
    // row y starts at (z*rows + y)*rowBytes. Surfaces pass slices = 1 and slicePitch = 0, so only
    // the first term moves. `write` chooses the copy direction, so one loop serves both filling
    // and reading back.
    for (UINT z = 0; z < slices; ++z)
        for (UINT y = 0; y < rows; ++y) {
            BYTE* row = locked + std::ptrdiff_t(slicePitch) * z + std::ptrdiff_t(pitch) * y;
            BYTE* mine = level.data() + (std::size_t(z) * rows + y) * rowBytes;
            write ? std::memcpy(row, mine, rowBytes) : std::memcpy(mine, row, rowBytes);
        }
}

struct Shape {
    UINT rowBytes, rows;
};

// Rounds the texel size up to whole units. A DXT1 level of 3×2 becomes one block of 8 bytes in one
// row, and a 13-texel-wide A8R8G8B8 row becomes 52 bytes.
Shape ShapeOf(D3DFORMAT format, UINT width, UINT height)
{
    const Unit u = UnitOf(format);
    return {(width + u.width - 1) / u.width * u.bytes, (height + u.height - 1) / u.height};
}

// Surfaces (of textures or cube faces) and volumes alike.
LevelBytes Access(IDirect3DSurface8* surface, LevelBytes level, bool write)
{
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const Shape s = ShapeOf(desc.Format, desc.Width, desc.Height);
    level.resize(std::size_t(s.rowBytes) * s.rows);
    D3DLOCKED_RECT locked{};
    // Read-only locks are used for reads so that reading does not count as a write to the
    // resource.
    EXPECT_EQ(surface->LockRect(&locked, nullptr, write ? 0 : D3DLOCK_READONLY), D3D_OK);
    CopyRows(static_cast<BYTE*>(locked.pBits), locked.Pitch, 0, level, s.rowBytes, s.rows, 1, write);
    surface->UnlockRect();
    return level;
}

// Same as the surface version, but sized for every depth slice and copied with the box's row and
// slice pitches.
LevelBytes Access(IDirect3DVolume8* volume, LevelBytes level, bool write)
{
    D3DVOLUME_DESC desc{};
    volume->GetDesc(&desc);
    const Shape s = ShapeOf(desc.Format, desc.Width, desc.Height);
    level.resize(std::size_t(s.rowBytes) * s.rows * desc.Depth);
    D3DLOCKED_BOX locked{};
    EXPECT_EQ(volume->LockBox(&locked, nullptr, write ? 0 : D3DLOCK_READONLY), D3D_OK);
    CopyRows(static_cast<BYTE*>(locked.pBits), locked.RowPitch, locked.SlicePitch, level, s.rowBytes, s.rows,
             desc.Depth, write);
    volume->UnlockBox();
    return level;
}

enum class Kind { Plain, Cube, Volume };

// One round-trip case. Cubes use `width` as the edge length and ignore `height`. Only volumes read
// `depth`. `levels` is passed as given to both creation and loading.
struct RoundTrip {
    const char* name;
    Kind kind;
    D3DFORMAT format;
    UINT width, height, depth, levels;
    bool powerOfTwo;  // runs on the legacy and minimal devices too, where they hold the format
};

// Each size marked false has a side that is not a power of two (13×7, 12×8, 12×4). The tests skip
// those cases on any profile but the full one.
const RoundTrip kRoundTrips[] = {
    {"A8R8G8B8Mips", Kind::Plain, D3DFMT_A8R8G8B8, 16, 8, 1, 5, true},
    {"X8R8G8B8OddMips", Kind::Plain, D3DFMT_X8R8G8B8, 13, 7, 1, 4, false},
    {"R5G6B5", Kind::Plain, D3DFMT_R5G6B5, 8, 8, 1, 1, true},
    {"A1R5G5B5Mips", Kind::Plain, D3DFMT_A1R5G5B5, 8, 8, 1, 4, true},
    {"A4R4G4B4Mips", Kind::Plain, D3DFMT_A4R4G4B4, 16, 4, 1, 3, true},
    {"X1R5G5B5", Kind::Plain, D3DFMT_X1R5G5B5, 4, 4, 1, 1, true},
    {"L8Mips", Kind::Plain, D3DFMT_L8, 8, 8, 1, 4, true},
    {"P8", Kind::Plain, D3DFMT_P8, 8, 8, 1, 2, true},
    {"Dxt1Mips", Kind::Plain, D3DFMT_DXT1, 16, 16, 1, 5, true},
    {"Dxt1OddMips", Kind::Plain, D3DFMT_DXT1, 12, 8, 1, 4, false},
    {"Dxt2", Kind::Plain, D3DFMT_DXT2, 8, 8, 1, 2, true},
    {"Dxt3Mips", Kind::Plain, D3DFMT_DXT3, 8, 8, 1, 4, true},
    {"Dxt4", Kind::Plain, D3DFMT_DXT4, 8, 4, 1, 1, true},
    {"Dxt5OddMips", Kind::Plain, D3DFMT_DXT5, 12, 4, 1, 3, false},
    {"CubeA8R8G8B8Mips", Kind::Cube, D3DFMT_A8R8G8B8, 8, 8, 1, 4, true},
    {"CubeDxt5Mips", Kind::Cube, D3DFMT_DXT5, 8, 8, 1, 3, true},
    {"CubeR5G6B5", Kind::Cube, D3DFMT_R5G6B5, 4, 4, 1, 1, true},
    {"VolumeA8R8G8B8Mips", Kind::Volume, D3DFMT_A8R8G8B8, 8, 4, 4, 3, true},
    {"VolumeR5G6B5", Kind::Volume, D3DFMT_R5G6B5, 4, 4, 2, 1, true},
};

struct Param {
    DeviceProfile profile;
    RoundTrip trip;
};

// Joins the profile name and the case name with an underscore, so each instantiated test gets a
// unique name made of letters, digits and underscores.
std::string ParamName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(ProfileName(info.param.profile)) + "_" + info.param.trip.name;
}

// Builds the cross product of three profiles and every round-trip case: 3 × 19 = 57 parameters.
std::vector<Param> AllParams()
{
    std::vector<Param> params;
    for (const DeviceProfile profile : {DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal})
        for (const RoundTrip& trip : kRoundTrips)
            params.push_back({profile, trip});
    return params;
}

// The array is static, so the returned pointer stays valid after the call. It is refilled with the
// same values on every call. Entry 100, for example, is red 100, green 44 (300 truncated to a
// byte), blue 155 and flags 255.
PALETTEENTRY* TestPalette()
{
    static PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {BYTE(i), BYTE(i * 3), BYTE(255 - i), 255};
    return palette;
}

class TextureSaving : public DeviceFixture, public ::testing::WithParamInterface<Param> {
protected:
    // Each parameterised test builds a fresh device of its own profile before the test body runs.
    void SetUp() override { CreateFor(GetParam().profile); }

    // The texture of the case in `pool`, or null where the device does not hold it.
    ComPtr<IDirect3DBaseTexture8> Make(const RoundTrip& t, D3DPOOL pool)
    {
        ComPtr<IDirect3DBaseTexture8> texture;
        HRESULT hr = E_FAIL;
        if (t.kind == Kind::Plain) {
            ComPtr<IDirect3DTexture8> plain;
            hr = device->CreateTexture(t.width, t.height, t.levels, 0, t.format, pool, plain.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(plain.Detach());
        } else if (t.kind == Kind::Cube) {
            ComPtr<IDirect3DCubeTexture8> cube;
            hr = device->CreateCubeTexture(t.width, t.levels, 0, t.format, pool, cube.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(cube.Detach());
        } else {
            ComPtr<IDirect3DVolumeTexture8> volume;
            hr = device->CreateVolumeTexture(t.width, t.height, t.depth, t.levels, 0, t.format, pool,
                                             volume.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(volume.Detach());
        }
        return SUCCEEDED(hr) ? texture : nullptr;
    }

    // Every face's levels, written (from `levels`, or a fresh pattern) or read.
    static std::vector<LevelBytes> Levels(IDirect3DBaseTexture8* texture, Kind kind, bool write,
                                          std::vector<LevelBytes> levels = {})
    {
        // Levels are indexed face-major, as f*count + l. This matches the order in which
        // FileLevels walks a decoded file (each face, then its levels), so the two vectors compare
        // element by element. The level count is taken from the texture itself, not from the case.
        const UINT faces = kind == Kind::Cube ? 6 : 1, count = texture->GetLevelCount();
        levels.resize(std::size_t(faces) * count);
        for (UINT f = 0; f < faces; ++f)
            for (UINT l = 0; l < count; ++l) {
                LevelBytes& level = levels[f * count + l];
                // 64 KiB is more than any level in the tables needs (the largest is 512 bytes),
                // and Access trims it to size. The seed f*16 + l keeps every face and level
                // distinct while there are fewer than 16 levels.
                if (write && level.empty())
                    level = Pattern(1 << 16, f * 16 + l);
                // The static casts rely on `kind` matching the texture's real type, which holds
                // because Make and Load choose the type from the same field.
                if (kind == Kind::Volume) {
                    ComPtr<IDirect3DVolume8> volume;
                    EXPECT_EQ(static_cast<IDirect3DVolumeTexture8*>(texture)->GetVolumeLevel(
                                  l, volume.ReleaseAndGetAddressOf()),
                              D3D_OK);
                    // Assigning the result back matters. On writes, it replaces the 64 KiB pattern
                    // with the exact stored bytes, so the returned vector can be compared directly
                    // with the file.
                    level = Access(volume.Get(), level, write);
                } else {
                    ComPtr<IDirect3DSurface8> surface;
                    const HRESULT hr = kind == Kind::Cube
                        ? static_cast<IDirect3DCubeTexture8*>(texture)->GetCubeMapSurface(
                              D3DCUBEMAP_FACES(f), l, surface.ReleaseAndGetAddressOf())
                        : static_cast<IDirect3DTexture8*>(texture)->GetSurfaceLevel(l,
                                                                                    surface.ReleaseAndGetAddressOf());
                    EXPECT_EQ(hr, D3D_OK);
                    level = Access(surface.Get(), level, write);
                }
            }
        return levels;
    }

    // The levels of a DDS file in face order, as the reader finds them.
    static std::vector<LevelBytes> FileLevels(const std::vector<BYTE>& file, ZolkImageInfo& info)
    {
        ImageBuffer image;
        // Each decoded level is taken as slicePitch*depth bytes from its start. Comparing these
        // with the packed bytes from Levels therefore also checks that the reader stores rows
        // without padding.
        EXPECT_EQ(image.Decode(file.data(), UINT(file.size()), &info, true), S_OK);
        std::vector<LevelBytes> levels;
        for (const ImageBuffer* face = &image; face; face = face->nextFace)
            for (const ImageBuffer* level = face; level; level = level->nextLevel)
                levels.emplace_back(level->pixels, level->pixels + std::size_t(level->slicePitch) * level->depth);
        return levels;
    }

    // The file loaded back into a new managed texture of the same format and level count.
    ComPtr<IDirect3DBaseTexture8> Load(const RoundTrip& t, const std::vector<BYTE>& file)
    {
        const UINT size = UINT(file.size());
        const DWORD none = ZOLK_FILTER_NONE;
        HRESULT hr = E_FAIL;
        ComPtr<IDirect3DBaseTexture8> texture;
        if (t.kind == Kind::Plain) {
            ComPtr<IDirect3DTexture8> plain;
            hr = ZolkCreateTextureFromFileInMemoryEx(device.Get(), file.data(), size, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                     t.levels, 0, t.format, D3DPOOL_MANAGED, none, none, 0, nullptr,
                                                     nullptr, plain.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(plain.Detach());
        } else if (t.kind == Kind::Cube) {
            ComPtr<IDirect3DCubeTexture8> cube;
            hr = ZolkCreateCubeTextureFromFileInMemoryEx(device.Get(), file.data(), size, ZOLK_DEFAULT, t.levels, 0,
                                                         t.format, D3DPOOL_MANAGED, none, none, 0, nullptr, nullptr,
                                                         cube.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(cube.Detach());
        } else {
            ComPtr<IDirect3DVolumeTexture8> volume;
            hr = ZolkCreateVolumeTextureFromFileInMemoryEx(device.Get(), file.data(), size, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                           ZOLK_DEFAULT, t.levels, 0, t.format, D3DPOOL_MANAGED, none,
                                                           none, 0, nullptr, nullptr, volume.ReleaseAndGetAddressOf());
            texture = ComPtr<IDirect3DBaseTexture8>::Adopt(volume.Detach());
        }
        // A failure here is only reported. The caller's ASSERT_TRUE on the returned pointer is
        // what stops the test.
        EXPECT_EQ(hr, S_OK);
        return texture;
    }

    // A temporary directory per fixture instance, so each test writes into its own place.
    TempDir m_dir;
};

TEST_P(TextureSaving, DdsHoldsEveryLevelAndLoadsBackUnchanged)
{
    const RoundTrip& t = GetParam().trip;
    // Odd-sized cases are expected only on the full profile; elsewhere they are skipped before any
    // texture is made.
    if (!t.powerOfTwo && GetParam().profile != DeviceProfile::Full)
        GTEST_SKIP() << "sizes only the full device holds";
    const ComPtr<IDirect3DBaseTexture8> texture = Make(t, D3DPOOL_MANAGED);
    if (!texture) {
        // Every profile holds at least a plain 16-bit texture.
        ASSERT_FALSE(t.kind == Kind::Plain && t.format == D3DFMT_R5G6B5);
        GTEST_SKIP() << "the device does not hold this texture";
    }
    const std::vector<LevelBytes> written = Levels(texture.Get(), t.kind, true);
    // Only palettised textures get a palette; all other formats are saved with a null palette.
    const PALETTEENTRY* palette = t.format == D3DFMT_P8 ? TestPalette() : nullptr;
    const std::string path = m_dir.Path() + "/saved.dds";
    ASSERT_EQ(ZolkSaveTextureToFileA(path.c_str(), ZOLK_IMAGE_FILE_DDS, texture.Get(), palette), S_OK);

    const std::vector<BYTE> file = ReadAll(path);
    ZolkImageInfo info{};
    const std::vector<LevelBytes> saved = FileLevels(file, info);
    EXPECT_EQ(info.format, t.format);
    EXPECT_EQ(info.width, t.width);
    EXPECT_EQ(info.height, t.height);
    // Only volume textures report a depth above one; plain and cube textures must report 1.
    EXPECT_EQ(info.depth, t.kind == Kind::Volume ? t.depth : 1u);
    EXPECT_EQ(info.mipLevels, texture->GetLevelCount());
    // A volume case whose depth is 1 would be expected back as a plain texture; every volume case
    // in the table has a depth above one.
    EXPECT_EQ(info.resourceType,
              t.kind == Kind::Cube                        ? D3DRTYPE_CUBETEXTURE
                  : t.kind == Kind::Volume && t.depth > 1 ? D3DRTYPE_VOLUMETEXTURE
                                                          : D3DRTYPE_TEXTURE);
    // The count check covers faces × levels, so a cube file missing a face fails here before any
    // bytes are compared.
    ASSERT_EQ(saved.size(), written.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i], written[i]) << "level " << i;

    const ComPtr<IDirect3DBaseTexture8> loaded = Load(t, file);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetLevelCount(), texture->GetLevelCount());
    // FIXME: the pipeline re-encodes block-compressed and palettised texels on the way in (it
    // does not copy them as bytes), so only the other formats can be compared byte for byte.
    const bool copiedAsBytes = !(t.format == D3DFMT_P8 || UnitOf(t.format).height == 4);
    if (!copiedAsBytes)
        return;
    const std::vector<LevelBytes> back = Levels(loaded.Get(), t.kind, false);
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], written[i]) << "level " << i;
}

TEST_P(TextureSaving, DefaultPoolTexturesAreReadThroughAScratchCopy)
{
    const RoundTrip& t = GetParam().trip;
    // Volumes are skipped in every profile here; odd sizes are skipped outside the full profile,
    // as in the first test.
    if (t.kind == Kind::Volume || (!t.powerOfTwo && GetParam().profile != DeviceProfile::Full))
        GTEST_SKIP() << "volumes in the default pool cannot be read at all";
    // Both textures must exist: the system-memory one is filled by locking it, and UpdateTexture
    // then copies its levels into the default-pool one, which cannot be filled directly.
    const ComPtr<IDirect3DBaseTexture8> staging = Make(t, D3DPOOL_SYSTEMMEM);
    const ComPtr<IDirect3DBaseTexture8> texture = Make(t, D3DPOOL_DEFAULT);
    if (!staging || !texture)
        GTEST_SKIP() << "the device does not hold this texture";
    const std::vector<LevelBytes> written = Levels(staging.Get(), t.kind, true);
    ASSERT_EQ(device->UpdateTexture(staging.Get(), texture.Get()), D3D_OK);
    const std::string path = m_dir.Path() + "/default.dds";
    ASSERT_EQ(ZolkSaveTextureToFileA(path.c_str(), ZOLK_IMAGE_FILE_DDS, texture.Get(),
                                     t.format == D3DFMT_P8 ? TestPalette() : nullptr),
              S_OK);
    ZolkImageInfo info{};
    // Vector equality also compares the number of faces and levels, so a missing or extra level in
    // the saved file fails here.
    EXPECT_EQ(FileLevels(ReadAll(path), info), written);
}

// Runs both parameterised tests for all 57 profile and case pairs.
INSTANTIATE_TEST_SUITE_P(EveryProfile, TextureSaving, ::testing::ValuesIn(AllParams()), ParamName);

// --- Surfaces and volumes, rectangles and boxes, and refusals ------------------------------

class SurfaceSaving : public DeviceFixture {
protected:
    TempDir m_dir;
};

TEST_F(SurfaceSaving, ARectangleBecomesTheWholeFile)
{
    // Every texel is distinct and has alpha forced to 0xFF, so any misplaced texel shows up as a
    // wrong value.
    auto texture = Texture(8, 6, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    std::vector<DWORD> texels(8 * 6);
    for (UINT i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | i * 0x030507u;
    WriteTexels32(surface.Get(), texels, 8);
    // RECT's right and bottom are exclusive, so {2, 1, 7, 4} covers 5 × 3 texels starting at
    // column 2 of row 1.
    const RECT rect{2, 1, 7, 4};
    const std::string path = m_dir.Path() + "/rect.dds";
    ASSERT_EQ(ZolkSaveSurfaceToFileA(path.c_str(), ZOLK_IMAGE_FILE_DDS, surface.Get(), nullptr, &rect), S_OK);
    const std::vector<BYTE> file = ReadAll(path);
    ZolkImageInfo info{};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    // The file is the 4-byte DDS magic plus the 124-byte header, followed by the cropped texels
    // with no padding: 128 + 5*3*4 = 188 bytes.
    ASSERT_EQ(file.size(), 128u + 5 * 3 * 4);
    for (UINT y = 0; y < 3; ++y)
        for (UINT x = 0; x < 5; ++x) {
            DWORD texel = 0;
            std::memcpy(&texel, file.data() + 128 + (y * 5 + x) * 4, 4);
            // File texel (x, y) must be source texel (2 + x, 1 + y) in a source row of 8. For
            // example, file (0, 0) is texels[10].
            EXPECT_EQ(texel, texels[(1 + y) * 8 + 2 + x]);
        }
}

TEST_F(SurfaceSaving, AVolumeBox)
{
    auto texture = VolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    // A 4×4×4 A8R8G8B8 volume holds exactly 256 bytes, so the pattern fills it with nothing cut
    // away.
    const LevelBytes written = Access(volume.Get(), Pattern(256, 3), true);
    // D3DBOX is ordered left, top, right, bottom, front, back, with exclusive ends, so this box is
    // 2×2×2: columns 1 and 2, rows 0 and 1, slices 1 and 2.
    const D3DBOX box{1, 0, 3, 2, 1, 3};
    const std::u16string wide = std::u16string(m_dir.Path().begin(), m_dir.Path().end()) + u"/box.dds";
    ASSERT_EQ(ZolkSaveVolumeToFileW(wide.c_str(), ZOLK_IMAGE_FILE_DDS, volume.Get(), nullptr, &box), S_OK);
    const std::vector<BYTE> file = ReadAll(m_dir.Path() + "/box.dds");
    ASSERT_EQ(file.size(), 128u + 2 * 2 * 2 * 4);
    for (UINT z = 0; z < 2; ++z)
        for (UINT y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(file.data() + 128 + (z * 2 + y) * 8, written.data() + (1 + z) * 64 + y * 16 + 4, 8),
                      0);
    ZolkImageInfo info{};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK);
    EXPECT_EQ(info.depth, 2u);
    EXPECT_EQ(info.resourceType, D3DRTYPE_VOLUMETEXTURE);
}

TEST_F(SurfaceSaving, RefusalsLeaveNoFile)
{
    auto texture = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    auto volumes = VolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(volumes.Get(), 0);
    const std::string path = m_dir.Path() + "/x.dds";
    const char* name = path.c_str();
    const std::u16string wide = u"x.dds";
    // Null file names and null resources are rejected for both the narrow and wide entry points
    // with D3DERR_INVALIDCALL.
    EXPECT_EQ(ZolkSaveSurfaceToFileA(nullptr, ZOLK_IMAGE_FILE_DDS, surface.Get(), nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveSurfaceToFileW(nullptr, ZOLK_IMAGE_FILE_DDS, surface.Get(), nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveSurfaceToFileA(name, ZOLK_IMAGE_FILE_DDS, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveVolumeToFileA(name, ZOLK_IMAGE_FILE_DDS, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveVolumeToFileW(nullptr, ZOLK_IMAGE_FILE_DDS, volume.Get(), nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveTextureToFileA(name, ZOLK_IMAGE_FILE_DDS, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkSaveTextureToFileW(nullptr, ZOLK_IMAGE_FILE_DDS, texture.Get(), nullptr), D3DERR_INVALIDCALL);
    // A rectangle 5 wide on a 4-wide surface must be refused rather than clipped.
    const RECT outside{0, 0, 5, 4};
    EXPECT_EQ(ZolkSaveSurfaceToFileA(name, ZOLK_IMAGE_FILE_DDS, surface.Get(), nullptr, &outside), D3DERR_INVALIDCALL);
    // These container types are refused with ZOLKERR_INVALIDDATA by all three save functions,
    // unlike unknown type values, which give D3DERR_INVALIDCALL.
    for (const ZolkImageFileFormat type :
         {ZOLK_IMAGE_FILE_PNG, ZOLK_IMAGE_FILE_JPG, ZOLK_IMAGE_FILE_TGA, ZOLK_IMAGE_FILE_PPM}) {
        EXPECT_EQ(ZolkSaveSurfaceToFileA(name, type, surface.Get(), nullptr, nullptr), ZOLKERR_INVALIDDATA);
        EXPECT_EQ(ZolkSaveTextureToFileA(name, type, texture.Get(), nullptr), ZOLKERR_INVALIDDATA);
        EXPECT_EQ(ZolkSaveVolumeToFileA(name, type, volume.Get(), nullptr, nullptr), ZOLKERR_INVALIDDATA);
    }
    EXPECT_EQ(ZolkSaveTextureToFileA(name, ZolkImageFileFormat(9), texture.Get(), nullptr), D3DERR_INVALIDCALL);
    // Default-pool volumes cannot be locked by the processor, nor copied where it can.
    ComPtr<IDirect3DVolumeTexture8> pinned;
    ASSERT_EQ(
        device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, pinned.ReleaseAndGetAddressOf()),
        D3D_OK);
    EXPECT_EQ(ZolkSaveTextureToFileA(name, ZOLK_IMAGE_FILE_DDS, pinned.Get(), nullptr), D3DERR_INVALIDCALL);
    // The directory must still be empty afterwards, which shows that none of the refused calls
    // created the file, even partly.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
}

// The first level of a file as A8R8G8B8 texels (first slice only), through the blit engine.
std::vector<DWORD> FileTexels(const std::vector<BYTE>& file, ZolkImageInfo& info)
{
    ImageBuffer image;
    EXPECT_EQ(image.Decode(file.data(), UINT(file.size()), &info, true), S_OK);
    std::vector<DWORD> texels(std::size_t(image.width) * image.height);
    BlitEndpoint source;
    source.pixels = image.pixels;
    source.format = image.format;
    source.rowPitch = INT(image.rowPitch);
    source.slicePitch = INT(image.slicePitch);
    source.extent = source.region = TexelBox{0, 0, image.width, image.height, 0, 1};
    source.palette = image.palette;
    BlitEndpoint destination;
    destination.pixels = texels.data();
    destination.format = D3DFMT_A8R8G8B8;
    destination.rowPitch = INT(image.width * 4);
    destination.extent = destination.region = source.extent;
    Blitter blitter;
    EXPECT_EQ(blitter.Blit(destination, source, ZOLK_FILTER_NONE), S_OK);
    return texels;
}

struct BitmapCase {
    const char* name;
    ZolkImageFileFormat type;
    D3DFORMAT surface;  // of the saved surface
    D3DFORMAT file;  // what the bitmap reader finds in the file
};

// The surface format is what gets saved; the file format is what the reader must report. 32-bit
// surfaces come back as 24-bit, grey L8 comes back palettised, and P8 stays P8.
const BitmapCase kBitmapCases[] = {
    {"Bmp24", ZOLK_IMAGE_FILE_BMP, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8},
    {"Dib24", ZOLK_IMAGE_FILE_DIB, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8},
    {"BmpGrey", ZOLK_IMAGE_FILE_BMP, D3DFMT_L8, D3DFMT_P8},
    {"DibPalette", ZOLK_IMAGE_FILE_DIB, D3DFMT_P8, D3DFMT_P8},
};

class BitmapSaving : public DeviceFixture, public ::testing::WithParamInterface<BitmapCase> {
protected:
    TempDir m_dir;
};

// Surfaces of the formats a bitmap stores, or carries as 24 bits, read back with their colours.
TEST_P(BitmapSaving, SurfacesLoadBackWithTheirColours)
{
    // The 5×3 surface needs 60 bytes for 32-bit formats and 15 for 8-bit ones. The 64-byte pattern
    // is trimmed by Access in both cases.
    const BitmapCase& c = GetParam();
    auto texture = Texture(5, 3, 1, 0, c.surface, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    const LevelBytes written = Access(surface.Get(), Pattern(64, 9), true);
    const PALETTEENTRY* palette = c.surface == D3DFMT_P8 ? TestPalette() : nullptr;
    // The path has no extension, so the type argument alone decides the container; the
    // imageFileFormat check confirms it.
    const std::string path = m_dir.Path() + "/saved";
    ASSERT_EQ(ZolkSaveSurfaceToFileA(path.c_str(), c.type, surface.Get(), palette, nullptr), S_OK);
    ZolkImageInfo info{};
    const std::vector<DWORD> texels = FileTexels(ReadAll(path), info);
    EXPECT_EQ(info.imageFileFormat, c.type);
    EXPECT_EQ(info.format, c.file);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    const UINT bpp = UnitOf(c.surface).bytes;
    for (UINT i = 0; i < 15; ++i) {
        const BYTE* t = written.data() + std::size_t(i) * bpp;
        DWORD expected = 0;
        // For 32-bit surfaces, each texel's bytes are blue, green, red in order, and alpha is
        // expected as 0xFF because the 24-bit file keeps none. Grey expands to equal channels
        // (0x40 gives 0xFF404040). P8 texels expand through the test palette.
        if (bpp == 4)
            expected = 0xFF000000u | (DWORD(t[2]) << 16) | (DWORD(t[1]) << 8) | t[0];
        else if (c.surface == D3DFMT_L8)
            expected = 0xFF000000u | t[0] * 0x010101u;
        else
            expected = 0xFF000000u | (DWORD(palette[t[0]].peRed) << 16) | (DWORD(palette[t[0]].peGreen) << 8) |
                palette[t[0]].peBlue;
        EXPECT_EQ(texels[i], expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapSaving, ::testing::ValuesIn(kBitmapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceSaving, BitmapsOfTexturesHoldTheFirstLevelOfTheFirstFace)
{
    // A 4-texel cube with three levels; only level 0 of each face is filled, and each face gets a
    // different seed (f + 1).
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(4, 3, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    std::vector<LevelBytes> levels;
    for (UINT f = 0; f < 6; ++f) {
        ComPtr<IDirect3DSurface8> face;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), 0, face.ReleaseAndGetAddressOf()), D3D_OK);
        levels.push_back(Access(face.Get(), Pattern(64, f + 1), true));
    }
    const std::string path = m_dir.Path() + "/cube.bmp";
    ASSERT_EQ(ZolkSaveTextureToFileA(path.c_str(), ZOLK_IMAGE_FILE_BMP, cube.Get(), nullptr), S_OK);
    ZolkImageInfo info{};
    const std::vector<DWORD> texels = FileTexels(ReadAll(path), info);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.resourceType, D3DRTYPE_TEXTURE);
    // A 4×4 level gives 16 texels, and they must all match face 0 level 0 (the positive X face).
    // No other face or level reaches the bitmap.
    ASSERT_EQ(texels.size(), 16u);
    for (UINT i = 0; i < 16; ++i) {
        const BYTE* t = levels[0].data() + i * 4;
        EXPECT_EQ(texels[i], 0xFF000000u | (DWORD(t[2]) << 16) | (DWORD(t[1]) << 8) | t[0]) << i;
    }
}

TEST_F(SurfaceSaving, SixteenBitTexturesAsBitmapsOnEveryProfile)
{
    // CreateFor runs once per profile, so the texture below is made on that profile's device.
    for (const DeviceProfile profile : {DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal}) {
        SCOPED_TRACE(ProfileName(profile));
        CreateFor(profile);
        auto texture = Texture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
        // A 4×4 R5G6B5 level is exactly 32 bytes, so the pattern is stored whole.
        const LevelBytes written = Access(Level(texture.Get(), 0).Get(), Pattern(32, 5), true);
        for (const ZolkImageFileFormat type : {ZOLK_IMAGE_FILE_BMP, ZOLK_IMAGE_FILE_DIB}) {
            // The same path is reused for both types and every profile, so each save must
            // overwrite the previous file.
            const std::string path = m_dir.Path() + "/sixteen";
            ASSERT_EQ(ZolkSaveTextureToFileA(path.c_str(), type, texture.Get(), nullptr), S_OK);
            ZolkImageInfo info{};
            const std::vector<DWORD> texels = FileTexels(ReadAll(path), info);
            EXPECT_EQ(info.format, D3DFMT_R8G8B8);
            ASSERT_EQ(texels.size(), 16u);
            for (UINT i = 0; i < 16; ++i) {
                // Each texel is read as a little-endian 16-bit value. Blue is bits 0 to 4, green 5
                // to 10 and red 11 to 15. Each channel is widened to 8 bits with rounding: 5-bit
                // blue 16 gives (4080 + 15)/31 = 132, and 31 gives 255.
                const UINT v = written[i * 2] | written[i * 2 + 1] << 8;
                const int expected[] = {int(((v & 31) * 255 + 15) / 31), int((((v >> 5) & 63) * 255 + 31) / 63),
                                        int(((v >> 11) * 255 + 15) / 31)};
                // Converting to 24 bits dithers, which may move a channel by one step.
                for (int b = 0; b < 3; ++b)
                    EXPECT_NEAR(int((texels[i] >> (8 * b)) & 0xFF), expected[b], 1) << i << " " << b;
            }
        }
    }
}

TEST_F(SurfaceSaving, WideNamesSaveTextures)
{
    // Three levels are created but left unfilled; only the header is checked here.
    auto texture = Texture(4, 4, 3, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
    const std::u16string wide = std::u16string(m_dir.Path().begin(), m_dir.Path().end()) + u"/t\u00E4.dds";
    ASSERT_EQ(ZolkSaveTextureToFileW(wide.c_str(), ZOLK_IMAGE_FILE_DDS, texture.Get(), nullptr), S_OK);
    ZolkImageInfo info{};
    // Reading the info back through the same wide name shows the file was created under that name,
    // including its non-ASCII character.
    ASSERT_EQ(ZolkGetImageInfoFromFileW(wide.c_str(), &info), S_OK);
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(info.format, D3DFMT_R5G6B5);
}

}  // namespace
}  // namespace zolk::test
