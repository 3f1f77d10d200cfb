/*
 * Checks that the format-support query agrees with real resource creation, and that each device
 * profile reports its expected plain texture formats and back-buffer formats. The parameterised
 * fixture builds a device for one profile before each test. Its Check asks the query and its
 * Create tries the matching creation call, and the main test crosses every resource type, usage
 * and format so that the two must agree. The ProfileFormatsTest cases set each profile themselves,
 * make their own IDirect3D8 for it, and clear the profile at the end.
 */
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// Every code of the format table, and a few it lacks.
const D3DFORMAT kFormats[] = {
    // clang-format off
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,   D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,  D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_A1R5G5B5,    D3DFMT_A4R4G4B4,   D3DFMT_R3G3B2,      D3DFMT_A8,        D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_G16R16,     D3DFMT_L8,          D3DFMT_A8L8,      D3DFMT_A4L4,
    D3DFMT_V8U8,     D3DFMT_L6V5U5,      D3DFMT_X8L8V8U8,   D3DFMT_Q8W8V8U8,    D3DFMT_V16U16,    D3DFMT_W11V11U10,
    D3DFMT_A2W10V10U10, D3DFMT_UYVY,     D3DFMT_YUY2,       D3DFMT_DXT1,        D3DFMT_DXT2,      D3DFMT_DXT3,
    D3DFMT_DXT4,     D3DFMT_DXT5,        D3DFMT_D16_LOCKABLE, D3DFMT_D32,       D3DFMT_D15S1,     D3DFMT_D24S8,
    D3DFMT_D16,      D3DFMT_D24X8,       D3DFMT_D24X4S4,    D3DFORMAT(0x36314C20), D3DFMT_UNKNOWN, D3DFORMAT(999),
    // clang-format on
};

// Crossed with every type and format. Usage 0 is plain use, and Create sends each nonzero usage to
// the default pool.
const DWORD kUsages[] = {0, D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL, D3DUSAGE_DYNAMIC};
const D3DRESOURCETYPE kTypes[] = {D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE, D3DRTYPE_VOLUMETEXTURE, D3DRTYPE_SURFACE};

// Instantiated once per profile below. SetUp passes that profile to CreateFor, so each run queries
// and creates under it.
class FormatSupportTest : public DeviceTest, public ::testing::WithParamInterface<DeviceProfile> {
protected:
    void SetUp() override { CreateFor(GetParam()); }

    bool Check(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
    {
        // The display format is always X8R8G8B8, which every profile accepts (see
        // BackBufferFormatsOfEveryProfile). Only success or failure is returned, not the exact
        // code.
        return SUCCEEDED(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format));
    }

    // Creates the smallest resource of the kind that the profile's limits allow for any format.
    HRESULT Create(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
    {
        // Render-target and dynamic usages are refused in the managed pool by the creation-limit
        // cases, so these usages go to the default pool. Example: usage 0 goes to managed, and
        // DYNAMIC goes to default.
        const D3DPOOL pool = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)
            ? D3DPOOL_DEFAULT
            : D3DPOOL_MANAGED;
        // Each branch makes four texels a side with one level. Four is one whole DXT block, and a
        // single square level fits even a profile that allows neither mip maps nor non-square
        // textures. The ComPtr releases the resource on return, so only the HRESULT is kept.
        switch (type) {
        case D3DRTYPE_TEXTURE: {
            ComPtr<IDirect3DTexture8> texture;
            return device->CreateTexture(4, 4, 1, usage, format, pool, texture.ReleaseAndGetAddressOf());
        }
        case D3DRTYPE_CUBETEXTURE: {
            ComPtr<IDirect3DCubeTexture8> texture;
            return device->CreateCubeTexture(4, 1, usage, format, pool, texture.ReleaseAndGetAddressOf());
        }
        case D3DRTYPE_VOLUMETEXTURE: {
            ComPtr<IDirect3DVolumeTexture8> texture;
            return device->CreateVolumeTexture(4, 4, 4, 1, usage, format, pool, texture.ReleaseAndGetAddressOf());
        }
        // A surface picks its creation call by exact usage, so DYNAMIC falls through to the
        // refusal. Check must refuse that pair too for the comparison to hold.
        default: {
            ComPtr<IDirect3DSurface8> surface;
            if (usage == D3DUSAGE_RENDERTARGET)
                return device->CreateRenderTarget(4, 4, format, D3DMULTISAMPLE_NONE, FALSE,
                                                  surface.ReleaseAndGetAddressOf());
            if (usage == D3DUSAGE_DEPTHSTENCIL)
                return device->CreateDepthStencilSurface(4, 4, format, D3DMULTISAMPLE_NONE,
                                                         surface.ReleaseAndGetAddressOf());
            if (usage == 0)
                return device->CreateImageSurface(4, 4, format, surface.ReleaseAndGetAddressOf());
            return D3DERR_INVALIDCALL;  // no creation call takes a dynamic surface
        }
        }
    }
};

