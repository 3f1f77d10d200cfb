// ZolkFillTexture, ZolkFillCubeTexture and ZolkFillVolumeTexture: the calls each level, face and
// slice gets, the colours that reach the texels, every profile, and the errors.
#include "texture_test_support.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "zolk/blit/filter.h"
#include "zolk/core/memory.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_fill.h"

namespace zolk::test {
namespace {

using TextureFillTest = DeviceFixture;

// One recorded 3D callback: the coordinate and size arguments exactly as the fill passed them.
struct Call3 {
    ZolkVector3 coordinate, size;
};
// The 2D counterpart, used for plain textures.
struct Call2 {
    ZolkVector2 coordinate, size;
};

// Records every call and stores the colour the test asks for.
struct Recorder {
    // Calls from plain-texture fills, in the order they arrived.
    std::vector<Call2> calls2;
    // Calls from cube and volume fills, in order.
    std::vector<Call3> calls3;
    // Every recorded call returns this colour. Tests that check texel values derive their
    // expectations from it.
    ZolkVector4 colour{0.25f, 0.5f, 0.75f, 1.0f};
};

// The data pointer must be a Recorder. The call is logged and then the Recorder's colour is
// stored.
void Record2(ZolkVector4* out, const ZolkVector2* coordinate, const ZolkVector2* size, LPVOID data)
{
    auto* recorder = static_cast<Recorder*>(data);
    recorder->calls2.push_back({*coordinate, *size});
    *out = recorder->colour;
}

// Same as Record2, for the 3D callback that cube and volume fills use.
void Record3(ZolkVector4* out, const ZolkVector3* coordinate, const ZolkVector3* size, LPVOID data)
{
    auto* recorder = static_cast<Recorder*>(data);
    recorder->calls3.push_back({*coordinate, *size});
    *out = recorder->colour;
}

// The colour of a texel as a function of its centre, with values outside 0 ... 1 on purpose.
void Gradient(ZolkVector4* out, const ZolkVector2* c, const ZolkVector2*, LPVOID)
{
    *out = ZolkVector4(c->x, c->y, c->x * 3.0f - 1.0f, 1.0f - c->y * 2.0f);
}

// Leaves the output untouched, so whatever the fill put in it before the call is what gets
// encoded.
void Nothing(ZolkVector4*, const ZolkVector2*, const ZolkVector2*, LPVOID) { }

// The code the destination codec gives an unsigned n-bit channel at texel (x, y, z) with ordered
// dithering: truncate(value * (2^n - 1) + offset), saturated.
std::uint32_t DitheredCode(float value, int bits, UINT x, UINT y, UINT z = 0)
{
    // The table index steps 8 per row and adds the low two bits of x and z. For example, x = 1, y
    // = 2, z = 0 reads entry 17.
    const float offset = kDitherOnTable[(y & 3) * 8 + (z & 3) + (x & 3)];
    // The value is scaled to the largest code, for example 255 for 8 bits or 31 for 5 bits.
    const float scaled = value * float((1u << bits) - 1u);
    const float sum = scaled + offset;
    // Written as a negated comparison so that NaN, like any negative sum, yields code 0.
    if (!(sum >= 0.0f))
        return 0;
    // Values past the top code saturate to it.
    return std::min(std::uint32_t(sum), (1u << bits) - 1u);
}

// Packs alpha (w) in the top byte, then red (x), green (y) and blue (z), each dithered at the same
// texel.
std::uint32_t DitheredArgb(const ZolkVector4& c, UINT x, UINT y, UINT z = 0)
{
    return DitheredCode(c.w, 8, x, y, z) << 24 | DitheredCode(c.x, 8, x, y, z) << 16 |
        DitheredCode(c.y, 8, x, y, z) << 8 | DitheredCode(c.z, 8, x, y, z);
}

// Size of a mip level, never below 1. For example, Half(2, 2) is 0 before clamping and returns 1.
UINT Half(UINT size, UINT level) { return std::max(size >> level, 1u); }

TEST_F(TextureFillTest, CallsOncePerTexelOfEveryLevelWithCentresAndSizes)
{
    // A 4x2 texture with 3 levels has levels of 4x2, 2x1 and 1x1, so 8 + 2 + 1 calls are expected.
    auto texture = Texture(4, 2, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Recorder recorder;
    ASSERT_EQ(ZolkFillTexture(texture.Get(), Record2, &recorder), S_OK);
    ASSERT_EQ(recorder.calls2.size(), 8u + 2u + 1u);
    // The first texel's centre is (0.5/4, 0.5/2) and its size is one texel, (1/4, 1/2).
    EXPECT_EQ(recorder.calls2[0].coordinate.x, 0.125f);
    EXPECT_EQ(recorder.calls2[0].coordinate.y, 0.25f);
    EXPECT_EQ(recorder.calls2[0].size.x, 0.25f);
    EXPECT_EQ(recorder.calls2[0].size.y, 0.5f);
    // The index walks the calls in the order the fill must make them: level, then row, then
    // column.
    std::size_t i = 0;
    for (UINT level = 0; level < 3; ++level) {
        const UINT w = Half(4, level), h = Half(2, level);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x, ++i) {
                SCOPED_TRACE(testing::Message() << "level " << level << " texel " << x << "," << y);
                // The reference is computed in double and rounded to float once; equality is
                // exact.
                EXPECT_EQ(recorder.calls2[i].coordinate.x, float((x + 0.5) / w));
                EXPECT_EQ(recorder.calls2[i].coordinate.y, float((y + 0.5) / h));
                EXPECT_EQ(recorder.calls2[i].size.x, float(1.0 / w));
                EXPECT_EQ(recorder.calls2[i].size.y, float(1.0 / h));
            }
    }
}

TEST_F(TextureFillTest, CentresOfAnOddSizedLevelAreCorrectlyRounded)
{
    // The odd sizes 7 and 3 give centres such as 0.5/7 that are not exact in binary, so any
    // rounding drift in the fill shows up here.
    auto texture = Texture(7, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Recorder recorder;
    ASSERT_EQ(ZolkFillTexture(texture.Get(), Record2, &recorder), S_OK);
    ASSERT_EQ(recorder.calls2.size(), 21u);
    for (UINT i = 0; i < 21; ++i) {
        // For call i, i % 7 is the column and i / 7 the row.
        EXPECT_EQ(recorder.calls2[i].coordinate.x, float((i % 7 + 0.5) / 7)) << i;
        EXPECT_EQ(recorder.calls2[i].coordinate.y, float((i / 7 + 0.5) / 3)) << i;
        EXPECT_EQ(recorder.calls2[i].size.x, 1.0f / 7.0f);
    }
}

// Colours outside 0 ... 1 saturate, each texel with its own dither offset, on every level.
TEST_F(TextureFillTest, EncodesThroughTheCodecWithDitheringAndSaturation)
{
    // The gradient goes outside 0 ... 1, so every level mixes saturated and dithered codes.
    auto texture = Texture(8, 8, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(ZolkFillTexture(texture.Get(), Gradient, nullptr), S_OK);
    for (UINT level = 0; level < 4; ++level) {
        const UINT size = Half(8, level);
        // The level is read back as one packed 32-bit value per texel, row after row.
        const auto texels = ReadTexels32(Level(texture.Get(), level).Get());
        ASSERT_EQ(texels.size(), size * size);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x) {
                ZolkVector4 c;
                const ZolkVector2 centre((x + 0.5f) / float(size), (y + 0.5f) / float(size));
                Gradient(&c, &centre, nullptr, nullptr);
                // Each texel is compared with the gradient at its own centre, dithered at its own
                // (x, y).
                EXPECT_EQ(texels[y * size + x], DitheredArgb(c, x, y))
                    << "level " << level << " texel " << x << "," << y;
            }
    }
}

// The colour comes from the data pointer, which must point to a ZolkVector4.
void Fixed(ZolkVector4* out, const ZolkVector2*, const ZolkVector2*, LPVOID data)
{
    *out = *static_cast<const ZolkVector4*>(data);
}

TEST_F(TextureFillTest, OutOfRangeAndNegativeColours)
{
    // Each case is a solid-colour fill whose every channel either saturates or lands on a code
    // that no dither offset can move.
    struct Case {
        D3DFORMAT format;
        ZolkVector4 colour;
        DWORD texel;  // the same for every texel: no value lies between two codes
    };
    // Worked example for the first row: red -0.5 becomes 0, green 1.5 saturates to 0xFF, blue
    // -1e30 becomes 0, and alpha 1e30 saturates to 0xFF, giving 0xFF00FF00. For A1R5G5B5, alpha
    // and red are negative and become 0, while green and blue reach 31, so the texel is 0x3E0 |
    // 0x1F = 0x03FF. The last V8U8 row saturates u to -128 (0x80) and v to 127 (0x7F).
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {-0.5f, 1.5f, -1e30f, 1e30f}, 0xFF00FF00u},
        {D3DFMT_A8R8G8B8, {NAN, 2.0f, 0.0f, 1.0f}, 0xFF00FF00u},
        {D3DFMT_A8R8G8B8, {-INFINITY, INFINITY, NAN, 3e9f}, 0xFF00FF00u},
        {D3DFMT_X8R8G8B8, {1.0f, -0.0f, 7.0f, -3.0f}, 0x00FF00FFu},
        {D3DFMT_A1R5G5B5, {-2.0f, 1.0f, 4.0f, -1.0f}, 0x03FFu},
        // Signed formats take -1 ... 1: negative values are two's complement codes, values beyond
        // the range saturate. V8U8: u in the low byte from red, v from green; -0.5 * 128 plus a
        // dither offset (always above 0) truncates toward zero, to -63.
        {D3DFMT_V8U8, {-0.5f, 0.25f, 0.0f, 1.0f}, 0x20C1u},
        {D3DFMT_V8U8, {-3.0f, 3.0f, 0.0f, 1.0f}, 0x7F80u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " colour " << c.colour.x << " " << c.colour.y);
        auto texture = Texture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED);
        ZolkVector4 colour = c.colour;
        ASSERT_EQ(ZolkFillTexture(texture.Get(), Fixed, &colour), S_OK);
        // Texels are 4 bytes for the two 32-bit formats and 2 bytes for the others.
        const UINT bytes = c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8 ? 4 : 2;
        // The rows are read back tightly packed, 4 texels per row, so texel i starts at byte i *
        // bytes.
        const auto rows = ReadRows(Level(texture.Get(), 0).Get(), 4 * bytes, 4);
        for (UINT i = 0; i < 16; ++i) {
            DWORD texel = 0;
            std::memcpy(&texel, &rows[i * bytes], bytes);
            // The unused top byte of X8R8G8B8 is not part of the expected value, so it is masked
            // off.
            if (c.format == D3DFMT_X8R8G8B8)
                texel &= 0x00FFFFFFu;
            EXPECT_EQ(texel, c.texel) << "texel " << i;
        }
    }
}

