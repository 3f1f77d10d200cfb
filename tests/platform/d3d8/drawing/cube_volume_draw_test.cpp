// Cube and volume textures drawn through the device on every profile that offers them, every
// pixel checked against the plain samplers the rasteriser's own tests use.
#include <array>
#include <cstring>

#include "tests/platform/d3d8/drawing/drawing_fixture.h"
#include "tests/platform/raster/cube_volume_reference.h"

namespace zolk::platform::testing {
namespace {

using raster::testing::CoordinateRamp;
using raster::testing::kTLVertex3Format;
using raster::testing::RampQuad;
using raster::testing::ReferenceImage;
using raster::testing::ScrambledImage;
using raster::testing::TLVertex3;
using raster::testing::VolumeAddressing;

// The render target is 32 by 32 pixels. Mismatches walks every one of them, and DrawRamp's quad
// covers the whole target at this size.
constexpr UINT kTargetSize = 32;

// Runs once per device profile. SetUp creates a drawable for the profile and reads its caps. Each
// test then decides from the TextureCaps bits whether cube or volume creation must succeed or must
// fail.
class CubeVolumeDrawTest : public DrawingTest, public ::testing::WithParamInterface<DeviceProfile> {
protected:
    void SetUp() override
    {
        CreateDrawable(GetParam(), kTargetSize, kTargetSize);
        // The caps are read once per test. The tests only consult the cube, mip-cube and volume
        // bits.
        ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    }

    // Clears to opaque black and turns culling off, so the quad's winding cannot drop it. Stage 0
    // is set to SELECTARG1 of the texture, so each pixel is the sampled texel with no diffuse
    // modulation. Magnification and minification share `filter`, and mip selection is point, so
    // one level is sampled at a time.
    void DrawRamp(const CoordinateRamp& ramp, DWORD filter)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.f, 0), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MINFILTER, filter), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetVertexShader(kTLVertex3Format), D3D_OK);
        // RampQuad gives the full-target quad the ramp's three-component coordinates. Mismatches
        // reads the same ramp per pixel for the reference.
        const std::vector<TLVertex3> quad = RampQuad(kTargetSize, kTargetSize, ramp);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.data(), sizeof(TLVertex3)), D3D_OK);
    }

    // Pixels whose colour differs from `expected` at their coordinates.
    template <typename Expected>
    int Mismatches(const CoordinateRamp& ramp, Expected expected)
    {
        const std::vector<DWORD> pixels = ReadBack();
        int wrong = 0;
        for (UINT y = 0; y < kTargetSize; ++y)
            for (UINT x = 0; x < kTargetSize; ++x) {
                float c[3];
                ramp.At(float(x), float(y), c);
                // Alpha is masked off because Pixel also drops the top byte. Only the RGB channels
                // are compared.
                const DWORD want = expected(c) & 0xFFFFFF;
                EXPECT_EQ(Pixel(pixels, x, y), want) << "pixel " << x << "," << y;
                // Every mismatch also gets its own EXPECT_EQ with its coordinates. The count lets
                // the caller see the total at a glance.
                wrong += Pixel(pixels, x, y) != want;
                // The scan stops at the fifth wrong pixel, so the returned count is never above 5.
                // Any nonzero count fails the caller's check against 0.
                if (wrong > 4)
                    return wrong;  // enough to see the fault
            }
        return wrong;
    }

    D3DCAPS8 caps{};
};

// Copies a tightly packed image, with texels ordered slice by slice and then row by row, into
// locked memory that honours the device's row and slice pitch. Each row is width times 4 bytes.
// For a 4x4x4 image, the row z=1, y=2 starts at texel (1*4+2)*4 = 24.
void Store(const ReferenceImage& image, BYTE* bits, INT rowPitch, INT slicePitch)
{
    for (int z = 0; z < image.depth; ++z)
        for (int y = 0; y < image.height; ++y)
            std::memcpy(bits + z * slicePitch + y * rowPitch,
                        &image.texels[(size_t(z) * image.height + y) * image.width], size_t(image.width) * 4);
}

// A cube texture of `levels` levels of `size`-texel faces, their texels in `faces`.
HRESULT MakeCube(IDirect3DDevice8* device, UINT size, UINT levels, std::vector<std::array<ReferenceImage, 6>>& faces,
                 ComPtr<IDirect3DCubeTexture8>& cube)
{
    // On a creation failure, the HRESULT is returned and `faces` is left untouched. The tests
    // compare that result with the caps.
    if (const HRESULT hr =
            device->CreateCubeTexture(size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf());
        FAILED(hr))
        return hr;
    // The face table is sized by the level count the device actually made, not by `levels`. The
    // mip test checks that count.
    faces.resize(cube->GetLevelCount());
    for (UINT level = 0; level < faces.size(); ++level)
        for (int f = 0; f < 6; ++f) {
            // Each level halves the edge. A 64-texel cube has 32-texel faces at level 1.
            const int edge = int(size >> level);
            // The seed 10*level+f gives every face of every level its own image. For example,
            // level 1, face 3 uses seed 13.
            faces[level][size_t(f)] = ScrambledImage(edge, edge, 1, DWORD(10 * level + f));
            D3DLOCKED_RECT locked{};
            if (const HRESULT hr = cube->LockRect(D3DCUBEMAP_FACES(f), level, &locked, nullptr, 0); FAILED(hr))
                return hr;
            // A cube face is a single slice, so the slice pitch is 0 and only z=0 is stored.
            Store(faces[level][size_t(f)], static_cast<BYTE*>(locked.pBits), locked.Pitch, 0);
            cube->UnlockRect(D3DCUBEMAP_FACES(f), level);
        }
    return D3D_OK;
}

