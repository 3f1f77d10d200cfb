// The reference counts of an object a device made.
#pragma once

#include "platform/d3d8/d3d8types.h"

namespace zolk::platform::d3d8 {

class Device;

// Callers hold public references; the device's own state (its back buffer, the render target and
// depth buffer in use, and what drawing binds) holds bind references. While callers hold an
// object it holds a reference on its device, so the device lives as long as any of its objects
// does; bind references do not, so that a device and what is bound to it cannot keep each other
// alive. The object is destroyed when both counts reach zero.
class DeviceChild {
public:
    // An object created for a caller starts with one public reference; one the device keeps for
    // itself starts with one bind reference.
    enum class FirstHolder { Caller, Device };

    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    ULONG AddPublicRef();
    ULONG ReleasePublicRef();
    void AddBindRef();
    void ReleaseBindRef();

    Device& OwningDevice() const { return *m_device; }
    D3DPOOL Pool() const { return m_pool; }

protected:
    DeviceChild(Device& device, D3DPOOL pool, FirstHolder holder);
    virtual ~DeviceChild();

private:
    void OnCallerHoldStarted();
    void OnCallerHoldEnded();

    Device* m_device;
    D3DPOOL m_pool;
    ULONG m_publicRefs = 0;
    ULONG m_bindRefs = 0;
};

}  // namespace zolk::platform::d3d8
