/*
 * Checks ChooseNearestDeviceFormat, which answers a requested FormatInfo with the exact format
 * when allowed, otherwise the nearest supported row, or D3DFMT_UNKNOWN. UseProfile sets a global
 * device profile before creating a device, so each profile exposes a different set of formats, and
 * TearDown releases the device before clearing the profile. Each case table pairs a request with
 * the expected choice, and its label, printed on failure, says why that row wins.
 */
#include <gtest/gtest.h>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"
#include "zolk/core/com_ptr.h"
#include "zolk/format/format_info.h"

namespace zolk {
namespace {

using platform::DeviceProfile;

// The format's own row, so an exact match is possible.
FormatInfo Row(D3DFORMAT f) { return LookupFormatInfo(f); }

// The request texture loading builds to add a colour key: the image's row with no format
// (nothing matches it exactly) and a 1-bit alpha.
FormatInfo WithAlpha(D3DFORMAT f)
{
    FormatInfo request = LookupFormatInfo(f);
    // With no format no row matches exactly, so the choice rests on channel widths alone.
    request.format = D3DFMT_UNKNOWN;
    request.channelBits[1] = 1;
    return request;
}

class DeviceFormatSearch : public ::testing::Test {
protected:
    void UseProfile(DeviceProfile profile)
    {
        platform::SetDeviceProfile(profile);
        // Adopt takes over the reference Direct3DCreate8 returns rather than adding one.
        ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(direct3d);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
    }
    void TearDown() override
    {
        // The device is released first, while the profile it was created under is still set.
        device.Reset();
        platform::ClearDeviceProfile();
    }

    D3DFORMAT Texture(const FormatInfo& request, D3DRESOURCETYPE type = D3DRTYPE_TEXTURE)
    {
        // Usage 0; a check that needs a usage calls ChooseNearestDeviceFormat directly, as
        // UsageIsPassedToTheDevice does.
        return ChooseNearestDeviceFormat(device.Get(), 0, type, request);
    }