TEST_P(CubeVolumeDrawTest, CubeTexturesSampleByDirection)
{
    ComPtr<IDirect3DCubeTexture8> cube;
    std::vector<std::array<ReferenceImage, 6>> faces;
    // Creation is tried before the caps are checked. A device without cube support is then
    // required to refuse it, not just skipped.
    const HRESULT created = MakeCube(device.Get(), 8, 1, faces, cube);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) {
        EXPECT_TRUE(FAILED(created));
        return;
    }
    ASSERT_EQ(created, D3D_OK);
    ASSERT_EQ(device->SetTexture(0, cube.Get()), D3D_OK);
    // Magnified across the seams around +z, point and linear.
    const CoordinateRamp around{{-2.0625f, -2.0625f, 1.0f}, {0.125f, 0, 0}, {0, 0.125f, 0}};
    // Both filters use level 0. The reference sampler is told whether to interpolate.
    for (const DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
        DrawRamp(around, filter);
        EXPECT_EQ(Mismatches(around,
                             [&](const float* d) {
                                 return raster::testing::ReferenceCube(faces[0], filter == D3DTEXF_LINEAR, d);
                             }),
                  0)
            << "filter " << filter;
    }
}

TEST_P(CubeVolumeDrawTest, CubeMipLevelsWhereTheDeviceHasThem)
{
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP))
        GTEST_SKIP() << "no cube textures on this device";
    // With mip cubes there are two levels, and the expected image is level 1 (faces.back()).
    // Without them only level 0 exists, and that is what must be sampled.
    const bool mipmaps = (caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) != 0;
    ComPtr<IDirect3DCubeTexture8> cube;
    std::vector<std::array<ReferenceImage, 6>> faces;
    ASSERT_EQ(MakeCube(device.Get(), 64, mipmaps ? 2 : 1, faces, cube), D3D_OK);
    ASSERT_EQ(faces.size(), mipmaps ? 2u : 1u);
    ASSERT_EQ(device->SetTexture(0, cube.Get()), D3D_OK);
    // Face -z seen from a little farther than its own distance, at about two texels of level 0 a pixel.
    const CoordinateRamp minified{{-1.0f, -1.0f, -1.0625f}, {0.0625f, 0, 0}, {0, 0.0625f, 0}};
    // Point filtering keeps the expectation to a single texel per pixel, from whichever level the
    // reference is given.
    DrawRamp(minified, D3DTEXF_POINT);
    EXPECT_EQ(
        Mismatches(minified, [&](const float* d) { return raster::testing::ReferenceCube(faces.back(), false, d); }),
        0);
}

TEST_P(CubeVolumeDrawTest, VolumeTexturesSampleInThreeDimensions)
{
    ComPtr<IDirect3DVolumeTexture8> volume;
    // The texture is 4x4x4 with a single level. Creation is attempted before the caps check, as in
    // the cube test.
    const HRESULT created =
        device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, volume.ReleaseAndGetAddressOf());
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP)) {
        EXPECT_TRUE(FAILED(created));
        return;
    }
    ASSERT_EQ(created, D3D_OK);
    const ReferenceImage texels = ScrambledImage(4, 4, 4, 3);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(volume->LockBox(0, &locked, nullptr, 0), D3D_OK);
    // The box lock's own row and slice pitches are used. Padding between rows or slices therefore
    // does not shift texels.
    Store(texels, static_cast<BYTE*>(locked.pBits), locked.RowPitch, locked.SlicePitch);
    ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, volume.Get()), D3D_OK);

    // Both steps also change the third coordinate, so the drawn pixels sample across the texture's
    // slices.
    const CoordinateRamp ramp{{-0.5f, -0.5f, -1.0f}, {0.0625f, 0, 0.03125f}, {0, 0.0625f, 0.0625f}};
    // Each axis gets a different address mode, so a mode applied to the wrong axis shows up as
    // mismatches. The same struct drives both the device and the reference.
    const VolumeAddressing addressing{D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, 0};
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSU, addressing.u), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSV, addressing.v), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ADDRESSW, addressing.w), D3D_OK);
    for (const DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
        DrawRamp(ramp, filter);
        EXPECT_EQ(Mismatches(ramp,
                             [&](const float* c) {
                                 return raster::testing::ReferenceVolume(texels, addressing, filter == D3DTEXF_LINEAR,
                                                                         c);
                             }),
                  0)
            << "filter " << filter;
    }
}

// Every test runs on the Full, Legacy and Minimal profiles. ProfileName supplies the instance
// names.
INSTANTIATE_TEST_SUITE_P(Profiles, CubeVolumeDrawTest,
                         ::testing::Values(DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal),
                         [](const auto& info) { return ProfileName(info.param); });

}  // namespace
}  // namespace zolk::platform::testing
