/*
 * Tests ReadRegistryText, which parses registry text into a RegistryHive and returns a list of
 * problems, each with a line number and a reason. Keys and value names are stored lower-cased, so
 * the lookups below use lower-case strings. A dword becomes four bytes with the low byte first, a
 * string gains a terminating zero, and a hex list becomes its raw bytes. A bad value line costs
 * only itself, while a bad key line also leaves the values after it with no key to land in.
 */
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/registry/registry_file.h"

namespace {

using zolk::platform::ReadRegistryText;
using zolk::platform::RegistryHive;

TEST(RegistryFile, ReadsEveryValueKind)
{
    RegistryHive hive;
    // Covers both line endings, both comment marks, a blank line, spaces around the equals sign
    // and after the value, escaped quotes and backslashes, a space after a comma in a hex list,
    // and an empty hex list.
    const auto problems = ReadRegistryText("; comment\r\n"
                                           "# another comment\n"
                                           "\n"
                                           "[SOFTWARE\\Microsoft\\Direct3D]\r\n"
                                           "\"DisableMMX\"=dword:00000001\n"
                                           "  \"Small\" = dword:ff  \n"
                                           "\"Text\"=\"say \\\"hi\\\" \\\\ there\"\n"
                                           "\"Bytes\"=hex:01, 02,ab\n"
                                           "\"Nothing\"=hex:\n",
                                           hive);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(hive.count("software\\microsoft\\direct3d"), 1u);
    const auto& key = hive["software\\microsoft\\direct3d"];
    // Five values, because the comment lines and the blank line add nothing.
    ASSERT_EQ(key.size(), 5u);
    EXPECT_EQ(key.at("disablemmx").type, REG_DWORD);
    EXPECT_EQ(key.at("disablemmx").data, (std::vector<BYTE>{1, 0, 0, 0}));
    // dword:ff has fewer than eight digits yet is still stored as a whole four-byte DWORD.
    EXPECT_EQ(key.at("small").data, (std::vector<BYTE>{0xff, 0, 0, 0}));
    EXPECT_EQ(key.at("text").type, REG_SZ);
    const std::string text = "say \"hi\" \\ there";
    std::vector<BYTE> expectedText(text.begin(), text.end());
    // REG_SZ data keeps the zero terminator, so the sixteen characters of text are stored as
    // seventeen bytes.
    expectedText.push_back(0);
    EXPECT_EQ(key.at("text").data, expectedText);
    EXPECT_EQ(key.at("bytes").type, REG_BINARY);
    EXPECT_EQ(key.at("bytes").data, (std::vector<BYTE>{1, 2, 0xab}));
    // An empty hex list gives a value with no bytes, not a problem, since problems is empty above.
    EXPECT_TRUE(key.at("nothing").data.empty());
}

TEST(RegistryFile, RootPrefixAndEmptyKeys)
{
    RegistryHive hive;
    // The HKEY_LOCAL_MACHINE prefix and its hklm short form are both stripped, and a trailing
    // backslash is dropped from B's name.
    EXPECT_TRUE(ReadRegistryText("[HKEY_LOCAL_MACHINE\\Software\\A]\n[hklm\\Software\\B\\]\n", hive).empty());
    EXPECT_EQ(hive.count("software\\a"), 1u);
    EXPECT_EQ(hive.count("software\\b"), 1u) << "a named key exists even without values";
}

TEST(RegistryFile, BadLinesAreReportedAndSkipped)
{
    struct Case {
        const char* line;
    };
    // The bad lines are: another root, an unclosed key, an empty key, a dword of nine digits, of
    // non-hex digits or of none, a one-digit hex byte, a trailing comma, an unterminated string,
    // text after a string, an unknown type, a missing equals sign and an unquoted name.
    const Case cases[] = {
        {"[HKEY_CURRENT_USER\\Software]"},
        {"[Software"},
        {"[]"},
        {"\"a\"=dword:123456789"},
        {"\"a\"=dword:xyz"},
        {"\"a\"=dword:"},
        {"\"a\"=hex:1,02"},
        {"\"a\"=hex:01,"},
        {"\"a\"=\"unterminated"},
        {"\"a\"=\"text\" trailing"},
        {"\"a\"=qword:1"},
        {"\"a\" dword:1"},
        {"a=dword:1"},
    };
    for (const Case& c : cases) {
        RegistryHive hive;
        const std::string text = std::string("[Software\\Key]\n\"good\"=dword:2\n") + c.line + "\n\"after\"=dword:3\n";
        const auto problems = ReadRegistryText(text, hive);
        // A bad key line leaves the values below it without a key; any other bad line is skipped alone.
        const bool badKeyLine = c.line[0] == '[';
        // A bad key line gives two problems: its own, and the "after" value below it, which then
        // has no key.
        ASSERT_EQ(problems.size(), badKeyLine ? 2u : 1u) << c.line;
        EXPECT_EQ(problems[0].line, 3) << c.line;
        EXPECT_FALSE(problems[0].reason.empty());
        EXPECT_EQ(hive["software\\key"].count("good"), 1u) << c.line;
        EXPECT_EQ(hive["software\\key"].count("after"), badKeyLine ? 0u : 1u) << c.line;
    }
}

TEST(RegistryFile, ValueOutsideAKeyIsAProblem)
{
    RegistryHive hive;
    const auto problems = ReadRegistryText("\"a\"=dword:1\n", hive);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 1);
    // The stray value is dropped, not stored under some made-up key.
    EXPECT_TRUE(hive.empty());
}

}  // namespace