TEST_P(FormatSupportTest, CheckDeviceFormatAgreesWithCreation)
{
    // 4 types × 4 usages × 42 formats make 672 comparisons per profile. The format is printed in
    // hex so that a failing code can be found in kFormats.
    for (const D3DRESOURCETYPE type : kTypes)
        for (const DWORD usage : kUsages)
            for (const D3DFORMAT format : kFormats)
                EXPECT_EQ(Check(usage, type, format), SUCCEEDED(Create(usage, type, format)))
                    << "type " << type << " usage " << usage << " format " << std::hex << format;
}

TEST_P(FormatSupportTest, RefusesBadAdapterAndAdapterFormat)
{
    // Adapter 1 and an A8R8G8B8 display format are refused as bad arguments, while R5G6B5 is
    // accepted as a display format.
    EXPECT_EQ(direct3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3D_OK);
    // An unknown format code gives NOTAVAILABLE rather than INVALIDCALL, because the arguments are
    // valid and only the format is unsupported.
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFORMAT(999)),
              D3DERR_NOTAVAILABLE);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FormatSupportTest,
                         ::testing::Values(DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal),
                         [](const auto& info) { return ProfileName(info.param); });

// The texture formats each profile holds, as ARCHITECTURE describes them.
struct ExpectedTextures {
    DeviceProfile profile;
    // Listed in kFormats order, because the test builds its list by walking kFormats and compares
    // whole vectors. Any code not listed here, such as the depth formats and the last three
    // entries of kFormats, must be refused as a plain texture.
    std::vector<D3DFORMAT> formats;
};

TEST(ProfileFormatsTest, PlainTexturesOfEachProfile)
{
    const ExpectedTextures expected[] = {
        {DeviceProfile::Full,
         {D3DFMT_R8G8B8,      D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A8P8,
          D3DFMT_P8,          D3DFMT_A1R5G5B5,    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2,
          D3DFMT_X4R4G4B4,    D3DFMT_A2B10G10R10, D3DFMT_G16R16,   D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,
          D3DFMT_V8U8,        D3DFMT_L6V5U5,      D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_W11V11U10,
          D3DFMT_A2W10V10U10, D3DFMT_UYVY,        D3DFMT_YUY2,     D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,
          D3DFMT_DXT4,        D3DFMT_DXT5}},
        {DeviceProfile::Legacy,
         {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
          D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}},
        {DeviceProfile::Minimal, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4}},
    };
    for (const ExpectedTextures& row : expected) {
        // The profile is set first, then a new IDirect3D8 is made for the row, so each query
        // answers under that row's profile.
        SetDeviceProfile(row.profile);
        ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        std::vector<D3DFORMAT> supported;
        for (const D3DFORMAT format : kFormats)
            if (SUCCEEDED(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format)))
                supported.push_back(format);
        // Vector equality checks membership and order together. Legacy, for example, must yield
        // exactly its nine formats in table order.
        EXPECT_EQ(supported, row.formats) << ProfileName(row.profile);
    }
    // Runs after the last row, Minimal, so that later tests don't inherit that profile.
    ClearDeviceProfile();
}

TEST(ProfileFormatsTest, BackBufferFormatsOfEveryProfile)
{
    // Each profile must accept X8R8G8B8 and R5G6B5 both as a render-target surface over a matching
    // display format and as the back buffer of a windowed device.
    for (const DeviceProfile profile : {DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal}) {
        SetDeviceProfile(profile);
        ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
            EXPECT_EQ(
                direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format),
                D3D_OK);
            D3DPRESENT_PARAMETERS parameters = WindowedParameters();
            parameters.BackBufferFormat = format;
            ComPtr<IDirect3DDevice8> device;
            EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                             &parameters, device.ReleaseAndGetAddressOf()),
                      D3D_OK)
                << ProfileName(profile);
        }
    }
    ClearDeviceProfile();
}

}  // namespace
}  // namespace zolk::platform::testing
