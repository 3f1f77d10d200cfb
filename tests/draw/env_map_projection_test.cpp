// Sphere, hemisphere and parabolic maps made from six rendered faces, every texel checked against a
// projection of its direction written here from the textbook formulas of each map and the
// platform's cube-face conventions, not from the library's tables.
#include <algorithm>
#include <cmath>
#include <set>

#include "tests/draw/render_fixture.h"

namespace zolk::testing {
namespace {

constexpr UINT kSize = 64;
constexpr DWORD kUntouched = 0x00000000;
constexpr DWORD kFaceColors[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

enum class Kind { Sphere, Hemisphere, Parabolic };

struct Direction {
    double x, y, z;
};

// The direction (in the right-handed map frame, +Z toward the viewer of the map) that a map position
// (x, y) in -1 ... 1 shows, or false where the map shows no direction of its half.
bool DirectionAt(Kind kind, int destination, double x, double y, Direction& d)
{
    const double r2 = x * x + y * y;
    switch (kind) {
    case Kind::Sphere: {
        // A mirror ball seen from +Z: the reflected direction of the normal (x, y, sqrt(1 - r^2)).
        if (r2 > 1.0)
            return false;
        const double nz = std::sqrt(1.0 - r2);
        d = {2.0 * nz * x, 2.0 * nz * y, 2.0 * nz * nz - 1.0};
        return true;
    }
    case Kind::Hemisphere:
        if (r2 > 1.0)
            return false;
        d = {x, y, std::sqrt(1.0 - r2)};
        break;
    case Kind::Parabolic:
        // A paraboloid mirror: any map position is a direction; the unit disc is the near half.
        d = {2.0 * x / (1.0 + r2), 2.0 * y / (1.0 + r2), (1.0 - r2) / (1.0 + r2)};
        break;
    }
    if (destination == 1)
        d.z = -d.z;
    return true;
}

struct FacePoint {
    int face;
    double u, v;
};

// The platform's cube-map face and texel position of a map-frame direction, (x, y, -z) in the cube's
// own convention, by its major axis.
FacePoint CubeFaceOf(const Direction& m)
{
    const double x = m.x, y = m.y, z = -m.z;
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    double sc, tc, ma;
    int face;
    if (ax >= ay && ax >= az) {
        face = x > 0 ? 0 : 1;
        sc = x > 0 ? -z : z, tc = -y, ma = ax;
    } else if (ay >= az) {
        face = y > 0 ? 2 : 3;
        sc = x, tc = y > 0 ? z : -z, ma = ay;
    } else {
        face = z > 0 ? 4 : 5;
        sc = z > 0 ? x : -x, tc = -y, ma = az;
    }
    return {face, (sc / ma + 1.0) / 2.0, (tc / ma + 1.0) / 2.0};
}

// The centre of texel (px, py) of the map square.
double MapX(double px) { return (2.0 * px + 1.0) / kSize - 1.0; }
double MapY(double py) { return 1.0 - (2.0 * py + 1.0) / kSize; }

// Gradient faces: red follows u, green v, blue names the face.
DWORD GradientTexel(int face, UINT i, UINT j)
{
    const DWORD r = DWORD(std::lround(255.0 * (i + 0.5) / kSize));
    const DWORD g = DWORD(std::lround(255.0 * (j + 0.5) / kSize));
    return 0xFF000000u | r << 16 | g << 8 | DWORD(40 * face + 20);
}

// What the texels around one map texel show, sampled over +-`reach` texels.
struct Neighbourhood {
    std::set<int> faces;
    bool allInside = true;  // every sample has a direction of the map's half
    bool anyInside = false;
    double uMin = 1e9, uMax = -1e9, vMin = 1e9, vMax = -1e9;
};

Neighbourhood Around(Kind kind, int destination, UINT px, UINT py, double reach)
{
    Neighbourhood n;
    constexpr int kSteps = 4;
    for (int a = -kSteps; a <= kSteps; ++a)
        for (int b = -kSteps; b <= kSteps; ++b) {
            const double x = MapX(px + reach * a / kSteps), y = MapY(py + reach * b / kSteps);
            Direction d{};
            if (!DirectionAt(kind, destination, x, y, d) || (kind == Kind::Parabolic && x * x + y * y > 1.0)) {
                n.allInside = false;
                continue;
            }
            n.anyInside = true;
            const FacePoint p = CubeFaceOf(d);
            n.faces.insert(p.face);
            n.uMin = std::min(n.uMin, p.u), n.uMax = std::max(n.uMax, p.u);
            n.vMin = std::min(n.vMin, p.v), n.vMax = std::max(n.vMax, p.v);
        }
    return n;
}

int Channel(DWORD c, int shift) { return int((c >> shift) & 0xFF); }

class EnvMapProjectionTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(ZolkCreateRenderToEnvMap(device.Get(), kSize, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN,
                                           map.ReleaseAndGetAddressOf()),
                  S_OK);
        for (int face = 0; face < 6; ++face) {
            gradients[face] = ImageSurface(kSize, kSize, D3DFMT_A8R8G8B8);
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(gradients[face]->LockRect(&locked, nullptr, 0), D3D_OK);
            for (UINT j = 0; j < kSize; ++j)
                for (UINT i = 0; i < kSize; ++i) {
                    const DWORD texel = GradientTexel(face, i, j);
                    std::memcpy(static_cast<BYTE*>(locked.pBits) + j * locked.Pitch + 4 * i, &texel, 4);
                }
            gradients[face]->UnlockRect();
        }
    }
    void TearDown() override
    {
        map.Reset();
        for (auto& gradient : gradients)
            gradient.Reset();
        RenderTest::TearDown();
    }

