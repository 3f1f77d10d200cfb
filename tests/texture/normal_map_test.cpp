// ZolkComputeNormalMap against normals computed here in double precision: flat, sloped, ridged and
// random height maps, every flag and channel, several formats on either side, every profile.
#include "texture_test_support.h"

#include <cmath>
#include <cstdint>

#include "zolk/blit/filter.h"
#include "zolk/core/memory.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/texture/normal_map.h"
#include "zolk/texture/normal_map_rows.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_fill.h"

namespace zolk::test {
namespace {

using NormalMapTest = DeviceFixture;

// --- The independent reference ---------------------------------------------------------------------

struct Heights {
    // Decoded channel values in doubles, `width` per row, from which the reference normals are
    // computed.
    int width, height;
    std::vector<double> values;  // row by row
};

// The height at (x, y), one texel beyond the edges at most: the opposite edge without a mirror
// flag, otherwise the straight line through the two texels inside the edge (flat for one texel).
double HeightAt(const Heights& m, int x, int y, DWORD flags)
{
    // Rows are resolved first, so a corner such as (-1, -1) reaches the column branch with a row
    // already inside the map. Without MIRROR_V, y = -1 wraps to the last row and y = height to row
    // 0.
    if (y < 0 || y >= m.height) {
        if (!(flags & ZOLK_NORMALMAP_MIRROR_V))
            return HeightAt(m, x, (y + m.height) % m.height, flags);
        if (m.height == 1)
            return HeightAt(m, x, 0, flags);
        const int edge = y < 0 ? 0 : m.height - 1, inside = y < 0 ? 1 : m.height - 2;
        // Straight-line extension: with edge height 0.2 and next height 0.3, the row outside reads
        // 2 * 0.2 - 0.3 = 0.1.
        return 2 * HeightAt(m, x, edge, flags) - HeightAt(m, x, inside, flags);
    }
    if (x < 0 || x >= m.width) {
        if (!(flags & ZOLK_NORMALMAP_MIRROR_U))
            return HeightAt(m, (x + m.width) % m.width, y, flags);
        if (m.width == 1)
            return HeightAt(m, 0, y, flags);
        const int edge = x < 0 ? 0 : m.width - 1, inside = x < 0 ? 1 : m.width - 2;
        return 2 * HeightAt(m, edge, y, flags) - HeightAt(m, inside, y, flags);
    }
    return m.values[std::size_t(y) * m.width + x];
}

// Channel values in [0, 1] before quantisation: the normal's components mapped from [-1, 1], and
// the occlusion for alpha.
struct Expected {
    double r, g, b, a;
};

Expected ReferenceTexel(const Heights& m, int x, int y, DWORD flags, double amplitude)
{
    // Central differences scaled by amplitude / 2, then (dx, dy, 1) normalised. A height rising
    // 0.1 per texel to the right with amplitude 2 gives dx = -0.2, n.x = -0.2 / sqrt(1.04) ≈
    // -0.196, and red ≈ 0.402.
    const double centre = HeightAt(m, x, y, flags);
    const double dx = (HeightAt(m, x - 1, y, flags) - HeightAt(m, x + 1, y, flags)) * amplitude / 2;
    const double dy = (HeightAt(m, x, y - 1, flags) - HeightAt(m, x, y + 1, flags)) * amplitude / 2;
    const double length = std::sqrt(dx * dx + dy * dy + 1);
    const double n[3] = {dx / length, dy / length, 1 / length};
    double occlusion = 1;
    // Adds how far each of the eight neighbours rises above the centre; t = sum * amplitude / 8
    // and alpha = 1 - t / sqrt(t² + 1), so t = 1 gives about 0.293. Nothing above the centre, or a
    // negative amplitude, leaves alpha at 1.
    if (flags & ZOLK_NORMALMAP_COMPUTE_OCCLUSION) {
        double sum = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0)
                    sum += std::max(0.0, HeightAt(m, x + i, y + j, flags) - centre);
        const double t = sum * amplitude / 8;
        if (t > 0)
            occlusion = 1 - t / std::sqrt(t * t + 1);
    }
    // Inversion flips all three components, so a flat map gives blue 0 instead of 1.
    const double sign = flags & ZOLK_NORMALMAP_INVERTSIGN ? -1 : 1;
    return {(1 + sign * n[0]) / 2, (1 + sign * n[1]) / 2, (1 + sign * n[2]) / 2, occlusion};
}

// Whether `code` is what an unsigned n-bit channel holds for `value` with the dither offset of texel
// (x, y): truncate(value * (2^n - 1) + offset). Values within single-precision rounding of a step
// may land on either side of it.
bool CodeMatches(std::uint32_t code, double value, int bits, UINT x, UINT y)
{
    // For 8 bits the scale is 255 and the slack about 0.001, so a sum within 0.001 of a whole
    // number accepts the codes on both sides. The dither offset is one of sixteen table entries,
    // picked by the low two bits of x and y.
    const double scale = double((1u << bits) - 1u);
    const double sum = value * scale + double(kDitherOnTable[(y & 3) * 8 + (x & 3)]);
    const double slack = 4e-6 * scale + 1e-6;
    // Clamping holds sums below 0 or above the top code at 0 or the channel maximum.
    const auto clampCode = [&](double s) { return std::uint32_t(std::clamp(std::floor(s), 0.0, scale)); };
    return code >= clampCode(sum - slack) && code <= clampCode(sum + slack);
}

// --- Height maps and formats -------------------------------------------------------------------------

// 8-bit height codes of a level of width x height.
using HeightCodes = std::function<BYTE(int x, int y, int width, int height)>;

// A constant height, so every normal points straight up.
BYTE Flat(int, int, int, int) { return 200; }
// Rises 7 codes per column and 3 per row; on 16 x 8 it peaks at 15 * 7 + 7 * 3 + 20 = 146, within
// a byte.
BYTE Slope(int x, int y, int, int) { return BYTE(x * 7 + y * 3 + 20); }
// A V across each row, lowest at the middle columns where |2x - width + 1| = 1, and symmetric on
// every level because it uses that level's width.
BYTE Ridge(int x, int y, int width, int) { return BYTE(std::abs(2 * x - width + 1) * 9 + y * 2); }
// Scrambles the coordinates with multiplications, XOR and a shift, keeping the top byte for
// repeatable uneven heights.
BYTE Noise(int x, int y, int, int)
{
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return BYTE(h >> 24);
}

// A height source: how a texel is written from a code, and what each channel decodes to.
struct Source {
    const char* name;
    D3DFORMAT format;
    UINT bytes;
    DWORD channel;
};

// The texel bytes of code c, and the height the chosen channel gives.
DWORD SourceTexel(D3DFORMAT format, BYTE c)
{
    // How code c is stored per format. For c = 200, R5G6B5 puts 200 >> 3 = 25 in red and blue and
    // 200 >> 2 = 50 in green, giving texel 25 << 11 | 50 << 5 | 25 = 0xCE59.
    switch (format) {
    case D3DFMT_L8:
        return c;
    case D3DFMT_A8L8:
        return DWORD(c) << 8 | BYTE(255 - c);  // heights in alpha, the inverse in luminance
    case D3DFMT_R5G6B5:
        return DWORD(c >> 3) << 11 | DWORD(c >> 2) << 5 | DWORD(c >> 3);
    default:  // A8R8G8B8 and X8R8G8B8: red c, green 255 - c, blue c / 2, alpha c / 3
        return DWORD(c / 3) << 24 | DWORD(c) << 16 | DWORD(255 - c) << 8 | DWORD(c / 2);
    }
}

// The value the chosen channel decodes to, following SourceTexel's layout channel by channel. L8
// reads the same in red, green and blue, and alpha is 1 where the format stores none.
double SourceHeight(D3DFORMAT format, DWORD channel, BYTE c)
{
    double r = 0, g = 0, b = 0, a = 1;
    switch (format) {
    case D3DFMT_L8:
        r = g = b = c / 255.0;
        break;
    case D3DFMT_A8L8:
        r = g = b = (255 - c) / 255.0;
        a = c / 255.0;
        break;
    case D3DFMT_R5G6B5:
        r = (c >> 3) / 31.0;
        g = (c >> 2) / 63.0;
        b = (c >> 3) / 31.0;
        break;
    default:
        r = c / 255.0;
        g = (255 - c) / 255.0;
        b = (c / 2) / 255.0;
        // The integer divisions match the truncated codes SourceTexel stores.
        a = format == D3DFMT_A8R8G8B8 ? (c / 3) / 255.0 : 1.0;
        break;
    }
    switch (channel) {
    case ZOLK_CHANNEL_RED:
        return r;
    case ZOLK_CHANNEL_GREEN:
        return g;
    case ZOLK_CHANNEL_BLUE:
        return b;
    case ZOLK_CHANNEL_ALPHA:
        return a;
    default:
        // The weights add up to 1, so a gray source gives its gray value. A8R8G8B8 with c = 200
        // gives about 0.2125 * 0.784 + 0.7154 * 0.216 + 0.0721 * 0.392 ≈ 0.349.
        return 0.0721 * b + 0.7154 * g + 0.2125 * r;
    }
}

// Texel size of the source formats SourceTexel handles; any other format is taken as 4 bytes.
UINT BytesOf(D3DFORMAT format)
{
    return format == D3DFMT_L8 ? 1 : format == D3DFMT_A8L8 || format == D3DFMT_R5G6B5 ? 2 : 4;
}

// Writes the codes into every level of `texture` and returns the heights of `channel` per level.
std::vector<Heights> WriteHeightMap(IDirect3DTexture8* texture, const HeightCodes& codes, DWORD channel)
{
    // Each level is locked whole, written row by row through the endpoint's pitch, and released
    // when its iteration ends. The codes get the level's own size. The result holds one Heights
    // per level in level order, as ExpectNormals indexes it.
    std::vector<Heights> levels;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        ComPtr<IDirect3DSurface8> surface;
        texture->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf());
        SurfaceLock lock;
        BlitEndpoint endpoint;
        EXPECT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, 0), S_OK);
        Heights m{int(desc.Width), int(desc.Height), {}};
        const UINT bytes = BytesOf(desc.Format);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const BYTE c = codes(x, y, m.width, m.height);
                const DWORD texel = SourceTexel(desc.Format, c);
                std::memcpy(static_cast<BYTE*>(endpoint.pixels) + std::ptrdiff_t(endpoint.rowPitch) * y + x * bytes,
                            &texel, bytes);
                m.values.push_back(SourceHeight(desc.Format, channel, c));
            }
        levels.push_back(std::move(m));
    }
    return levels;
}

