/*
 * Runs the demo in this process through DemoRun and checks what it leaves behind: its frame count,
 * its released device and sprite, and the pixels of the last presented frame. The parameterised
 * suite stops the demo after 1, 100 or 1000 frames and looks for the warm ring top of chosen
 * sprites at their SpritePosition. The user tests start a helper thread that waits for a few
 * presented frames and then presses keys, deactivates and reactivates the application, or deletes
 * the image, while WinMain runs on the test thread.
 */
#include "tests/app/demo_fixture.h"

namespace solvarv1::testing {
namespace {

using zolk::platform::GetLastPresentedFrame;
using zolk::platform::PresentedFrame;
using zolk::platform::PresentedFrameCount;

// frames is the limit given to SetFrames; sprites lists the indices to look up through
// SpritePosition at that frame.
struct Checkpoint {
    int frames;
    std::vector<int> sprites;  // whose ring tops must show in the last frame
};
// Lets gtest name a failing parameter by its frame count instead of printing its bytes.
void PrintTo(const Checkpoint& checkpoint, std::ostream* out) { *out << "frame " << checkpoint.frames; }

class DemoRunTest : public DemoRun, public ::testing::WithParamInterface<Checkpoint> { };

TEST_P(DemoRunTest, EndsAfterTheFramesWithTheSpritesWherePlaced)
{
    CopyImage();
    const Checkpoint& checkpoint = GetParam();
    SetFrames(checkpoint.frames);
    EXPECT_EQ(RunDemo(), 0);
    EXPECT_EQ(TheDemo().frameCount, checkpoint.frames);
    EXPECT_EQ(TheDemo().device, nullptr);  // released on the way out
    EXPECT_EQ(TheDemo().sprite, nullptr);

    PresentedFrame frame;
    ASSERT_TRUE(GetLastPresentedFrame(frame));
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 768u);
    EXPECT_EQ(frame.At(0, 0), kBackground);
    EXPECT_EQ(frame.At(1023, 767), kBackground);
    // All three texels lie outside the band that every sprite position stays in (x from 200 to
    // 800, y from 165 to 565), so only the clear colour may show there.
    EXPECT_EQ(frame.At(100, 700), kBackground);
    for (int i : checkpoint.sprites) {
        const POINT at = SpritePosition(checkpoint.frames, i);
        // The ring top sits kRingTopX, kRingTopY texels from the sprite's position; for sprite 0
        // at frame 1, that is 799 + 31, 166 + 11 = 830, 177.
        const DWORD pixel = frame.At(UINT(at.x + kRingTopX), UINT(at.y + kRingTopY));
        EXPECT_TRUE(IsWarm(pixel)) << "sprite " << i << " at " << at.x << "," << at.y << ": " << std::hex << pixel;
    }
}

// The test names end in Frame1, Frame100 and Frame1000; only the first frame checks several
// sprites.
INSTANTIATE_TEST_SUITE_P(Frames, DemoRunTest,
                         ::testing::Values(Checkpoint{1, {0, 1, 50, 99}}, Checkpoint{100, {0}}, Checkpoint{1000, {0}}),
                         [](const auto& info) { return "Frame" + std::to_string(info.param.frames); });

class DemoUserTest : public DemoRun { };

TEST_F(DemoUserTest, OtherKeysDoNothing)
{
    CopyImage();
    SetFrames(40);
    // None of these keys may end the loop, so the run must last the full 40 frames.
    helper = std::thread([] {
        if (WaitForFrames(5))
            for (UINT key : {UINT('A'), VK_SPACE, VK_RETURN, VK_F1})
                zolk::platform::SimulateKeyPress(nullptr, key);
    });
    EXPECT_EQ(RunDemo(), 0);
    EXPECT_EQ(TheDemo().frameCount, 40);  // only the Escape after frame 40 ended it
}

TEST_F(DemoUserTest, DeactivationStopsRenderingAndReactivationResetsReloadsAndKeepsCounting)
{
    CopyImage();
    SetFrames(30);
    // The two counts start out different, so if the helper gives up before acting, the equality
    // check below fails.
    std::atomic<UINT> frozenAt{0}, frozenLater{1};
    std::atomic<HRESULT> whileAway{S_OK};
    helper = std::thread([&] {
        if (!WaitForFrames(5))
            return;
        zolk::platform::SimulateActivation(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        frozenAt = PresentedFrameCount();
        // The demo sleeps in GetMessageA now; its device is lost until the application returns.
        whileAway = TheDemo().device->TestCooperativeLevel();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // This count is read 200 ms after the first; equal counts mean no frame was presented
        // while the application was inactive.
        frozenLater = PresentedFrameCount();
        zolk::platform::SimulateActivation(true);
    });
    EXPECT_EQ(RunDemo(), 0);
    helper.join();
    EXPECT_EQ(frozenAt.load(), frozenLater.load());
    EXPECT_EQ(whileAway.load(), D3DERR_DEVICELOST);
    // Counting goes on after reactivation, so the limit of 30 is still reached.
    EXPECT_EQ(TheDemo().frameCount, 30);
    PresentedFrame frame;
    ASSERT_TRUE(GetLastPresentedFrame(frame));
    const POINT at = SpritePosition(30, 0);
    EXPECT_TRUE(IsWarm(frame.At(UINT(at.x + kRingTopX), UINT(at.y + kRingTopY))));
}

TEST_F(DemoUserTest, MissingImageEndsWithItsMessage)
{
    // No CopyImage here, so segment.tga is absent from the scratch directory.
    SetFrames(5);
    ::testing::internal::CaptureStderr();
    const int result = RunDemo();
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    // No frame is counted when the first load fails.
    EXPECT_EQ(TheDemo().frameCount, 0);
    EXPECT_NE(output.find("Felmeddelande!: Kunde inte ladda bilden!"), std::string::npos) << output;
}

TEST_F(DemoUserTest, ImageGoneWhenReloadingAfterAResetEndsWithItsMessage)
{
    CopyImage();
    SetFrames(100000);  // the program must end by itself
    helper = std::thread([this] {
        if (!WaitForFrames(3))
            return;
        zolk::platform::SimulateActivation(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The file is deleted while the application is inactive, so the reload that follows
        // reactivation cannot find it.
        fs::remove(directory / kImageFile);
        zolk::platform::SimulateActivation(true);
    });
    ::testing::internal::CaptureStderr();
    const int result = RunDemo();
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    // Far below the limit, which shows that the failed reload, and not the frame limit, ended the
    // run.
    EXPECT_LT(TheDemo().frameCount, 1000);
    EXPECT_TRUE(TheDemo().reloadFailed);
    EXPECT_NE(output.find("Felmeddelande!: Kunde inte ladda bilden!"), std::string::npos) << output;
}

}  // namespace
}  // namespace solvarv1::testing
