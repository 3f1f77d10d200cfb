// Mutes the platform's debug output around platform calls that are expected to fail.
#pragma once

#include "zolk/core/api.h"
#include "zolk/result.h"

namespace zolk {

// Mutes for the lifetime of the object.
class ScopedDebugMute {
public:
    ScopedDebugMute() { ZolkDebugMute(TRUE); }
    ~ScopedDebugMute() { ZolkDebugMute(FALSE); }
    ScopedDebugMute(const ScopedDebugMute&) = delete;
    ScopedDebugMute& operator=(const ScopedDebugMute&) = delete;
};

}  // namespace zolk