// The channel layout of a destination: shift and width of red, green, blue and alpha.
struct Layout {
    // Red, green, blue, alpha; a width of 0 marks a channel the format lacks.
    int shift[4], bits[4];
};

// A2B10G10R10 keeps red in the low bits and 2 alpha bits at the top. R5G6B5 and X8R8G8B8 have no
// alpha, so it goes unchecked, and any other format is read as A8R8G8B8.
Layout LayoutOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A2B10G10R10:
        return {{0, 10, 20, 30}, {10, 10, 10, 2}};
    case D3DFMT_R5G6B5:
        return {{11, 5, 0, 0}, {5, 6, 5, 0}};
    case D3DFMT_X8R8G8B8:
        return {{16, 8, 0, 0}, {8, 8, 8, 0}};
    default:
        return {{16, 8, 0, 24}, {8, 8, 8, 8}};
    }
}

// Compares every level of `normals` with the reference normals of `heights`.
void ExpectNormals(IDirect3DTexture8* normals, const std::vector<Heights>& heights, DWORD flags, double amplitude)
{
    // Reads each level into tightly packed rows, splits every texel by LayoutOf, and checks each
    // code with CodeMatches against ReferenceTexel on that level's heights. All mismatches of a
    // level are counted, but only the first eight are reported in detail.
    for (UINT level = 0; level < normals->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        normals->GetLevelDesc(level, &desc);
        const Layout layout = LayoutOf(desc.Format);
        // Only R5G6B5 among the destinations decoded here has 2-byte texels.
        const UINT bytes = desc.Format == D3DFMT_R5G6B5 ? 2 : 4;
        ComPtr<IDirect3DSurface8> surface;
        normals->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf());
        const auto rows = ReadRows(surface.Get(), desc.Width * bytes, desc.Height);
        int mismatches = 0;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                DWORD texel = 0;
                std::memcpy(&texel, &rows[(y * desc.Width + x) * bytes], bytes);
                const Expected e = ReferenceTexel(heights[level], int(x), int(y), flags, amplitude);
                const double values[4] = {e.r, e.g, e.b, e.a};
                for (int c = 0; c < 4; ++c) {
                    if (layout.bits[c] == 0)
                        continue;
                    // In A2B10G10R10, for example, green is (texel >> 10) & 1023.
                    const std::uint32_t code = (texel >> layout.shift[c]) & ((1u << layout.bits[c]) - 1u);
                    if (!CodeMatches(code, values[c], layout.bits[c], x, y) && ++mismatches <= 8)
                        ADD_FAILURE() << "level " << level << " texel " << x << "," << y << " channel " << c
                                      << ": code " << code << ", expected " << values[c] << " of "
                                      << ((1u << layout.bits[c]) - 1u);
                }
            }
        EXPECT_EQ(mismatches, 0) << "level " << level;
    }
}

