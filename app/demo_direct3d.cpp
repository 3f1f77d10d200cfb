/*
 * Creates and tears down the Direct3D 8 object, the full-screen device and the demo's texture and
 * sprite, all kept in the shared DemoApp. InitDirect3D must run before LoadResources, which needs
 * the device. The message loop calls RestoreDevice after a failed frame, and it releases, resets
 * and reloads in that order. Every release goes through ReleaseAndClear, so each release function
 * may safely be called again later.
 */
#include "app/demo_app.h"

namespace solvarv1 {

namespace {

template <class T>
void ReleaseAndClear(T*& object)
{
    // Nulling the pointer lets ReleaseResources run both inside RestoreDevice and again at
    // shutdown without a second Release.
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

HRESULT InitDirect3D()
{
    DemoApp& demo = TheDemo();
    demo.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!demo.direct3d)
        return E_FAIL;
    // The mode itself is not needed: the device always takes the display full-screen.
    D3DDISPLAYMODE mode;
    if (FAILED(demo.direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return E_FAIL;
    // The device starts from a zeroed struct and is 1024 x 768, full-screen, with no depth buffer.
    // RestoreDevice reuses these same parameters for Reset.
    demo.presentParams = D3DPRESENT_PARAMETERS{};
    demo.presentParams.BackBufferWidth = 1024;
    demo.presentParams.BackBufferHeight = 768;
    demo.presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    demo.presentParams.BackBufferCount = 0;
    demo.presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    demo.presentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
    demo.presentParams.hDeviceWindow = nullptr;
    demo.presentParams.Windowed = FALSE;
    demo.presentParams.EnableAutoDepthStencil = FALSE;
    demo.presentParams.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    demo.presentParams.Flags = 0;
    demo.presentParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    demo.presentParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    if (FAILED(demo.direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, demo.window,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &demo.presentParams, &demo.device)))
        return E_FAIL;
    return S_OK;
}

HRESULT LoadTextureFile(IDirect3DTexture8** target, const char* fileName)
{
    ZolkImageInfo sourceInfo;
    return ZolkCreateTextureFromFileExA(TheDemo().device, fileName, 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        ZOLK_FILTER_NONE, ZOLK_DEFAULT, 0, &sourceInfo, nullptr, target);
}

HRESULT LoadResources()
{
    DemoApp& demo = TheDemo();
    if (const HRESULT hr = LoadTextureFile(&demo.texture, kImageFile); FAILED(hr))
        return hr;
    return ZolkCreateSprite(demo.device, &demo.sprite);
}

HRESULT RestoreDevice()
{
    DemoApp& demo = TheDemo();
    // D3D_OK means nothing was lost. DEVICELOST means the device cannot be reset yet.
    // DEVICENOTRESET means it can be reset once everything tied to it is released.
    switch (demo.device->TestCooperativeLevel()) {
    case D3D_OK:
        return S_OK;
    case D3DERR_DEVICELOST:
        return E_FAIL;  // wait; the next failed frame asks again
    case D3DERR_DEVICENOTRESET: {
        ReleaseResources();
        if (const HRESULT hr = demo.device->Reset(&demo.presentParams); FAILED(hr))
            return hr;
        const HRESULT hr = LoadResources();
        if (FAILED(hr)) {
            // Every later frame would need the missing texture or sprite: end the program.
            demo.reloadFailed = true;
            DestroyWindow(demo.window);
        }
        return hr;
    }
    default:
        return E_FAIL;
    }
}

HRESULT ReleaseResources()
{
    DemoApp& demo = TheDemo();
    // The sprite is released first, then the texture it draws.
    ReleaseAndClear(demo.sprite);
    ReleaseAndClear(demo.texture);
    return S_OK;
}

HRESULT ReleaseDirect3D()
{
    DemoApp& demo = TheDemo();
    ReleaseAndClear(demo.device);
    ReleaseAndClear(demo.direct3d);
    return S_OK;
}

}  // namespace solvarv1