// A function that stores nothing leaves transparent black rather than whatever memory held.
TEST_F(TextureFillTest, AFunctionThatStoresNothingGivesTransparentBlack)
{
    auto texture = Texture(16, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // Level 0 is prefilled with a nonzero pattern, so any texel the fill skipped or took from
    // stale memory would show.
    WriteTexels32(Level(texture.Get(), 0).Get(), std::vector<DWORD>(64, 0xDEADBEEFu), 16);
    ASSERT_EQ(ZolkFillTexture(texture.Get(), Nothing, nullptr), S_OK);
    // All 64 texels must come back as zero.
    EXPECT_EQ(ReadTexels32(Level(texture.Get(), 0).Get()), std::vector<DWORD>(64, 0u));
}

// Every profile, including levels that are written through a scratch copy (default pool) and the
// 16-bit formats of the minimal device.
TEST_F(TextureFillTest, FillsEveryLevelOnEveryProfileAndPool)
{
    struct Case {
        DeviceProfile profile;
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD usage;
        UINT size, levels;
    };
    const Case cases[] = {
        {DeviceProfile::Full, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 0, 16, 5},
        {DeviceProfile::Full, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, 16, 5},
        {DeviceProfile::Full, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, 0, 16, 5},
        {DeviceProfile::Legacy, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 0, 32, 6},
        {DeviceProfile::Legacy, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, 8, 4},
        {DeviceProfile::Minimal, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, 0, 16, 1},
        {DeviceProfile::Minimal, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, 0, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ProfileName(c.profile) << " format " << c.format << " pool " << c.pool);
        // TearDown runs the fixture's cleanup before CreateFor builds a device for the next
        // profile.
        TearDown();
        CreateFor(c.profile);
        auto texture = Texture(c.size, c.size, c.levels, c.usage, c.format, c.pool);
        ASSERT_TRUE(texture);
        // The device must grant the requested level count; the Minimal cases ask for just one
        // level.
        ASSERT_EQ(texture->GetLevelCount(), c.levels);
        Recorder recorder;
        ASSERT_EQ(ZolkFillTexture(texture.Get(), Record2, &recorder), S_OK);
        // The expected number of calls is the sum of the level areas. For 16 with 5 levels that is
        // 256 + 64 + 16 + 4 + 1 = 341.
        std::size_t expected = 0;
        for (UINT level = 0; level < c.levels; ++level)
            expected += std::size_t(Half(c.size, level)) * Half(c.size, level);
        EXPECT_EQ(recorder.calls2.size(), expected);

        // Every level holds the colour (0.25, 0.5, 0.75, 1), dithered.
        for (UINT level = 0; level < c.levels; ++level) {
            const UINT size = Half(c.size, level);
            // Only A8R8G8B8 uses 4 bytes here; the other formats in the table are 16-bit.
            const UINT bytes = c.format == D3DFMT_A8R8G8B8 ? 4 : 2;
            const auto rows = ReadRows(Level(texture.Get(), level).Get(), size * bytes, size);
            for (UINT y = 0; y < size; ++y)
                for (UINT x = 0; x < size; ++x) {
                    DWORD texel = 0, expectedTexel = 0;
                    std::memcpy(&texel, &rows[(y * size + x) * bytes], bytes);
                    const ZolkVector4& k = recorder.colour;
                    // The expected layouts are: R5G6B5 puts red in 5 bits at 11, green in 6 bits
                    // at 5 and blue in the low 5 bits, and ignores alpha. A4R4G4B4 packs four
                    // 4-bit fields with alpha highest. Every field is dithered at the texel's own
                    // (x, y).
                    if (c.format == D3DFMT_A8R8G8B8)
                        expectedTexel = DitheredArgb(k, x, y);
                    else if (c.format == D3DFMT_R5G6B5)
                        expectedTexel = DitheredCode(k.x, 5, x, y) << 11 | DitheredCode(k.y, 6, x, y) << 5 |
                            DitheredCode(k.z, 5, x, y);
                    else
                        expectedTexel = DitheredCode(k.w, 4, x, y) << 12 | DitheredCode(k.x, 4, x, y) << 8 |
                            DitheredCode(k.y, 4, x, y) << 4 | DitheredCode(k.z, 4, x, y);
                    // ASSERT stops the case at its first wrong texel instead of reporting every
                    // texel after it.
                    ASSERT_EQ(texel, expectedTexel) << "level " << level << " texel " << x << "," << y;
                }
        }
    }
}

// Block-compressed and packed-422 levels are encoded as whole blocks once their rows are in.
TEST_F(TextureFillTest, FillsBlockCompressedAndYuvLevels)
{
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_YUY2}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // YUY2 is given a single level; the block formats get the 4 levels that 8x8 allows.
        const UINT levels = format == D3DFMT_YUY2 ? 1 : 4;
        auto texture = Texture(8, 8, levels, 0, format, D3DPOOL_MANAGED);
        ASSERT_TRUE(texture);
        Recorder recorder;
        // White makes every channel of every texel expected at its maximum, whatever the encoding.
        recorder.colour = {1.0f, 1.0f, 1.0f, 1.0f};
        ASSERT_EQ(ZolkFillTexture(texture.Get(), Record2, &recorder), S_OK);
        // Read every level back as A8R8G8B8: white everywhere.
        for (UINT level = 0; level < levels; ++level) {
            const UINT size = Half(8, level);
            // Each level is converted into an A8R8G8B8 copy of the same size without filtering, so
            // its texels can be read back as plain 32-bit values.
            auto copy = Texture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
            ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(copy.Get(), 0).Get(), nullptr, nullptr,
                                                 Level(texture.Get(), level).Get(), nullptr, nullptr, ZOLK_FILTER_NONE,
                                                 0),
                      S_OK);
            // Conversion through YUV may lose a step or two of each channel.
            for (const DWORD texel : ReadTexels32(Level(copy.Get(), 0).Get()))
                for (int shift = 0; shift < 32; shift += 8)
                    EXPECT_GE((texel >> shift) & 0xFF, 0xFDu) << "level " << level << " texel " << std::hex << texel;
        }
    }
}

