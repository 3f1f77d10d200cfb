/*
 * Holds process-wide state for the software device: the device profile and a singly linked list of
 * live devices. The profile is the one a test set with SetDeviceProfile, or else it is read from
 * ZOLK_PLATFORM_DEVICE on each call. The list is threaded through each Device's m_nextLive. Adding
 * the first device registers a window-system activation listener, and removing the last one
 * unregisters it. Each activation notice, whether from that listener or from
 * NotifyApplicationActivation, stores the flag and then passes it to every live device in list
 * order.
 */
#include "platform/d3d8/device_control.h"

#include <cstdlib>
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/live_devices.h"
#include "platform/window/display_control.h"

namespace zolk::platform {

namespace {

bool g_profileChosen = false;
DeviceProfile g_chosenProfile = DeviceProfile::Full;

DeviceProfile ProfileFromEnvironment()
{
    const char* name = std::getenv("ZOLK_PLATFORM_DEVICE");
    if (name && std::strcmp(name, "legacy") == 0)
        return DeviceProfile::Legacy;
    if (name && std::strcmp(name, "minimal") == 0)
        return DeviceProfile::Minimal;
    return DeviceProfile::Full;
}

d3d8::Device* g_firstLive = nullptr;
bool g_applicationActive = true;

// The window system tells of real focus changes while any device lives.
void OnWindowSystemActivation(bool active, void*) { d3d8::LiveDevices::NotifyActivation(active); }

}  // namespace

DeviceProfile CurrentDeviceProfile() { return g_profileChosen ? g_chosenProfile : ProfileFromEnvironment(); }

void SetDeviceProfile(DeviceProfile profile)
{
    g_profileChosen = true;
    g_chosenProfile = profile;
}

void ClearDeviceProfile() { g_profileChosen = false; }

void NotifyApplicationActivation(bool active) { d3d8::LiveDevices::NotifyActivation(active); }

namespace d3d8 {

void LiveDevices::Add(Device& device)
{
    if (!g_firstLive)
        AddActivationListener(&OnWindowSystemActivation, nullptr);
    device.m_nextLive = g_firstLive;
    g_firstLive = &device;
}

void LiveDevices::Remove(Device& device)
{
    // Walks the links by their address, so the head and inner nodes are unlinked the same way. A
    // device that is not in the list leaves the list unchanged.
    for (Device** link = &g_firstLive; *link; link = &(*link)->m_nextLive) {
        if (*link == &device) {
            *link = device.m_nextLive;
            device.m_nextLive = nullptr;
            if (!g_firstLive)
                RemoveActivationListener(&OnWindowSystemActivation, nullptr);
            return;
        }
    }
}

void LiveDevices::NotifyActivation(bool active)
{
    g_applicationActive = active;
    for (Device* device = g_firstLive; device; device = device->m_nextLive)
        device->OnApplicationActivation(active);
}

bool LiveDevices::ApplicationActive() { return g_applicationActive; }

}  // namespace d3d8

}  // namespace zolk::platform
