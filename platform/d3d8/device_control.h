// Controls of the software Direct3D 8 device for tests, tools and the window system: which
// device profile new devices get, and the application's activation, which decides whether a
// full-screen device is lost.
#pragma once

#include "platform/win32/types.h"

namespace zolk::platform {

// The device profiles. Full: a capable device (every texture format a device could hold,
// non-power-of-two sizes, mip maps for every texture kind, dynamic textures, alpha blending,
// clipping of pre-transformed vertices). Legacy: power-of-two textures up to 2048 with aspect
// ratio 8, the common 16- and 32-bit colour formats and DXT1/3/5, no dynamic textures, no volume
// mip maps, no pre-transformed clipping. Minimal: square power-of-two textures up to 256, 16-bit
// colour formats only, no mip maps, no cube or volume textures, no alpha blending.
enum class DeviceProfile { Full, Legacy, Minimal };

// The profile that ZOLK_PLATFORM_DEVICE ("full", "legacy" or "minimal"; default full) names,
// unless a test has chosen one with SetDeviceProfile. Read when a device or caps are asked for.
DeviceProfile CurrentDeviceProfile();
void SetDeviceProfile(DeviceProfile profile);
// Back to the environment's choice.
void ClearDeviceProfile();

// The application gained (true) or lost (false) the user's focus. Every full-screen device is
// lost when the application is deactivated, and can be reset once it is active again.
void NotifyApplicationActivation(bool active);

}  // namespace zolk::platform
