/*
 * Checks the headless MessageBoxA and the Windows-1252 to UTF-8 converter it relies on. Each call
 * writes one "caption: text" line to stderr, converted from Windows-1252 to UTF-8, and returns the
 * box's default button without waiting for input.
 */
#include <string>

#include "platform/window/text_1252.h"
#include "window_test_support.h"

namespace zolk::platform::testing {
namespace {

TEST_F(WindowTest, HeadlessMessageBoxPrintsCaptionAndTextAsUtf8)
{
    ::testing::internal::CaptureStderr();
    // The single Windows-1252 byte of the text reaches stderr as a two-byte UTF-8 sequence.
    EXPECT_EQ(MessageBoxA(nullptr, "F\xF6nsterklassen kunde inte registreras!", "Solvarv1", MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Kunde inte ladda bilden!", "Felmeddelande!", MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Solvarv1: F\xC3\xB6nsterklassen kunde inte registreras!\n"
              "Felmeddelande!: Kunde inte ladda bilden!\n");
}

TEST_F(WindowTest, HeadlessMessageBoxAnswersWithItsDefaultButton)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "?", "", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "?", "", MB_RETRYCANCEL), IDRETRY);
    // A null caption prints as "Error" and a null text prints as nothing.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), ": ?\n: ?\nError: \n");
}

TEST(Windows1252, ConvertsEveryRowOfTheCodePage)
{
    EXPECT_EQ(Utf8FromWindows1252("plain ASCII\x7F"), "plain ASCII\x7F");
    EXPECT_EQ(Utf8FromWindows1252("\xE5\xE4\xF6\xC5\xC4\xD6"), "\xC3\xA5\xC3\xA4\xC3\xB6\xC3\x85\xC3\x84\xC3\x96");
    EXPECT_EQ(Utf8FromWindows1252("\x80\x9F\xA0\xFF"), "\xE2\x82\xAC\xC5\xB8\xC2\xA0\xC3\xBF");
    EXPECT_EQ(Utf8FromWindows1252("\x81\x8D"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // no character there
    // Building the input with an explicit length keeps the embedded NUL, which passes through
    // unchanged.
    EXPECT_EQ(Utf8FromWindows1252(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace zolk::platform::testing
