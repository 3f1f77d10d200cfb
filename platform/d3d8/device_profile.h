// The capabilities and formats of the three device profiles (see device_control.h).
#pragma once

#include "platform/d3d8/d3d8caps.h"
#include "platform/d3d8/d3d8states.h"
#include "platform/d3d8/device_control.h"

namespace zolk::platform::d3d8 {

// The caps record of a profile, for the given device type.
D3DCAPS8 ProfileCaps(DeviceProfile profile, D3DDEVTYPE deviceType);

// Whether a profile can hold `format` with `usage` as a resource of `type`, as CheckDeviceFormat
// answers and the creation calls accept (image surfaces and scratch resources aside, which take
// every format the device can store).
bool ProfileSupportsFormat(DeviceProfile profile, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

// Back-buffer and display formats: every profile accepts these.
bool IsDisplayFormat(D3DFORMAT format);

// The full-screen modes the stand-in's adapter offers.
struct DisplayModeSize {
    UINT width;
    UINT height;
};
UINT DisplayModeSizeCount();
DisplayModeSize DisplayModeSizeAt(UINT index);
bool IsDisplayModeSize(UINT width, UINT height);

inline constexpr UINT kRefreshRate = 60;
// Stand-alone surfaces (render targets, depth buffers, image surfaces) are limited to this size.
inline constexpr UINT kMaxSurfaceSize = 8192;

}  // namespace zolk::platform::d3d8