    // Makes the maps of `kind` from solid or gradient faces and reads them back.
    std::vector<std::vector<DWORD>> MakeMaps(Kind kind, bool gradient, DWORD usage, D3DPOOL pool)
    {
        ComPtr<IDirect3DTexture8> textures[2];
        for (auto& texture : textures) {
            texture = MakeTexture(kSize, kSize, 1, usage, D3DFMT_A8R8G8B8, pool);
            Fill(Level(texture.Get(), 0).Get(), kUntouched);
        }
        const HRESULT begun = kind == Kind::Sphere ? map->BeginSphere(textures[0].Get())
            : kind == Kind::Hemisphere             ? map->BeginHemisphere(textures[0].Get(), textures[1].Get())
                                                   : map->BeginParabolic(textures[0].Get(), textures[1].Get());
        EXPECT_EQ(begun, S_OK);
        for (int face = 0; face < 6; ++face) {
            EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACES(face)), S_OK);
            if (gradient) {
                ComPtr<IDirect3DSurface8> target;
                EXPECT_EQ(device->GetRenderTarget(target.ReleaseAndGetAddressOf()), D3D_OK);
                EXPECT_EQ(device->CopyRects(gradients[face].Get(), nullptr, 0, target.Get(), nullptr), D3D_OK);
            } else {
                EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kFaceColors[face], 1.f, 0), D3D_OK);
            }
        }
        EXPECT_EQ(map->End(), S_OK);
        std::vector<std::vector<DWORD>> maps;
        for (int d = 0; d < (kind == Kind::Sphere ? 1 : 2); ++d)
            maps.push_back(Read(Level(textures[d].Get(), 0).Get()));
        return maps;
    }

    ComPtr<IZolkRenderToEnvMap> map;
    ComPtr<IDirect3DSurface8> gradients[6];
};

// How far around a texel, in texels, a face seam or the edge of a map's half may show: the grid
// that draws the map is straight between its vertices, sixteen cells to a face side, while the
// seams it approximates curve.
constexpr double kSeamReach = 1.5;

struct KindCase {
    const char* name;
    Kind kind;
};
const KindCase kKinds[] = {{"Sphere", Kind::Sphere}, {"Hemisphere", Kind::Hemisphere}, {"Parabolic", Kind::Parabolic}};

class EnvMapKindTest : public EnvMapProjectionTest, public ::testing::WithParamInterface<KindCase> { };