// --- Against the reference ------------------------------------------------------------------------------

struct MapCase {
    const char* name;
    BYTE (*codes)(int, int, int, int);
    float amplitude;
};
// The amplitude scales height differences; on the flat map it changes nothing, since every
// difference is zero.
constexpr MapCase kMaps[] = {
    {"flat", Flat, 8.0f},
    {"slope", Slope, 6.0f},
    {"ridge", Ridge, 3.0f},
    {"noise", Noise, 2.5f},
};
// Each flag alone, ZOLK_NORMALMAP_MIRROR, and everything at once, so every edge rule meets
// inversion and occlusion.
constexpr DWORD kFlagSets[] = {
    0,
    ZOLK_NORMALMAP_MIRROR_U,
    ZOLK_NORMALMAP_MIRROR_V,
    ZOLK_NORMALMAP_MIRROR,
    ZOLK_NORMALMAP_INVERTSIGN,
    ZOLK_NORMALMAP_COMPUTE_OCCLUSION,
    ZOLK_NORMALMAP_MIRROR | ZOLK_NORMALMAP_INVERTSIGN | ZOLK_NORMALMAP_COMPUTE_OCCLUSION,
};

TEST_F(NormalMapTest, MatchesTheReferenceForEveryMapAndFlagOnEveryLevel)
{
    // The five levels run 16 x 8, 8 x 4, 4 x 2, 2 x 1, 1 x 1, so thin and single-texel levels are
    // covered. Each level must match the reference on that level's own heights.
    auto source = Texture(16, 8, 5, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    auto normals = Texture(16, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    for (const MapCase& map : kMaps) {
        // Heights are written once per map and reused for every flag set; each call overwrites all
        // levels of `normals`.
        const auto heights = WriteHeightMap(source.Get(), map.codes, ZOLK_CHANNEL_RED);
        for (const DWORD flags : kFlagSets) {
            SCOPED_TRACE(testing::Message() << map.name << " flags 0x" << std::hex << flags);
            ASSERT_EQ(
                ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, flags, ZOLK_CHANNEL_RED, map.amplitude),
                S_OK);
            ExpectNormals(normals.Get(), heights, flags, map.amplitude);
        }
    }
}

// Ten bits per channel show the normals more closely, and a negative amplitude turns them over.
TEST_F(NormalMapTest, MatchesTheReferenceInTenBitChannels)
{
    // 12 x 10 is not a power of two, and L8 read as luminance gives the gray value itself because
    // the weights add up to 1.
    auto source = Texture(12, 10, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    auto normals = Texture(12, 10, 1, 0, D3DFMT_A2B10G10R10, D3DPOOL_MANAGED);
    for (const MapCase& map : kMaps) {
        const auto heights = WriteHeightMap(source.Get(), map.codes, ZOLK_CHANNEL_LUMINANCE);
        // The map's own amplitude; its negative, which turns dx and dy over and leaves occlusion
        // at 1; and a steep 40 that tips normals close to horizontal.
        for (const float amplitude : {map.amplitude, -map.amplitude, 40.0f}) {
            for (const DWORD flags : kFlagSets) {
                SCOPED_TRACE(testing::Message()
                             << map.name << " amplitude " << amplitude << " flags 0x" << std::hex << flags);
                ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, flags, ZOLK_CHANNEL_LUMINANCE,
                                               amplitude),
                          S_OK);
                ExpectNormals(normals.Get(), heights, flags, amplitude);
            }
        }
    }
}

