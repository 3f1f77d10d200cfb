/*
 * Checks the Direct3D object and device creation. It covers the version check in Direct3DCreate8,
 * QueryInterface, adapter and mode enumeration, the arguments CreateDevice refuses, and what a
 * created device reports about itself. Tests of the object alone are plain TESTs holding their own
 * ComPtr. Device tests use DeviceTest, whose SetUp already built a 64x48 windowed device, and they
 * create further devices from the fixture's `direct3d`.
 */
#include "platform/win32/modules.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// Only the exact SDK version is answered: one less or one more gives null. A successful call makes
// d3d8.dll findable through GetModuleHandleA. Release returning 0 shows the caller held the only
// reference.
TEST(Direct3DCreate8Test, AnswersOnlyTheSdkVersionAndMarksTheRuntimeLoaded)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    EXPECT_NE(GetModuleHandleA("d3d8.dll"), nullptr);
    EXPECT_EQ(direct3d->Release(), 0u);
}

// Asking for its own IID returns the same pointer with an added reference, which is released at
// once. Any other IID gives E_NOINTERFACE and clears the output pointer.
TEST(Direct3DCreate8Test, QueryInterfaceKnowsItsOwnInterfaceOnly)
{
    ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    void* object = nullptr;
    EXPECT_EQ(direct3d->QueryInterface(IID_IDirect3D8, &object), S_OK);
    EXPECT_EQ(object, direct3d.Get());
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(direct3d->QueryInterface(IID_IDirect3DDevice8, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// There is a single adapter, so ordinal 1 is out of range. A null output pointer is also refused.
TEST(Direct3DCreate8Test, AdapterModes)
{
    ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    EXPECT_EQ(direct3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_EQ(direct3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, nullptr), D3DERR_INVALIDCALL);

    // The demo's mode is offered in both display formats.
    bool found[2] = {false, false};
    for (UINT i = 0; i < direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT); ++i) {
        ASSERT_EQ(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode), D3D_OK);
        // The comparison picks the slot: R5G6B5 gives true and sets found[1], while any other
        // format gives false and sets found[0]. For example, 1024x768 in R5G6B5 fills found[1].
        if (mode.Width == 1024 && mode.Height == 768)
            found[mode.Format == D3DFMT_R5G6B5] = true;
    }
    EXPECT_TRUE(found[0] && found[1]);
}

class CreateDeviceTest : public DeviceTest { };

// Reads back the fixture's device: adapter 0, HAL, no focus window, software vertex processing.
// GetDirect3D returns the object that created it. The back buffer is a 64x48 render target in the
// default pool, and the viewport covers all of it with depth from 0 to 1.
TEST_F(CreateDeviceTest, HeadlessDeviceReportsWhatItWasCreatedWith)
{
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.AdapterOrdinal, D3DADAPTER_DEFAULT);
    EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(creation.hFocusWindow, nullptr);
    EXPECT_EQ(creation.BehaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);

    ComPtr<IDirect3D8> owner;
    ASSERT_EQ(device->GetDirect3D(owner.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(owner.Get(), direct3d.Get());

    ComPtr<IDirect3DSurface8> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 48u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    EXPECT_EQ(viewport.MinZ, 0.f);
    EXPECT_EQ(viewport.MaxZ, 1.f);

    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// CreateDevice writes its choices back into the caller's structure. BackBufferCount 0 becomes 1,
// and an UNKNOWN format becomes X8R8G8B8, the adapter's display format.
TEST_F(CreateDeviceTest, WritesBackTheChosenParameters)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 16);
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    ComPtr<IDirect3DDevice8> other;
    ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     other.ReleaseAndGetAddressOf()),
              D3D_OK);
    EXPECT_EQ(parameters.BackBufferCount, 1u);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
}

// Each case changes one field of the valid windowed defaults, so a refusal can be traced to that
// field alone. The name is printed with any failure.
TEST_F(CreateDeviceTest, RefusesBadArguments)
{
    struct Case {
        const char* name;
        void (*change)(D3DPRESENT_PARAMETERS&);
    };
    const Case cases[] = {
        {"no size in a headless window", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 0; }},
        {"16-bit alpha back buffer", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_A1R5G5B5; }},
        {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; }},
        {"unknown swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT(9); }},
        {"four back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }},
        {"depth format that is none",
         [](D3DPRESENT_PARAMETERS& p) {
             p.EnableAutoDepthStencil = TRUE;
             p.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
         }},
        {"full screen without a window",
         [](D3DPRESENT_PARAMETERS& p) {
             // Full screen needs a focus window. Even with 1024x768, a mode the adapter lists, a
             // null window is refused.
             p.Windowed = FALSE;
             p.BackBufferWidth = 1024;
             p.BackBufferHeight = 768;
         }},
        {"refresh rate when windowed", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 60; }},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS parameters = WindowedParameters();
        c.change(parameters);
        // Starts non-null so the check below shows that a refused CreateDevice writes null to the
        // output.
        IDirect3DDevice8* created = reinterpret_cast<IDirect3DDevice8*>(1);
        EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         &created),
                  D3DERR_INVALIDCALL)
            << c.name;
        EXPECT_EQ(created, nullptr) << c.name;
    }
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    IDirect3DDevice8* created = nullptr;
    // Adapter 1 does not exist. The following calls are refused for behaviour flags 0 (no
    // vertex-processing type chosen), null parameters and a null output pointer.
    EXPECT_EQ(
        direct3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &created),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &created), D3DERR_INVALIDCALL);
    EXPECT_EQ(
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr, &created),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, nullptr),
        D3DERR_INVALIDCALL);
}

TEST_F(CreateDeviceTest, AutomaticDepthBufferBecomesTheDepthStencilSurface)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Replaces the fixture's device with one that has an automatic D24S8 depth buffer. Its 64
    // width matches the default back buffer.
    CreateFor(DeviceProfile::Full, parameters);
    ComPtr<IDirect3DSurface8> depth;
    ASSERT_EQ(device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
    EXPECT_EQ(desc.Width, 64u);
}

TEST_F(CreateDeviceTest, DeviceWithoutDepthBufferSaysNotFound)
{
    // The non-null start shows that NOTFOUND also clears the output pointer.
    IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
}

}  // namespace
}  // namespace zolk::platform::testing