TEST_P(EnvMapKindTest, SolidFacesShowTheFaceOfEveryTexelsDirection)
{
    const Kind kind = GetParam().kind;
    const auto maps = MakeMaps(kind, false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    int exact = 0;
    for (int d = 0; d < int(maps.size()); ++d)
        for (UINT py = 0; py < kSize; ++py)
            for (UINT px = 0; px < kSize; ++px) {
                const DWORD texel = maps[d][py * kSize + px];
                const Neighbourhood n = Around(kind, d, px, py, kSeamReach);
                std::set<int> allowed = n.faces;
                if (kind == Kind::Sphere && !n.allInside)
                    allowed.insert(4);  // between the disc and the square's border: the rim face's middle
                else if (!n.allInside)
                    continue;  // the far side of a hemisphere or parabolic map is not defined texel by texel
                bool matches = false;
                for (int face : allowed)
                    matches = matches || (texel | 0xFF000000u) == kFaceColors[face];
                ASSERT_TRUE(matches) << "map " << d << " texel " << px << "," << py << " is " << std::hex << texel;
                if (allowed.size() == 1) {
                    ASSERT_EQ(texel, kFaceColors[*allowed.begin()]) << "map " << d << " texel " << px << "," << py;
                    ++exact;
                }
            }
    // Most of each map lies away from seams.
    EXPECT_GT(exact, int(maps.size() * kSize * kSize) / 2);
}

TEST_P(EnvMapKindTest, GradientFacesShowTheTexelPositionOfEveryDirection)
{
    const Kind kind = GetParam().kind;
    // Through the destinations' scratch targets this time.
    const auto maps = MakeMaps(kind, true, 0, D3DPOOL_MANAGED);
    double worst = 0;
    for (int d = 0; d < int(maps.size()); ++d)
        for (UINT py = 0; py < kSize; ++py)
            for (UINT px = 0; px < kSize; ++px) {
                const DWORD texel = maps[d][py * kSize + px];
                Neighbourhood n = Around(kind, d, px, py, 1.0);
                if (kind == Kind::Sphere && !n.allInside) {
                    // Outside the disc the rim face's middle; at the rim itself directions bunch up
                    // toward the same point.
                    n.faces.insert(4);
                    n.uMin = std::min(n.uMin, 0.5), n.uMax = std::max(n.uMax, 0.5);
                    n.vMin = std::min(n.vMin, 0.5), n.vMax = std::max(n.vMax, 0.5);
                    if (n.faces.size() > 1)
                        continue;
                } else if (!n.allInside || n.faces.size() > 1) {
                    continue;  // a seam or the edge of the half: covered by the solid test
                }
                const int face = *n.faces.begin();
                ASSERT_EQ(Channel(texel, 0), 40 * face + 20) << "map " << d << " texel " << px << "," << py;
                // Bilinear filtering with clamped addressing of a gradient that is linear in u and v
                // between the outermost texel centres.
                auto expected = [](double t) { return 255.0 * std::clamp(t, 0.5 / kSize, (kSize - 0.5) / kSize); };
                const double rLow = expected(n.uMin), rHigh = expected(n.uMax);
                const double gLow = expected(n.vMin), gHigh = expected(n.vMax);
                constexpr double kRounding = 2.0;
                const int r = Channel(texel, 16), g = Channel(texel, 8);
                worst = std::max({worst, rLow - r, r - rHigh, gLow - g, g - gHigh});
                ASSERT_TRUE(r >= rLow - kRounding && r <= rHigh + kRounding)
                    << "map " << d << " texel " << px << "," << py << " red " << r << " not in " << rLow << "..."
                    << rHigh;
                ASSERT_TRUE(g >= gLow - kRounding && g <= gHigh + kRounding)
                    << "map " << d << " texel " << px << "," << py << " green " << g << " not in " << gLow << "..."
                    << gHigh;
            }
    RecordProperty("worst_excess", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnvMapKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvMapProjectionTest, ParabolicAlphaFadesPastTheNearHalf)
{
    const auto maps = MakeMaps(Kind::Parabolic, false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    for (int d = 0; d < 2; ++d) {
        int faded = 0;
        for (UINT py = 0; py < kSize; ++py)
            for (UINT px = 0; px < kSize; ++px) {
                const double x = MapX(px), y = MapY(py), r = std::sqrt(x * x + y * y);
                const DWORD texel = maps[d][py * kSize + px];
                if (r < 0.9)
                    ASSERT_EQ(texel >> 24, 0xFFu) << px << "," << py;
                else if (r > 1.05 && texel != kUntouched) {
                    ASSERT_LT(texel >> 24, 0xFFu) << px << "," << py;
                    ++faded;
                }
            }
        EXPECT_GT(faded, 0);
    }
}

}  // namespace
}  // namespace zolk::testing
