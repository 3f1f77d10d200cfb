// The program itself, as a user starts it: headless with a frame limit and a screenshot, and in
// a real window under Xvfb where that is installed.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/app/demo_fixture.h"

namespace solvarv1::testing {
namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
        std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

class DemoProgramTest : public DemoRun {
protected:
    // Runs the program in the scratch directory; its exit status, standard error in `errors`.
    int Run(const std::string& environment, std::string& errors, const std::string& launcher = "")
    {
        const std::string command = environment + " " + launcher + " '" + ZOLK_DEMO_PROGRAM + "' 2>'" +
            (directory / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        errors = ReadFile(directory / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void ExpectScreenshot(const fs::path& path)
    {
        const std::string png = ReadFile(path);
        ASSERT_GE(png.size(), 24u) << path;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian(png, 16), 1024u);
        EXPECT_EQ(BigEndian(png, 20), 768u);
    }
};

TEST_F(DemoProgramTest, HeadlessRunEndsAndLeavesTheScreenshot)
{
    CopyImage();
    std::string errors;
    const fs::path shot = directory / "shot.png";
    EXPECT_EQ(
        Run("ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES=3 ZOLK_PLATFORM_SCREENSHOT='" + shot.string() + "'",
            errors),
        0);
    EXPECT_EQ(errors, "");
    ExpectScreenshot(shot);
}

TEST_F(DemoProgramTest, MissingImageShowsTheMessageInUtf8)
{
    std::string errors;
    EXPECT_EQ(Run("ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES=3", errors), 0);
    EXPECT_EQ(errors, "Felmeddelande!: Kunde inte ladda bilden!\n");
}

TEST_F(DemoProgramTest, RunsInARealWindowUnderXvfb)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    CopyImage();
    std::string errors;
    const fs::path shot = directory / "window.png";
    // The X libraries that SDL loads and unloads keep a few allocations of their own to the end,
    // which LeakSanitizer cannot even name once they are unloaded; the program's own paths are the
    // headless ones, checked for leaks above.
    EXPECT_EQ(Run("ZOLK_PLATFORM_DISPLAY=window SDL_AUDIODRIVER=dummy ZOLK_PLATFORM_FRAMES=5 "
                  "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                  "ZOLK_PLATFORM_SCREENSHOT='" +
                      shot.string() + "'",
                  errors, "xvfb-run -a -s '-screen 0 1280x1024x24'"),
              0)
        << errors;
    ExpectScreenshot(shot);
}

}  // namespace
}  // namespace solvarv1::testing