TEST_F(NormalMapTest, ReadsTheChosenChannel)
{
    struct Case {
        D3DFORMAT format;
        DWORD channel;
    };
    // Covers each channel of A8R8G8B8 and the alpha of X8R8G8B8, which is always 1 and so a flat
    // map. It also covers both channels of A8L8, where green reads the inverted luminance, and
    // R5G6B5's 6-bit green and its luminance.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, ZOLK_CHANNEL_RED},       {D3DFMT_A8R8G8B8, ZOLK_CHANNEL_GREEN},
        {D3DFMT_A8R8G8B8, ZOLK_CHANNEL_BLUE},      {D3DFMT_A8R8G8B8, ZOLK_CHANNEL_ALPHA},
        {D3DFMT_A8R8G8B8, ZOLK_CHANNEL_LUMINANCE}, {D3DFMT_X8R8G8B8, ZOLK_CHANNEL_ALPHA},
        {D3DFMT_A8L8, ZOLK_CHANNEL_ALPHA},         {D3DFMT_A8L8, ZOLK_CHANNEL_GREEN},
        {D3DFMT_R5G6B5, ZOLK_CHANNEL_GREEN},       {D3DFMT_R5G6B5, ZOLK_CHANNEL_LUMINANCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " channel " << c.channel);
        auto source = Texture(8, 8, 2, 0, c.format, D3DPOOL_MANAGED);
        auto normals = Texture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        const auto heights = WriteHeightMap(source.Get(), Noise, c.channel);
        ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, ZOLK_NORMALMAP_COMPUTE_OCCLUSION,
                                       c.channel, 3.0f),
                  S_OK);
        ExpectNormals(normals.Get(), heights, ZOLK_NORMALMAP_COMPUTE_OCCLUSION, 3.0);
    }
}

TEST_F(NormalMapTest, DefaultsAreNoFlagsAndTheRedChannel)
{
    // ZOLK_DEFAULT for flags and channel must give what flags 0 and the red channel give.
    auto source = Texture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto normals = Texture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const auto heights = WriteHeightMap(source.Get(), Ridge, ZOLK_CHANNEL_RED);
    ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, ZOLK_DEFAULT, ZOLK_DEFAULT, 5.0f), S_OK);
    ExpectNormals(normals.Get(), heights, 0, 5.0);
}

// A flat map points straight up (down when inverted): exactly (0.5, 0.5, 1) or (0.5, 0.5, 0), and
// alpha 1 even with occlusion.
TEST_F(NormalMapTest, FlatMapsPointStraightUp)
{
    // With no height differences, dx = dy = 0 whatever the amplitude or edge rule. Red and green
    // are 0.5, blue is 1 (0 inverted), and occlusion leaves alpha at 1.
    for (const DWORD flags : kFlagSets) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        auto source = Texture(8, 8, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
        auto normals = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        WriteHeightMap(source.Get(), Flat, ZOLK_CHANNEL_RED);
        ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, flags, ZOLK_CHANNEL_RED, 100.0f), S_OK);
        const auto texels = ReadTexels32(Level(normals.Get(), 0).Get());
        const DWORD blue = flags & ZOLK_NORMALMAP_INVERTSIGN ? 0 : 255;
        for (UINT i = 0; i < 64; ++i) {
            const UINT x = i % 8, y = i / 8;
            const float offset = kDitherOnTable[(y & 3) * 8 + (x & 3)];
            // 0.5 * 255 = 127.5 plus the texel's dither offset, truncated.
            const DWORD half = DWORD(127.5f + offset);
            EXPECT_EQ(texels[i], 0xFF000000u | half << 16 | half << 8 | blue) << "texel " << x << "," << y;
        }
    }
}