// --- Cube faces ----------------------------------------------------------------------------------

TEST_F(TextureFillTest, CubeFacesOfSizeTwoGetDirectionsThroughTexelCentres)
{
    ComPtr<IDirect3DCubeTexture8> cube;
    // An edge of 2 with 1 level gives 6 faces of 4 texels each, so 24 calls are expected.
    ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    Recorder recorder;
    ASSERT_EQ(ZolkFillCubeTexture(cube.Get(), Record3, &recorder), S_OK);
    ASSERT_EQ(recorder.calls3.size(), 24u);
    const Call3& first = recorder.calls3[0];
    // With S = 2, texel (0, 0) of face 0 has a = b = 0.5, so FaceDirection gives (1, 1 - b, 1 - a)
    // = (1, 0.5, 0.5). The next texel has a = 1.5, which turns z into -0.5.
    EXPECT_EQ(first.coordinate.x, 1.0f);
    EXPECT_EQ(first.coordinate.y, 0.5f);
    EXPECT_EQ(first.coordinate.z, 0.5f);
    const Call3& second = recorder.calls3[1];
    EXPECT_EQ(second.coordinate.x, 1.0f);
    EXPECT_EQ(second.coordinate.y, 0.5f);
    EXPECT_EQ(second.coordinate.z, -0.5f);
    // The size is 0 along the face's major axis and one texel, 1/S = 0.5, along the other two.
    EXPECT_EQ(first.size.x, 0.0f);
    EXPECT_EQ(first.size.y, 0.5f);
    EXPECT_EQ(first.size.z, 0.5f);
}