    ComPtr<IDirect3DDevice8> device;
};

struct SearchCase {
    const char* what;
    FormatInfo request;
    D3DFORMAT expected;
};

void ExpectAll(const SearchCase* begin, const SearchCase* end, IDirect3DDevice8* device)
{
    for (const SearchCase* c = begin; c != end; ++c)
        EXPECT_EQ(ChooseNearestDeviceFormat(device, 0, D3DRTYPE_TEXTURE, c->request), c->expected) << c->what;
}

TEST_F(DeviceFormatSearch, WithoutADeviceEveryRowIsAvailable)
{
    const SearchCase cases[] = {
        {"exact match of a non-candidate", Row(D3DFMT_R8G8B8), D3DFMT_R8G8B8},
        {"exact match of a library format", Row(ZOLK_FMT_L16), ZOLK_FMT_L16},
        {"exact block format", Row(D3DFMT_DXT3), D3DFMT_DXT3},
        {"key alpha for 555", WithAlpha(D3DFMT_X1R5G5B5), D3DFMT_A1R5G5B5},
        {"key alpha for 565: A8R8G8B8 before A2B10G10R10 at 15", WithAlpha(D3DFMT_R5G6B5), D3DFMT_A8R8G8B8},
        {"key alpha for 888", WithAlpha(D3DFMT_R8G8B8), D3DFMT_A8R8G8B8},
        {"key alpha for L8 may use colour", WithAlpha(D3DFMT_L8), D3DFMT_A8L8},
    };
    // A null device makes every format row a candidate, so exact requests, even for library
    // formats such as ZOLK_FMT_L16, come back unchanged.
    ExpectAll(std::begin(cases), std::end(cases), nullptr);
}

TEST_F(DeviceFormatSearch, FullDevice)
{
    UseProfile(DeviceProfile::Full);
    const SearchCase cases[] = {
        {"r8g8b8 itself", Row(D3DFMT_R8G8B8), D3DFMT_R8G8B8},
        {"l8 itself", Row(D3DFMT_L8), D3DFMT_L8},
        {"16-bit colour to 8 bits: table order", Row(ZOLK_FMT_A16R16G16B16), D3DFMT_A8R8G8B8},
        {"16-bit grey to 10 bits", Row(ZOLK_FMT_L16), D3DFMT_A2B10G10R10},
        {"16-bit grey with alpha", Row(ZOLK_FMT_A16L16), D3DFMT_A8L8},
        {"yuv exact", Row(D3DFMT_YUY2), D3DFMT_YUY2},
        {"v8u8 itself", Row(D3DFMT_V8U8), D3DFMT_V8U8},
        {"key alpha for 565", WithAlpha(D3DFMT_R5G6B5), D3DFMT_A8R8G8B8},
    };
    ExpectAll(std::begin(cases), std::end(cases), device.Get());
}

TEST_F(DeviceFormatSearch, LegacyDevice)
{
    UseProfile(DeviceProfile::Legacy);
    // Legacy lacks R8G8B8, L8, A8L8, A8, DXT2, UYVY and P8 but has DXT1; signed V8U8 has no colour
    // substitute and yields D3DFMT_UNKNOWN.
    const SearchCase cases[] = {
        {"r8g8b8 missing: X8R8G8B8 at 0, not A8R8G8B8 at 256", Row(D3DFMT_R8G8B8), D3DFMT_X8R8G8B8},
        {"l8 missing: rgb of equal widths", Row(D3DFMT_L8), D3DFMT_X8R8G8B8},
        {"a8l8 missing", Row(D3DFMT_A8L8), D3DFMT_A8R8G8B8},
        {"a8 missing", Row(D3DFMT_A8), D3DFMT_A8R8G8B8},
        {"signed formats never become colour", Row(D3DFMT_V8U8), D3DFMT_UNKNOWN},
        {"dxt1 itself", Row(D3DFMT_DXT1), D3DFMT_DXT1},
        {"dxt2 missing", Row(D3DFMT_DXT2), D3DFMT_A8R8G8B8},
        {"yuv missing", Row(D3DFMT_UYVY), D3DFMT_X8R8G8B8},
        {"palette missing", Row(D3DFMT_P8), D3DFMT_A8R8G8B8},
    };
    ExpectAll(std::begin(cases), std::end(cases), device.Get());
}

TEST_F(DeviceFormatSearch, MinimalDevice)
{
    UseProfile(DeviceProfile::Minimal);
    // Minimal lacks the 32-bit formats, L8 and DXT5, so these requests fall to 16-bit rows.
    const SearchCase cases[] = {
        {"x8r8g8b8 missing", Row(D3DFMT_X8R8G8B8), D3DFMT_R5G6B5},
        // A1R5G5B5 and A4R4G4B4 both lose 16 bits; the earlier row wins.
        {"a8r8g8b8 missing", Row(D3DFMT_A8R8G8B8), D3DFMT_A1R5G5B5},
        {"key alpha for 565 without 32-bit formats", WithAlpha(D3DFMT_R5G6B5), D3DFMT_A1R5G5B5},
        {"l8 missing", Row(D3DFMT_L8), D3DFMT_R5G6B5},
        {"dxt5 missing", Row(D3DFMT_DXT5), D3DFMT_A1R5G5B5},
        {"a4r4g4b4 itself", Row(D3DFMT_A4R4G4B4), D3DFMT_A4R4G4B4},
    };
    ExpectAll(std::begin(cases), std::end(cases), device.Get());
    // Even a supported format yields D3DFMT_UNKNOWN when the profile has no cube or volume
    // textures.
    EXPECT_EQ(Texture(Row(D3DFMT_R5G6B5), D3DRTYPE_CUBETEXTURE), D3DFMT_UNKNOWN) << "no cube textures";
    EXPECT_EQ(Texture(Row(D3DFMT_R5G6B5), D3DRTYPE_VOLUMETEXTURE), D3DFMT_UNKNOWN) << "no volume textures";
}

TEST_F(DeviceFormatSearch, UsageIsPassedToTheDevice)
{
    UseProfile(DeviceProfile::Full);
    // The usage reaches the device check: D24S8 is found as a depth-stencil surface, X8R8G8B8 is
    // not, and no other row stands in for it.
    EXPECT_EQ(ChooseNearestDeviceFormat(device.Get(), D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Row(D3DFMT_D24S8)),
              D3DFMT_D24S8);
    EXPECT_EQ(ChooseNearestDeviceFormat(device.Get(), D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Row(D3DFMT_X8R8G8B8)),
              D3DFMT_UNKNOWN);
}

}  // namespace
}  // namespace zolk