// A map that rises only in its last column: without a mirror flag column 0 sees that column as its
// left neighbour and slopes; with MIRROR_U it stays flat, and the last column keeps the slope toward
// the inside.
TEST_F(NormalMapTest, EdgesWrapAroundUnlessMirrored)
{
    // Column 7 holds 255 (height 1) and every other column 0; the two rows are equal, so dy is 0
    // everywhere.
    auto source = Texture(8, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    auto normals = Texture(8, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    WriteHeightMap(
        source.Get(), [](int x, int, int, int) { return BYTE(x == 7 ? 255 : 0); }, ZOLK_CHANNEL_RED);
    // Reads the whole level on each call and returns red of texel x in row 0.
    const auto red = [&](UINT x) { return (ReadTexels32(Level(normals.Get(), 0).Get())[x] >> 16) & 0xFF; };
    ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, 0, ZOLK_CHANNEL_RED, 2.0f), S_OK);
    // n.x = 1 / sqrt(2) at column 0 (left neighbour 1, right 0); -1 / sqrt(2) at column 6.
    EXPECT_EQ(red(0), DWORD((1 + 1 / std::sqrt(2.0f)) * 0.5f * 255 + kDitherOnTable[0]));
    // Row 0 picks dither entry x & 3: 2 for column 6, and 3 for column 7 below.
    EXPECT_EQ(red(6), DWORD((1 - 1 / std::sqrt(2.0f)) * 0.5f * 255 + kDitherOnTable[2]));
    ASSERT_EQ(
        ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, ZOLK_NORMALMAP_MIRROR_U, ZOLK_CHANNEL_RED, 2.0f),
        S_OK);
    // With MIRROR_U, column 0's left neighbour is 2 * 0 - 0 = 0, so it is flat like its right
    // neighbour.
    EXPECT_EQ(red(0), DWORD(127.5f + kDitherOnTable[0]));
    // The last column: one-sided difference (0 - 1) * 2, n.x = -2 / sqrt(5), as steep as column 6.
    EXPECT_EQ(red(7), DWORD((1 - 2 / std::sqrt(5.0f)) * 0.5f * 255 + kDitherOnTable[3]));
}

// A uniform slope keeps exactly the same normal up to a mirrored edge, and a flat row stays flat.
TEST(NormalMapRows, UniformSlopesAndFlatRowsContinueAcrossExtendedEdges)
{
    // The row gets width + 2 heights, one extended texel on each side: 2 * 0.25 - 0.5 = 0 at the
    // left and 2 * 1.0 - 0.75 = 1.25 at the right.
    const ZolkColor line[4] = {{0.25f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0.75f, 0, 0, 1}, {1.0f, 0, 0, 1}};
    float current[6], above[6], below[6];
    ReadHeightRow(line, 4, ZOLK_CHANNEL_RED, EdgeMode::Extend, current);
    EXPECT_EQ(current[0], 0.0f);
    EXPECT_EQ(current[5], 1.25f);
    // Rows that rise by 0.125 per row: the row above the first is extended from the one below.
    for (int i = 0; i < 6; ++i)
        below[i] = current[i] + 0.125f;
    // Gives 2 * current - below, here current - 0.125; all these values are exact in float, so
    // plain equality holds.
    ExtendHeightRow(current, below, 4, above);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(above[i], current[i] - 0.125f) << i;
    ZolkColor out[4];
    for (const bool occlusion : {false, true}) {
        // Amplitude, inversion, occlusion. With the slope continued past both edges every texel
        // sees the same differences, so all four outputs must equal texel 0 exactly.
        ComputeNormalRow(above, current, below, 4, {3.0f, false, occlusion}, out);
        for (int x = 1; x < 4; ++x) {
            EXPECT_EQ(out[x].r, out[0].r) << x;
            EXPECT_EQ(out[x].g, out[0].g) << x;
            EXPECT_EQ(out[x].b, out[0].b) << x;
            EXPECT_EQ(out[x].a, out[0].a) << x;
        }
        EXPECT_LT(out[0].r, 0.5f);  // rising to the right tilts the normal to the left
    }

    const ZolkColor flat[3] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    // Extending a row against itself returns it unchanged, so the same row above and below keeps
    // the map flat. Inversion makes blue 0, and with nothing above the centre alpha stays 1
    // despite amplitude 50.
    for (const UINT width : {1u, 2u, 3u}) {
        ReadHeightRow(flat, width, ZOLK_CHANNEL_LUMINANCE, EdgeMode::Extend, current);
        ExtendHeightRow(current, current, width, above);
        ComputeNormalRow(above, current, above, width, {50.0f, true, true}, out);
        for (UINT x = 0; x < width; ++x) {
            EXPECT_EQ(out[x].r, 0.5f);
            EXPECT_EQ(out[x].g, 0.5f);
            EXPECT_EQ(out[x].b, 0.0f);
            EXPECT_EQ(out[x].a, 1.0f);
        }
    }
}

