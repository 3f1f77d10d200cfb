// zolk asm: token streams written, messages in file(line) form, listings with source lines.
#include <cstring>

#include "tests/tools/tool_fixture.h"

namespace zolk::tool::test {
namespace {

constexpr char kPixelShader[] = "ps.1.1\n"
                                "def c0, 1, 0, 0, 1\n"
                                "; sample, then modulate\n"
                                "tex t0\n"
                                "mul r0, t0, c0\n";

// The bytes are read as 32-bit words in host byte order. One to three trailing bytes that do not
// fill a word are dropped.
std::vector<std::uint32_t> Words(const std::string& bytes)
{
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

TEST_F(ToolTest, AsmWritesTheStreamTheLibraryMakes)
{
    WriteText("shade.psh", kPixelShader);
    const RunResult result = Run({"asm", "shade.psh", "-o", "shade.tok"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    IZolkBuffer* expected = nullptr;
    // The same source is assembled through the library with flags 0 as the reference, and the
    // tool's file must match it byte for byte.
    ASSERT_EQ(ZolkAssembleShader(kPixelShader, UINT(std::strlen(kPixelShader)), 0, nullptr, &expected, nullptr), S_OK);
    const auto owned = ComRef<IZolkBuffer>::Adopt(expected);
    EXPECT_EQ(ReadText("shade.tok"), std::string(static_cast<const char*>(expected->GetData()), expected->GetSize()));
    // The first word of the stream is the version token for ps.1.1.
    EXPECT_EQ(Words(ReadText("shade.tok")).front(), 0xFFFF0101u);

    // With debug information the stream carries the line comments too.
    ASSERT_EQ(Run({"asm", "-g", "shade.psh", "-o", "debug.tok"}).status, 0);
    EXPECT_GT(ReadText("debug.tok").size(), ReadText("shade.tok").size());
}

TEST_F(ToolTest, AsmMessagesNameFileAndLine)
{
    WriteText("good.vsh", "vs.1.1\nmov oPos, v0\n");
    WriteText("bad.vsh", "vs.1.1\nmov oPos, v0\nfrob r0, r1\n");
    // good.vsh assembles and bad.vsh fails at its third line (frob). rfind(..., 0) == 0 is a
    // prefix test, so the message must begin with the file name and line.
    const RunResult result = Run({"asm", "good.vsh", "bad.vsh"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("bad.vsh(3) : (Assembly Error) ", 0), 0u) << result.err;
    // Although good.vsh assembled, nothing at all is written to standard output.
    EXPECT_EQ(result.out, "");
}

TEST_F(ToolTest, AsmValidationMessagesNameTheFile)
{
    // This differs from good.vsh only in writing r0 instead of oPos. It assembles but fails
    // validation.
    WriteText("unwritten.vsh", "vs.1.1\nmov r0, v0\n");
    const RunResult checked = Run({"asm", "unwritten.vsh"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.err.rfind("unwritten.vsh", 0), 0u) << checked.err;
    EXPECT_NE(checked.err.find("(Validation Error)"), std::string::npos) << checked.err;
    // The same shader passes when validation is skipped.
    EXPECT_EQ(Run({"asm", "--no-validate", "unwritten.vsh"}).status, 0);
}

TEST_F(ToolTest, AsmListingShowsWordsBesideSourceLines)
{
    WriteText("shade.psh", kPixelShader);
    // "-" reads standard input, which is fed from shade.psh, so the listing header names <stdin>.
    const RunResult result = Run({"asm", "--listing", "-"}, "shade.psh");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("; <stdin>\n0000: ffff0101", 0), 0u) << result.out;
    // Each listing line holds one instruction's words in hex, then the source line number and
    // text.
    EXPECT_NE(result.out.find("00000051 a00f0000 3f800000 00000000 00000000  2: def c0, 1, 0, 0, 1\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("00000042 b00f0000                             4: tex t0\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("5: mul r0, t0, c0\n"), std::string::npos) << result.out;
    // The closing token is listed with "end" in place of a source line.
    EXPECT_NE(result.out.find(": 0000ffff                                      end\n"), std::string::npos)
        << result.out;
}

TEST_F(ToolTest, AsmReportsAMissingFile)
{
    const RunResult result = Run({"asm", "nowhere.vsh"});
    EXPECT_EQ(result.status, 1);
    // Errors for unreadable input take the form "zolk: path: system message".
    EXPECT_EQ(result.err, "zolk: nowhere.vsh: No such file or directory\n");
}

}  // namespace
}  // namespace zolk::tool::test
