#include <gtest/gtest.h>

#include "platform/win32/modules.h"
#include "zolk/core/debug_mute.h"

namespace {

// The runtime module is not loaded until a program asks for it, so the mute finds nothing and
// must not load it on its own. This test therefore runs in a process that never loads "d3d8.dll".
TEST(DebugMute, WithoutLoadedRuntimeDoesNothing)
{
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr);
    EXPECT_EQ(ZolkDebugMute(TRUE), 0);
    EXPECT_EQ(ZolkDebugMute(FALSE), 0);
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr) << "the mute must never load a runtime";
}

}  // namespace