// The rows that normalise four texels at a time agree bit for bit with one ZolkVec3Normalize call per
// texel, on ordinary slopes and on the values that take the short-vector and overflow branches.
TEST(NormalMapRows, PackedRowsMatchThePerTexelCallBitForBit)
{
    ASSERT_TRUE(PackedNormaliseIsBound()) << "the SSE2 routine is bound on any x86-64 processor by default";
    // Zeros of both signs, tiny, huge, infinite, NaN and denormal values.
    const float specials[] = {0.0f, -0.0f, 1e-30f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 1e-45f, 3.4e38f};
    std::uint32_t seed = 7;
    // A fixed-seed linear congruential generator, so every run draws the same rows.
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    // Widths 1 to 13 give every remainder modulo four, so partial groups at the row end are
    // covered.
    for (const bool withSpecials : {false, true})
        for (const float amplitude : {1.0f, -3.5f, 0.0f, 1e20f, 1e-20f})
            for (UINT width = 1; width <= 13; ++width) {
                // Each row holds width + 2 heights, the edge neighbours included; with specials,
                // about one entry in four is drawn from them.
                std::vector<float> rows[3];
                for (auto& row : rows)
                    for (UINT x = 0; x < width + 2; ++x)
                        row.push_back(withSpecials && next() % 4 == 0 ? specials[next() % std::size(specials)]
                                                                      : float(next() % 1000) / 999.0f);
                for (const bool invert : {false, true})
                    for (const bool occlusion : {false, true}) {
                        std::vector<ZolkColor> packed(width), perTexel(width);
                        const NormalRowOptions options{amplitude, invert, occlusion, true};
                        ComputeNormalRow(rows[0].data(), rows[1].data(), rows[2].data(), width, options, packed.data());
                        ComputeNormalRowPerTexel(rows[0].data(), rows[1].data(), rows[2].data(), width, options,
                                                 perTexel.data());
                        // memcmp compares bits, so NaN payloads and signed zeros must match too.
                        EXPECT_EQ(std::memcmp(packed.data(), perTexel.data(), width * sizeof(ZolkColor)), 0)
                            << "width " << width << " amplitude " << amplitude << " invert " << invert << " occlusion "
                            << occlusion << " specials " << withSpecials;
                    }
            }
}

// Single rows and columns under each edge rule.
TEST_F(NormalMapTest, ThinMapsMatchTheReference)
{
    // Where a dimension is 1, a mirror flag keeps that texel's own height and wrapping lands on
    // the same texel, so the difference along it is zero.
    for (const auto& [w, h] : {std::pair{1u, 8u}, std::pair{8u, 1u}, std::pair{2u, 2u}, std::pair{1u, 1u}}) {
        auto source = Texture(w, h, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
        auto normals = Texture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        const auto heights = WriteHeightMap(source.Get(), Noise, ZOLK_CHANNEL_RED);
        for (const DWORD flags : kFlagSets) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " flags 0x" << std::hex << flags);
            ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, flags, ZOLK_CHANNEL_RED, 4.0f), S_OK);
            ExpectNormals(normals.Get(), heights, flags, 4.0);
        }
    }
}

// A texture can be its own height map: the heights are read from a copy taken before writing.
TEST_F(NormalMapTest, ATextureCanBeItsOwnHeightMap)
{
    // Both pools; the lock tests show default-pool levels are read and written through scratch
    // copies.
    for (const D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
        SCOPED_TRACE(testing::Message() << "pool " << pool);
        auto texture = Texture(16, 16, 3, 0, D3DFMT_A8R8G8B8, pool);
        auto source = Texture(16, 16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        const auto heights = WriteHeightMap(source.Get(), Ridge, ZOLK_CHANNEL_RED);
        // Unfiltered copies of equal size and format, so `texture` holds exactly `heights` before
        // the call.
        for (UINT level = 0; level < 3; ++level)
            ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(texture.Get(), level).Get(), nullptr, nullptr,
                                                 Level(source.Get(), level).Get(), nullptr, nullptr, ZOLK_FILTER_NONE,
                                                 0),
                      S_OK);
        const DWORD flags = ZOLK_NORMALMAP_COMPUTE_OCCLUSION | ZOLK_NORMALMAP_MIRROR_V;
        // Destination and source are one texture; the result must still match heights taken before
        // any level was overwritten.
        ASSERT_EQ(ZolkComputeNormalMap(texture.Get(), texture.Get(), nullptr, flags, ZOLK_CHANNEL_RED, 2.0f), S_OK);
        ExpectNormals(texture.Get(), heights, flags, 2.0);
    }
}

