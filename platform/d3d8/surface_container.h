// What a texture level asks of the texture it belongs to.
#pragma once

#include "platform/d3d8/device_child.h"

namespace zolk::platform::d3d8 {

class SurfaceContainer {
public:
    // The level's references are the texture's: a level keeps its texture alive.
    virtual DeviceChild& ContainerLifetime() = 0;
    virtual HRESULT QueryContainer(REFIID riid, void** object) = 0;
    // A write lock of a level makes the texture due for the next UpdateTexture.
    virtual void MarkDirty() = 0;

protected:
    ~SurfaceContainer() = default;
};

}  // namespace zolk::platform::d3d8
