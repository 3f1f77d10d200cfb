/*
 * Creates a Direct3D 8 object and, from it, a windowed device on the default adapter with software
 * vertex processing, into which the tool loads and converts textures.
 */
#include "software_device.h"

#include <cstdlib>

namespace zolk::tool {

HRESULT SoftwareDevice::Create()
{
    m_direct3d = ComRef<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    if (!m_direct3d)
        return E_FAIL;
    D3DPRESENT_PARAMETERS parameters{};
    // Nothing is ever presented, so the back buffer is kept small.
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    return m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &parameters, m_device.Out());
}

// The final argument 0 keeps a display that the environment already sets.
void PreferHeadlessDisplay() { setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0); }

}  // namespace zolk::tool