// Every profile: the legacy device's 32-bit formats in the default pool (written through scratch
// copies), the minimal device's 16-bit single-level textures.
TEST_F(NormalMapTest, WorksOnEveryProfile)
{
    struct Case {
        DeviceProfile profile;
        D3DFORMAT source, destination;
        D3DPOOL pool;
        UINT size, levels;
    };
    // The legacy device gets 32-bit default-pool textures; the minimal device gets single-level 16
    // x 16 R5G6B5 in both pools.
    const Case cases[] = {
        {DeviceProfile::Full, D3DFMT_L8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, 32, 6},
        {DeviceProfile::Legacy, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 32, 6},
        {DeviceProfile::Minimal, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, 16, 1},
        {DeviceProfile::Minimal, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ProfileName(c.profile) << " pool " << c.pool);
        // `source` and `normals` of the previous case were released when its iteration ended, so
        // the old device can be torn down before CreateFor builds one for this profile.
        TearDown();
        CreateFor(c.profile);
        auto source = Texture(c.size, c.size, c.levels, 0, c.source, D3DPOOL_MANAGED);
        auto normals = Texture(c.size, c.size, c.levels, 0, c.destination, c.pool);
        ASSERT_TRUE(source && normals);
        // Green reads the luminance of L8, the inverted code of X8R8G8B8 and the 6-bit green of
        // R5G6B5.
        const auto heights = WriteHeightMap(source.Get(), Slope, ZOLK_CHANNEL_GREEN);
        ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, ZOLK_NORMALMAP_COMPUTE_OCCLUSION,
                                       ZOLK_CHANNEL_GREEN, 4.0f),
                  S_OK);
        ExpectNormals(normals.Get(), heights, ZOLK_NORMALMAP_COMPUTE_OCCLUSION, 4.0);
    }
}

// The red channel of a surface as its codec decodes it.
Heights DecodedRed(IDirect3DSurface8* surface)
{
    // Block-compressed and 422 formats need not keep a filled ramp exactly, so the reference
    // heights come from decoding the level through CreatePixelCodec. The read-only lock is
    // released on return.
    SurfaceLock lock;
    BlitEndpoint endpoint;
    EXPECT_EQ(lock.Lock(endpoint, surface, nullptr, nullptr, 0, LOCK_READ_ONLY), S_OK);
    const PixelCodecPtr codec = CreatePixelCodec(endpoint);
    Heights m{int(codec->width), int(codec->height), {}};
    std::vector<ZolkColor> row(codec->width);
    for (UINT y = 0; y < codec->height; ++y) {
        EXPECT_EQ(codec->DecodeRow(y, 0, row.data()), S_OK);
        for (const ZolkColor& c : row)
            m.values.push_back(c.r);
    }
    return m;
}

void Gray(ZolkVector4* out, const ZolkVector2* c, const ZolkVector2*, LPVOID)
{
    *out = ZolkVector4(c->x, c->x, c->x, 1.0f);
}

// Block-compressed and packed-422 textures on either side.
TEST_F(NormalMapTest, BlockCompressedAndYuvTexturesOnEitherSide)
{
    // One flat L8 chain of four levels serves the block formats; the 422 formats use a single
    // level, so they get a separate single-level source.
    auto flat = Texture(8, 8, 4, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    WriteHeightMap(flat.Get(), Flat, ZOLK_CHANNEL_RED);
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_YUY2, D3DFMT_UYVY}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const UINT levels = format == D3DFMT_YUY2 || format == D3DFMT_UYVY ? 1 : 4;
        // Copying the ComPtr shares `flat`, whose heights are already written.
        auto source = levels == 4 ? flat : Texture(8, 8, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
        if (levels == 1)
            WriteHeightMap(source.Get(), Flat, ZOLK_CHANNEL_RED);
        auto normals = Texture(8, 8, levels, 0, format, D3DPOOL_MANAGED);
        ASSERT_EQ(ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, 0, ZOLK_CHANNEL_RED, 1.0f), S_OK);
        // Decoded again, every texel is close to (0.5, 0.5, 1).
        auto copy = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        // Level 0 is decoded by an unfiltered copy into A8R8G8B8.
        ASSERT_EQ(ZolkLoadSurfaceFromSurface(Level(copy.Get(), 0).Get(), nullptr, nullptr,
                                             Level(normals.Get(), 0).Get(), nullptr, nullptr, ZOLK_FILTER_NONE, 0),
                  S_OK);
        for (const DWORD texel : ReadTexels32(Level(copy.Get(), 0).Get())) {
            // The tolerances allow for block compression and shared 422 chroma around the ideal
            // (0.5, 0.5, 1) in 8-bit codes.
            EXPECT_NEAR(int((texel >> 16) & 0xFF), 128, 6) << std::hex << texel;
            EXPECT_NEAR(int((texel >> 8) & 0xFF), 128, 6) << std::hex << texel;
            EXPECT_GE(int(texel & 0xFF), 248) << std::hex << texel;
        }

        // As a height source: a ramp in red, against the heights its codec decodes.
        auto ramp = Texture(8, 8, levels, 0, format, D3DPOOL_MANAGED);
        ASSERT_EQ(ZolkFillTexture(ramp.Get(), Gray, nullptr), S_OK);
        const Heights m = DecodedRed(Level(ramp.Get(), 0).Get());
        auto rampNormals = Texture(8, 8, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        // Only level 0's red channel is compared, against the reference from the decoded heights.
        ASSERT_EQ(ZolkComputeNormalMap(rampNormals.Get(), ramp.Get(), nullptr, ZOLK_NORMALMAP_MIRROR_U,
                                       ZOLK_CHANNEL_RED, 2.0f),
                  S_OK);
        const auto texels = ReadTexels32(Level(rampNormals.Get(), 0).Get());
        for (UINT i = 0; i < 64; ++i) {
            const Expected e = ReferenceTexel(m, int(i % 8), int(i / 8), ZOLK_NORMALMAP_MIRROR_U, 2.0);
            EXPECT_TRUE(CodeMatches((texels[i] >> 16) & 0xFF, e.r, 8, i % 8, i / 8)) << "texel " << i;
        }
    }
}

