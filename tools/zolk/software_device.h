// A Direct3D device of the software stand-in with no window and no display: what the tool loads
// textures into, converts and reads back. One per worker thread.
#pragma once

#include <zolk/zolk.h>

#include "com_ref.h"

namespace zolk::tool {

class SoftwareDevice {
public:
    HRESULT Create();
    IDirect3DDevice8* Get() const { return m_device.Get(); }

private:
    ComRef<IDirect3D8> m_direct3d;
    ComRef<IDirect3DDevice8> m_device;
};

// The tool never shows a window: it asks the stand-in for the headless display unless the
// caller's environment already chose one. Called before the first device is made.
void PreferHeadlessDisplay();

}  // namespace zolk::tool
