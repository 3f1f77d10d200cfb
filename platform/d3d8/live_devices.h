// The devices alive in the process, which activation changes reach.
#pragma once

namespace zolk::platform::d3d8 {

class Device;

class LiveDevices {
public:
    static void Add(Device& device);
    static void Remove(Device& device);
    static void NotifyActivation(bool active);
    // Whether the application has the user's focus, as last notified (true until told otherwise).
    static bool ApplicationActive();
};

}  // namespace zolk::platform::d3d8