// --- Errors ----------------------------------------------------------------------------------------

TEST_F(NormalMapTest, ArgumentErrors)
{
    // Every texture is 8 x 8 with two levels except `wider` (16 wide) and `fewerLevels` (one
    // level), which break the size and level-count match.
    auto l8 = Texture(8, 8, 2, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    auto argb = Texture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto a8 = Texture(8, 8, 2, 0, D3DFMT_A8, D3DPOOL_MANAGED);
    auto g16r16 = Texture(8, 8, 2, 0, D3DFMT_G16R16, D3DPOOL_MANAGED);
    auto r3g3b2 = Texture(8, 8, 2, 0, D3DFMT_R3G3B2, D3DPOOL_MANAGED);
    auto p8 = Texture(8, 8, 2, 0, D3DFMT_P8, D3DPOOL_MANAGED);
    auto v8u8 = Texture(8, 8, 2, 0, D3DFMT_V8U8, D3DPOOL_MANAGED);
    auto wider = Texture(16, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto fewerLevels = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    struct Case {
        const char* name;
        IDirect3DTexture8 *destination, *source;
        DWORD flags, channel;
        HRESULT result;
    };
    // Rejected: null textures, unknown or low flag bits, channels 0, 3 and 32, A8, G16R16 and P8
    // destinations, a V8U8 source, and a width or level-count mismatch. Accepted: an R3G3B2
    // destination, a P8 source, and flags 0x1B0000 with the luminance channel.
    const Case cases[] = {
        {"null destination", nullptr, l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"null source", argb.Get(), nullptr, 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"unknown flag", argb.Get(), l8.Get(), 0x40000, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"low flag bit", argb.Get(), l8.Get(), 0x1, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"channel 3", argb.Get(), l8.Get(), 0, 3, D3DERR_INVALIDCALL},
        {"channel 0", argb.Get(), l8.Get(), 0, 0, D3DERR_INVALIDCALL},
        {"channel 32", argb.Get(), l8.Get(), 0, 32, D3DERR_INVALIDCALL},
        {"A8 destination", a8.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"G16R16 destination", g16r16.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"P8 destination", p8.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"signed source", argb.Get(), v8u8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"other width", wider.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"other level count", fewerLevels.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, D3DERR_INVALIDCALL},
        {"R3G3B2 destination (two blue bits)", r3g3b2.Get(), l8.Get(), 0, ZOLK_CHANNEL_RED, S_OK},
        {"palettised source", argb.Get(), p8.Get(), 0, ZOLK_CHANNEL_RED, S_OK},
        {"every flag", argb.Get(), l8.Get(), 0x1B0000, ZOLK_CHANNEL_LUMINANCE, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZolkComputeNormalMap(c.destination, c.source, nullptr, c.flags, c.channel, 1.0f), c.result) << c.name;
}

// `successes` is the countdown set before each call and is raised after each failed call until one
// succeeds, so each attempt fails at a later point. Every failed attempt must report
// E_OUTOFMEMORY.
TEST_F(NormalMapTest, AllocationFailuresAreReported)
{
    auto source = Texture(8, 8, 4, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    auto normals = Texture(8, 8, 4, 0, D3DFMT_DXT5, D3DPOOL_DEFAULT);
    WriteHeightMap(source.Get(), Noise, ZOLK_CHANNEL_RED);
    long successes = 0;
    for (;; ++successes) {
        SetAllocationFailureCountdown(successes);
        const HRESULT hr = ZolkComputeNormalMap(normals.Get(), source.Get(), nullptr, 0, ZOLK_CHANNEL_RED, 1.0f);
        // Cleared right after the call, so the test's own allocations never fail.
        SetAllocationFailureCountdown(-1);
        if (hr == S_OK)
            break;
        ASSERT_EQ(hr, E_OUTOFMEMORY) << "after " << successes << " allocations";
    }
    // More than four failed attempts before success means the call allocates at least five times
    // on this DXT5 default-pool path.
    EXPECT_GT(successes, 4);
}

}  // namespace
}  // namespace zolk::test