// With a = (2k + 1)/S and b = (2j + 1)/S for column k and row j of a face of size S.
ZolkVector3 FaceDirection(UINT face, double a, double b)
{
    // One row per face. The major axis is fixed at +1 or -1, and the other two map a texel centre
    // in 0 ... 2 to 1 - a, a - 1 and so on, spanning -1 ... 1 across the face. Faces 0 and 1 have
    // x as major, 2 and 3 have y, and 4 and 5 have z.
    const double d[6][3] = {
        {1, 1 - b, 1 - a},  {-1, 1 - b, a - 1}, {a - 1, 1, b - 1},
        {a - 1, -1, 1 - b}, {a - 1, 1 - b, 1},  {1 - a, 1 - b, -1},
    };
    return {float(d[face][0]), float(d[face][1]), float(d[face][2])};
}

TEST_F(TextureFillTest, CubeDirectionsAreSymmetricAboutEachFaceCentreOnEveryLevel)
{
    // Both odd and even edges are tried. Levels of 0 gives the full chain: 5 gives 5, 2, 1; 8
    // gives four levels; 12 gives 12, 6, 3, 1.
    for (const UINT size : {5u, 8u, 12u}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        ComPtr<IDirect3DCubeTexture8> cube;
        ASSERT_EQ(
            device->CreateCubeTexture(size, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
            D3D_OK);
        Recorder recorder;
        ASSERT_EQ(ZolkFillCubeTexture(cube.Get(), Record3, &recorder), S_OK);
        // The index walks the calls level by level, then face by face, then row j and column k.
        std::size_t i = 0;
        for (UINT level = 0; level < cube->GetLevelCount(); ++level) {
            const UINT s = Half(size, level);
            for (UINT face = 0; face < 6; ++face) {
                // This guards against reading past the recorded calls before a pointer is taken
                // into them.
                ASSERT_LE(i + std::size_t(s) * s, recorder.calls3.size());
                const Call3* calls = &recorder.calls3[i];
                for (UINT j = 0; j < s; ++j)
                    for (UINT k = 0; k < s; ++k) {
                        SCOPED_TRACE(testing::Message()
                                     << "level " << level << " face " << face << " texel " << k << "," << j);
                        const Call3& call = calls[j * s + k];
                        // EXPECT_FLOAT_EQ allows a few units in the last place against the double
                        // reference.
                        const ZolkVector3 expected = FaceDirection(face, (2.0 * k + 1) / s, (2.0 * j + 1) / s);
                        EXPECT_FLOAT_EQ(call.coordinate.x, expected.x);
                        EXPECT_FLOAT_EQ(call.coordinate.y, expected.y);
                        EXPECT_FLOAT_EQ(call.coordinate.z, expected.z);
                        // The texel mirrored through the face's centre points the mirrored way, bit for bit.
                        const Call3& mirrored = calls[(s - 1 - j) * s + (s - 1 - k)];
                        const float p[3] = {call.coordinate.x, call.coordinate.y, call.coordinate.z};
                        const float q[3] = {mirrored.coordinate.x, mirrored.coordinate.y, mirrored.coordinate.z};
                        const int major = int(face / 2);
                        for (int axis = 0; axis < 3; ++axis)
                            EXPECT_EQ(q[axis], axis == major ? p[axis] : -p[axis]) << "axis " << axis;
                        // The major component is exactly 1 in magnitude, not merely close to it.
                        EXPECT_EQ(std::fabs(p[major]), 1.0f);
                        const float inverse = 1.0f / float(s);
                        const float sizes[3] = {call.size.x, call.size.y, call.size.z};
                        for (int axis = 0; axis < 3; ++axis)
                            EXPECT_EQ(sizes[axis], axis == int(face / 2) ? 0.0f : inverse);
                    }
                i += std::size_t(s) * s;
            }
        }
        // Every recorded call must have been accounted for by the walk, with none left over.
        EXPECT_EQ(i, recorder.calls3.size());
    }
}

// Maps each direction component from -1 ... 1 to a colour channel in 0 ... 1, with alpha fixed at
// 1.
void Direction(ZolkVector4* out, const ZolkVector3* d, const ZolkVector3*, LPVOID)
{
    *out = ZolkVector4((d->x + 1.0f) * 0.5f, (d->y + 1.0f) * 0.5f, (d->z + 1.0f) * 0.5f, 1.0f);
}

TEST_F(TextureFillTest, CubeFacesAreEncodedThroughAScratchCopyOnEveryProfileThatHasThem)
{
    for (const DeviceProfile profile : {DeviceProfile::Full, DeviceProfile::Legacy}) {
        SCOPED_TRACE(ProfileName(profile));
        TearDown();
        CreateFor(profile);
        ComPtr<IDirect3DCubeTexture8> cube;
        // A default-pool cube with an edge of 4 and 2 levels, so every face of both levels has to
        // be written some other way than a direct lock.
        ASSERT_EQ(device->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, cube.ReleaseAndGetAddressOf()),
                  D3D_OK);
        ASSERT_EQ(ZolkFillCubeTexture(cube.Get(), Direction, nullptr), S_OK);
        for (UINT level = 0; level < 2; ++level)
            for (UINT face = 0; face < 6; ++face) {
                const UINT s = Half(4, level);
                ComPtr<IDirect3DSurface8> surface;
                // Each face of each level is fetched as its own surface and read back.
                ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface.ReleaseAndGetAddressOf()),
                          D3D_OK);
                const auto texels = ReadTexels32(surface.Get());
                ASSERT_EQ(texels.size(), s * s);
                for (UINT j = 0; j < s; ++j)
                    for (UINT k = 0; k < s; ++k) {
                        // The expectation is built by running the face direction through Direction
                        // and dithering at (k, j) with z = 0.
                        const ZolkVector3 d = FaceDirection(face, (2.0 * k + 1) / s, (2.0 * j + 1) / s);
                        ZolkVector4 c;
                        Direction(&c, &d, nullptr, nullptr);
                        EXPECT_EQ(texels[j * s + k], DitheredArgb(c, k, j))
                            << "level " << level << " face " << face << " texel " << k << "," << j;
                    }
            }
    }
}

