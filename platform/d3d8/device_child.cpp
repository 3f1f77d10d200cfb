/*
 * Each device-made object keeps two counts: public references from callers and bind references
 * from the device's own state. The object is deleted when both counts reach zero. The first public
 * reference takes a device reference and, for default-pool objects, raises the device's
 * caller-held count. Dropping the last public reference undoes both.
 */
#include "platform/d3d8/device_child.h"

#include "platform/d3d8/device.h"

namespace zolk::platform::d3d8 {

DeviceChild::DeviceChild(Device& device, D3DPOOL pool, FirstHolder holder) : m_device(&device), m_pool(pool)
{
    if (holder == FirstHolder::Caller) {
        m_publicRefs = 1;
        OnCallerHoldStarted();
    } else {
        m_bindRefs = 1;
    }
}

DeviceChild::~DeviceChild() = default;

ULONG DeviceChild::AddPublicRef()
{
    if (++m_publicRefs == 1)
        OnCallerHoldStarted();
    return m_publicRefs;
}

ULONG DeviceChild::ReleasePublicRef()
{
    if (m_publicRefs == 0)
        return 0;  // an unbalanced Release is the caller's fault; it must not free a bound object
    const ULONG remaining = --m_publicRefs;
    if (remaining == 0) {
        if (m_bindRefs == 0) {
            // m_device and m_pool are read first because `delete this` frees them. The device is
            // released last because that release can destroy it.
            Device* device = m_device;
            const bool countedDefault = m_pool == D3DPOOL_DEFAULT;
            delete this;
            // The device may go with the last object that kept it.
            if (countedDefault)
                device->TrackCallerHeldDefaultResource(-1);
            device->Release();
        } else {
            OnCallerHoldEnded();
        }
    }
    return remaining;
}

void DeviceChild::AddBindRef() { ++m_bindRefs; }

void DeviceChild::ReleaseBindRef()
{
    if (--m_bindRefs == 0 && m_publicRefs == 0)
        delete this;
}

void DeviceChild::OnCallerHoldStarted()
{
    m_device->AddRef();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->TrackCallerHeldDefaultResource(+1);
}

void DeviceChild::OnCallerHoldEnded()
{
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->TrackCallerHeldDefaultResource(-1);
    m_device->Release();
}

}  // namespace zolk::platform::d3d8
