// Usage errors end with status 2 and a message that says what was wrong; --help always works.
#include "tests/tools/tool_fixture.h"

namespace zolk::tool::test {
namespace {

// One bad command line, paired with a piece of the message it must produce.
struct UsageCase {
    std::vector<std::string> arguments;
    const char* message;  // part of what standard error must say
};

// None of the named files exist in the scratch folder, so each case has to be refused with status
// 2 on its arguments alone (and, for -d, on the folder), since a missing file would give status 1.
const UsageCase kUsageCases[] = {
    {{}, "no command given"},
    {{"frobnicate"}, "unknown command 'frobnicate'"},
    {{"info"}, "no file given"},
    {{"info", "--jsn", "a.dds"}, "unknown option '--jsn'"},
    {{"convert", "a.bmp"}, "give either -o OUTPUT or -d DIR"},
    {{"convert", "a.bmp", "b.bmp", "-o", "x.dds"}, "-o takes one input"},
    {{"convert", "a.bmp", "-o", "x.png"}, "cannot tell the file type from 'x.png'"},
    {{"convert", "a.bmp", "-o", "x.dds", "--format", "DXT9"}, "invalid value 'DXT9' for --format"},
    {{"convert", "a.bmp", "-o", "x.dds", "--size", "0x4"}, "invalid value '0x4' for --size"},
    {{"convert", "a.bmp", "-o", "x.dds", "--mips", "none"}, "invalid value 'none' for --mips"},
    {{"convert", "a.bmp", "-o", "x.dds", "--filter", "cubic"}, "invalid value 'cubic' for --filter"},
    {{"convert", "a.bmp", "-o", "x.dds", "--mip-filter", "box+shiny"}, "invalid value 'box+shiny' for --mip-filter"},
    {{"convert", "a.bmp", "-o", "x.dds", "--colorkey", "FF00FF"}, "invalid value 'FF00FF' for --colorkey"},
    {{"convert", "a.bmp", "-o", "x.dds", "-j", "0"}, "invalid value '0' for --jobs"},
    {{"convert", "a.bmp", "-o", "x.dds", "--cube", "--volume"}, "exclude each other"},
    {{"convert", "a.bmp", "b.bmp", "c.bmp", "-o", "x.dds", "--cube"}, "six face files or one horizontal cross"},
    {{"convert", "a.bmp", "-o", "x.dds", "--channel", "red"}, "go with --normal-map"},
    {{"convert", "a.bmp", "-o", "x.dds", "-n", "steep"}, "invalid value 'steep' for --normal-map"},
    {{"convert", "a.bmp", "-d", "no-such-folder"}, "'no-such-folder' is not a directory"},
    {{"convert", "a.bmp", "-o"}, "option '-o' needs a value"},
    {{"convert", "-", "-", "-d", "."}, "standard input can be read only once"},
    {{"asm"}, "no shader given"},
    {{"asm", "a.vsh", "b.vsh", "-o", "x.tok"}, "-o takes one shader"},
    {{"sheet", "a.dds", "b.dds"}, "one file at a time"},
    {{"compare", "a.dds"}, "give two files"},
    {{"compare", "a.dds", "b.dds", "--min-psnr", "lots"}, "invalid value 'lots' for --min-psnr"},
};

// Runs the same test once per entry of kUsageCases, each run with its own scratch folder from
// ToolTest.
class UsageTest : public ToolTest, public ::testing::WithParamInterface<UsageCase> { };

TEST_P(UsageTest, EndsWithStatusTwoAndSaysWhy)
{
    const RunResult result = Run(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // Besides the reason, every usage error must point the user at --help.
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    // Nothing may be written to standard output on a usage error.
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Tool, UsageTest, ::testing::ValuesIn(kUsageCases));

class HelpTest : public ToolTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(HelpTest, PrintsUsageOnStandardOutput)
{
    // Both the long and the short help flag are checked for each command.
    for (const char* flag : {"--help", "-h"}) {
        const RunResult result = Run({GetParam(), flag});
        EXPECT_EQ(result.status, 0);
        // rfind from position 0 can match only at the very start, so this checks that the output
        // begins with "Usage: zolk " followed by the command.
        EXPECT_EQ(result.out.rfind(std::string("Usage: zolk ") + GetParam(), 0), 0u) << result.out;
        EXPECT_NE(result.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(result.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Tool, HelpTest, ::testing::Values("info", "convert", "asm", "sheet", "compare"));

// Without a command, --help must list each command indented by two spaces and followed by a space.
TEST_F(ToolTest, HelpWithoutCommandListsEveryCommand)
{
    const RunResult result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* command : {"info", "convert", "asm", "sheet", "compare"})
        EXPECT_NE(result.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

TEST_F(ToolTest, DoubleDashEndsOptions)
{
    // After "--" a name that looks like an option is a file.
    WriteImage("-j.bmp", ZOLK_IMAGE_FILE_BMP, 4, 4, [](UINT, UINT) { return D3DCOLOR(0xFF102030); });
    // Without "--", "-j.bmp" would be read as options rather than as a file name.
    const RunResult result = Run({"info", "--", "-j.bmp"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("-j.bmp"), std::string::npos);
}

}  // namespace
}  // namespace zolk::tool::test