// --- Volumes -------------------------------------------------------------------------------------

TEST_F(TextureFillTest, VolumeCallsPerSliceAndLevelWithCentresAndSizes)
{
    // A 4x2x2 volume with 2 levels has 16 texels on level 0 and 2x1x1 on level 1, hence 16 + 2
    // calls.
    auto volume = VolumeTexture(4, 2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Recorder recorder;
    ASSERT_EQ(ZolkFillVolumeTexture(volume.Get(), Record3, &recorder), S_OK);
    ASSERT_EQ(recorder.calls3.size(), 16u + 2u);
    // The expected order is level, then slice z, then row y, then column x.
    std::size_t i = 0;
    for (UINT level = 0; level < 2; ++level) {
        const UINT w = Half(4, level), h = Half(2, level), d = Half(2, level);
        for (UINT z = 0; z < d; ++z)
            for (UINT y = 0; y < h; ++y)
                for (UINT x = 0; x < w; ++x, ++i) {
                    SCOPED_TRACE(testing::Message() << "level " << level << " texel " << x << "," << y << "," << z);
                    const Call3& call = recorder.calls3[i];
                    EXPECT_EQ(call.coordinate.x, float((x + 0.5) / w));
                    EXPECT_EQ(call.coordinate.y, float((y + 0.5) / h));
                    EXPECT_EQ(call.coordinate.z, float((z + 0.5) / d));
                    EXPECT_EQ(call.size.x, float(1.0 / w));
                    EXPECT_EQ(call.size.y, float(1.0 / h));
                    EXPECT_EQ(call.size.z, float(1.0 / d));
                }
    }
}

// The colour is the position itself, with alpha 1 - x so that alpha changes across each row.
void Position(ZolkVector4* out, const ZolkVector3* p, const ZolkVector3*, LPVOID)
{
    *out = ZolkVector4(p->x, p->y, p->z, 1.0f - p->x);
}

// Each slice is encoded with its own dither offsets.
TEST_F(TextureFillTest, VolumeSlicesAreEncodedWithTheirOwnDitherOffsets)
{
    for (const DeviceProfile profile : {DeviceProfile::Full, DeviceProfile::Legacy}) {
        SCOPED_TRACE(ProfileName(profile));
        TearDown();
        CreateFor(profile);
        auto volume = VolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        ASSERT_EQ(ZolkFillVolumeTexture(volume.Get(), Position, nullptr), S_OK);
        VolumeLock lock;
        BlitEndpoint endpoint;
        // A read-only lock fills the endpoint with the base pointer and the row and slice pitches
        // used below.
        ASSERT_EQ(lock.Lock(endpoint, Level(volume.Get(), 0).Get(), nullptr, nullptr, 0, LOCK_READ_ONLY), S_OK);
        for (UINT z = 0; z < 4; ++z)
            for (UINT y = 0; y < 4; ++y)
                for (UINT x = 0; x < 4; ++x) {
                    DWORD texel = 0;
                    // The texel address is base + slicePitch * z + rowPitch * y + 4 * x, with the
                    // pitches made ptrdiff_t for the pointer arithmetic.
                    std::memcpy(&texel,
                                static_cast<const BYTE*>(endpoint.pixels) + std::ptrdiff_t(endpoint.slicePitch) * z +
                                    std::ptrdiff_t(endpoint.rowPitch) * y + x * 4,
                                4);
                    const ZolkVector3 p((x + 0.5f) / 4, (y + 0.5f) / 4, (z + 0.5f) / 4);
                    ZolkVector4 c;
                    Position(&c, &p, nullptr, nullptr);
                    // Passing z to DitheredArgb makes each slice's expectation use its own dither
                    // offsets.
                    EXPECT_EQ(texel, DitheredArgb(c, x, y, z)) << x << "," << y << "," << z;
                }
    }
}

// Volumes have no scratch path: a default-pool volume that is not dynamic cannot be written.
TEST_F(TextureFillTest, DefaultPoolVolumeThatIsNotDynamicCannotBeFilled)
{
    auto volume = VolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    Recorder recorder;
    // The refusal comes before any callback, so the recorder stays empty.
    EXPECT_EQ(ZolkFillVolumeTexture(volume.Get(), Record3, &recorder), D3DERR_INVALIDCALL);
    EXPECT_TRUE(recorder.calls3.empty());
    // The dynamic default-pool volume is accepted and gets one call for each of its 4 * 4 * 4 = 64
    // texels. The recorder was still empty from the refused call.
    auto dynamic = VolumeTexture(4, 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    EXPECT_EQ(ZolkFillVolumeTexture(dynamic.Get(), Record3, &recorder), S_OK);
    EXPECT_EQ(recorder.calls3.size(), 64u);
}

// --- Errors --------------------------------------------------------------------------------------

TEST_F(TextureFillTest, NullArgumentsAreInvalidCalls)
{
    auto texture = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    auto volume = VolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Recorder recorder;
    // A null target or a null function is refused for all three fill kinds, and the callback must
    // never run.
    EXPECT_EQ(ZolkFillTexture(nullptr, Record2, &recorder), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkFillTexture(texture.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkFillCubeTexture(nullptr, Record3, &recorder), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkFillCubeTexture(cube.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkFillVolumeTexture(nullptr, Record3, &recorder), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkFillVolumeTexture(volume.Get(), nullptr, &recorder), D3DERR_INVALIDCALL);
    EXPECT_TRUE(recorder.calls2.empty());
    EXPECT_TRUE(recorder.calls3.empty());
}

// Every allocation of the call failing in turn gives E_OUTOFMEMORY and leaves nothing behind.
TEST_F(TextureFillTest, AllocationFailuresAreReported)
{
    // A default-pool DXT1 texture, a default-pool cube and a managed volume give the three fills
    // three different sets of allocations.
    auto texture = Texture(8, 8, 4, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    auto volume = VolumeTexture(4, 4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const std::function<HRESULT()> calls[] = {
        [&] { return ZolkFillTexture(texture.Get(), Gradient, nullptr); },
        [&] { return ZolkFillCubeTexture(cube.Get(), Direction, nullptr); },
        [&] { return ZolkFillVolumeTexture(volume.Get(), Position, nullptr); },
    };
    for (std::size_t which = 0; which < std::size(calls); ++which) {
        // This counts how many allocations are allowed to succeed before the countdown makes one
        // fail.
        long successes = 0;
        for (;; ++successes) {
            // The countdown is set just before the fill and set to -1 right after, so only the
            // fill call is affected by it.
            SetAllocationFailureCountdown(successes);
            const HRESULT hr = calls[which]();
            SetAllocationFailureCountdown(-1);
            // Each count below the one that succeeds must have failed with E_OUTOFMEMORY and
            // nothing else.
            if (hr == S_OK)
                break;
            ASSERT_EQ(hr, E_OUTOFMEMORY) << "call " << which << " after " << successes << " allocations";
        }
        // A first-try success would mean the call allocated nothing, and the failure path was
        // never reached.
        EXPECT_GT(successes, 0) << "call " << which;
    }
}

}  // namespace
}  // namespace zolk::test
