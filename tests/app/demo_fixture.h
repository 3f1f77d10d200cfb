// Runs the demo in this process, headless, in a scratch working directory that holds a copy of
// segment.tga (or not), with a helper thread that can play the user while it runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/demo_app.h"
#include "platform/window/window_testing.h"

namespace solvarv1::testing {

namespace fs = std::filesystem;

// The colour the demo clears to, and a test for the sprite's warm (orange to gold) colours.
constexpr DWORD kBackground = 0xFF8080A4;
inline bool IsWarm(DWORD pixel)
{
    const int r = (pixel >> 16) & 0xFF, b = pixel & 0xFF;
    return r > b + 60;
}
// A texel of the sprite's ring body: the top of the ring, opaque in segment.tga.
constexpr int kRingTopX = 31, kRingTopY = 11;

class DemoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        zolk::platform::ResetWindowSystem();
        previous = fs::current_path();
        directory = fs::temp_directory_path() /
            ("solvarv1-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::current_path(directory);
        ::unsetenv("ZOLK_PLATFORM_SCREENSHOT");
    }
    void TearDown() override
    {
        if (helper.joinable())
            helper.join();
        ::unsetenv("ZOLK_PLATFORM_FRAMES");
        fs::current_path(previous);
        fs::remove_all(directory);
        zolk::platform::ResetWindowSystem();
    }

    void CopyImage() { fs::copy_file(fs::path(ZOLK_DEMO_ASSETS_DIR) / kImageFile, directory / kImageFile); }
    void SetFrames(int frames) { ::setenv("ZOLK_PLATFORM_FRAMES", std::to_string(frames).c_str(), 1); }

    int RunDemo()
    {
        char commandLine[] = "";
        return WinMain(reinterpret_cast<HINSTANCE>(0x400000), nullptr, commandLine, SW_SHOWDEFAULT);
    }

    // Waits until `count` frames were presented; false after a generous time.
    static bool WaitForFrames(UINT count)
    {
        for (int i = 0; i < 6000; ++i) {
            if (zolk::platform::PresentedFrameCount() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path previous;
    fs::path directory;
    std::thread helper;
};

}  // namespace solvarv1::testing
