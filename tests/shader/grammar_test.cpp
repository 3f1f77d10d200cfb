/*
 * Assembles small shader sources through the shared test helper and checks the grammar stage on
 * its own: every call passes ZOLKASM_NOVALIDATION, so only parsing and encoding decide whether a
 * source is accepted. Accepted cases compare the token words that Body leaves after stripping the
 * fixed prefix and the end word. Refused cases compare the result code and the exact error text,
 * which carries the line each message is tied to. Each test builds its own table of sources and
 * runs the same assemble-and-compare loop over it, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shader/shader_test_util.h"

namespace zolk::test {
namespace {

using Words = std::vector<std::uint32_t>;

// Builds the long sources for the stack limit rows by concatenating line count times; a count of
// zero or less returns an empty string.
std::string Repeat(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// The parser's state stack holds 500 entries, and each statement keeps one.
TEST(ShaderGrammar, StackOverflowCounts)
{
    // Each row is a source and whether the assembler must accept it. The rows come in pairs one
    // statement apart, so both sides of each limit are pinned.
    struct Row {
        std::string source;
        bool accepted;
    };
    // The limit in statements depends on the statement: 495 mov lines fit but 496 do not, mad,
    // with two more operands, fits only 491, and def lines fit only 489 before one closing mov.
    // The deepest point reached inside the last statement therefore counts as well as the one
    // entry each earlier statement keeps.
    const Row rows[] = {
        {"vs.1.1\n" + Repeat("mov r0, r1\n", 495), true},
        {"vs.1.1\n" + Repeat("mov r0, r1\n", 496), false},
        {"vs.1.1\n" + Repeat("mad r0, r1, r2, r3\n", 491), true},
        {"vs.1.1\n" + Repeat("mad r0, r1, r2, r3\n", 492), false},
        {"vs.1.1\n" + Repeat("def c0, 1, 2, 3, 4\n", 489) + "mov r0, r1\n", true},
        {"vs.1.1\n" + Repeat("def c0, 1, 2, 3, 4\n", 490) + "mov r0, r1\n", false},
    };
    for (const Row& row : rows) {
        // NOVALIDATION keeps validator rules, such as the requirement that oPos is written, from
        // refusing these bodies, which only repeat one instruction.
        const Assembly result = Assemble(row.source, ZOLKASM_NOVALIDATION);
        if (row.accepted) {
            EXPECT_EQ(result.hr, S_OK) << result.errors;
        } else {
            EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
            // Only the tail of the message after the line number is matched, so the row passes
            // whatever line the overflow is reported at.
            EXPECT_NE(result.errors.find(") : (Assembly Error) yacc stack overflow\n"), std::string::npos)
                << result.errors;
        }
    }
}

// Pairs a source with the exact words Body must return for it.
struct EncodingCase {
    const char* source;
    Words body;  // the instruction stream (and a pixel shader's definitions before it)
};

// Expected words derived by hand from the token layout.
TEST(ShaderGrammar, Encodings)
{
    // The three c[...] rows encode identically, so a0.x may come before or after the offset and
    // constant terms are summed first. The two sub rows differ only in the last word: writing -r2
    // clears a bit that the plain form sets, so a written negation flips that bit rather than
    // adding a second one. The ps.1.1 def row shows a pixel shader's definition kept in the body
    // ahead of its instructions.
    const EncodingCase cases[] = {
        {"vs.1.1 mov oPos, v0", {0x00000001, 0xC00F0000, 0x90E40000}},
        {"vs.1.1 sub r0, r1, r2", {0x00000002, 0x800F0000, 0x80E40001, 0x81E40002}},
        {"vs.1.1 sub r0, r1, -r2", {0x00000002, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"vs.1.1 mov r0, c[a0.x + 3]", {0x00000001, 0x800F0000, 0xA0E42003}},
        {"vs.1.1 mov r0, c[3 + a0.x]", {0x00000001, 0x800F0000, 0xA0E42003}},
        {"vs.1.1 mov r0, c[1 + 2 + a0.x]", {0x00000001, 0x800F0000, 0xA0E42003}},
        {"vs.1.1 mov r0, c[a0.x]", {0x00000001, 0x800F0000, 0xA0E42000}},
        {"vs.1.1 mov r0, -c[95].yz", {0x00000001, 0x800F0000, 0xA1A9005F}},
        {"vs.1.1 mov a0.x, v1.w", {0x00000001, 0xB0010000, 0x90FF0001}},
        {"vs.1.1 mov oFog.x, r0.x mov oPts, r0 mov oD1.xw, r0.wzyx mov oT7.rgba, r0.abgr",
         {0x00000001, 0xC0010001, 0x80000000, 0x00000001, 0xC00F0002, 0x80E40000, 0x00000001, 0xD0090001, 0x801B0000,
          0x00000001, 0xE00F0007, 0x801B0000}},
        {"vs.1.1 mad r11.xyz, v15.xy, r1.xyzw, c8191",
         {0x00000004, 0x80070000 | 11, 0x9054000F, 0x80E40001, 0xA0E41FFF}},
        {"vs.1.1 m4x4 oPos, v0, c4 dp4 r0.w, r1, r2 nop",
         {20, 0xC00F0000, 0x90E40000, 0xA0E40004, 9, 0x80080000, 0x80E40001, 0x80E40002, 0}},
        {"vs.1.1 rcp r0, r1.x rsq r0, r1 min r0, r1, r2 max r0, r1, r2 slt r0, r1, r2 sge r0, r1, r2",
         {6,          0x800F0000, 0x80000001, 7,          0x800F0000, 0x80E40001, 10, 0x800F0000,
          0x80E40001, 0x80E40002, 11,         0x800F0000, 0x80E40001, 0x80E40002, 12, 0x800F0000,
          0x80E40001, 0x80E40002, 13,         0x800F0000, 0x80E40001, 0x80E40002}},
        {"vs.1.1 exp r0, r1 log r0, r1 lit r0, r1 dst r0, r1, r2 expp r0, r1 logp r0, r1 frc r0, r1",
         {14,         0x800F0000, 0x80E40001, 15,         0x800F0000, 0x80E40001, 16,         0x800F0000,
          0x80E40001, 17,         0x800F0000, 0x80E40001, 0x80E40002, 78,         0x800F0000, 0x80E40001,
          79,         0x800F0000, 0x80E40001, 19,         0x800F0000, 0x80E40001}},
        {"vs.1.1 m4x3 r0, v0, c0 m3x4 r0, v0, c0 m3x3 r0, v0, c0 m3x2 r0, v0, c0",
         {21, 0x800F0000, 0x90E40000, 0xA0E40000, 22, 0x800F0000, 0x90E40000, 0xA0E40000, 23, 0x800F0000, 0x90E40000,
          0xA0E40000, 24, 0x800F0000, 0x90E40000, 0xA0E40000}},
        {"ps.1.1 def c0, 1, 0, 0, 1 tex t0 mov r0, t0",
         {81, 0xA00F0000, FloatWord(1), 0, 0, FloatWord(1), 0x42, 0xB00F0000, 0x01, 0x800F0000, 0xB0E40000}},
        {"ps.1.1 add_x2_sat r0, r1, r2", {2, 0x811F0000, 0x80E40001, 0x80E40002}},
        {"ps.1.1 sub_d4 r0, r1, r2", {3, 0x8E0F0000, 0x80E40001, 0x80E40002}},
        {"ps.1.1 mul r0.rgb, r1_bias, -r1_bias +mov r0.a, -r1_bx2",
         {5, 0x80070000, 0x82E40001, 0x83E40001, 0x40000001, 0x80080000, 0x85E40001}},
        {"ps.1.1 lrp r0, 1-v0, t1_bx2, -c7.a", {18, 0x800F0000, 0x96E40000, 0xB4E40001, 0xA1FF0007}},
        {"ps.1.1 cnd r0, r0.a, r1, r0 cmp r1, r0, -r1, c1 dp3 r0, r0, r1",
         {80, 0x800F0000, 0x80FF0000, 0x80E40001, 0x80E40000, 88, 0x800F0001, 0x80E40000, 0x81E40001, 0xA0E40001, 8,
          0x800F0000, 0x80E40000, 0x80E40001}},
        {"ps.1.1 texcoord t0 texkill t1 texbem t1, t0 texbeml t2, t1 texreg2ar t3, t2",
         {64, 0xB00F0000, 65, 0xB00F0001, 67, 0xB00F0001, 0xB0E40000, 68, 0xB00F0002, 0xB0E40001, 69, 0xB00F0003,
          0xB0E40002}},
        {"ps.1.2 texreg2gb t1, t0 texm3x2pad t1, t0 texm3x2tex t2, t0 texm3x3pad t1, t0 texm3x3tex t3, t0",
         {70, 0xB00F0001, 0xB0E40000, 71, 0xB00F0001, 0xB0E40000, 72, 0xB00F0002, 0xB0E40000, 73, 0xB00F0001,
          0xB0E40000, 74, 0xB00F0003, 0xB0E40000}},
        {"ps.1.3 texm3x3spec t3, t0, c0 texm3x3vspec t3, t0 texm3x2depth t2, t0 texdp3 t1, t0 texreg2rgb t1, t0 "
         "texm3x3 t3, t0 texdp3tex t1, t0",
         {76,         0xB00F0003, 0xB0E40000, 0xA0E40000, 77,         0xB00F0003, 0xB0E40000, 84,
          0xB00F0002, 0xB0E40000, 85,         0xB00F0001, 0xB0E40000, 82,         0xB00F0001, 0xB0E40000,
          86,         0xB00F0003, 0xB0E40000, 83,         0xB00F0001, 0xB0E40000}},
        {"ps.1.4 texcrd r0.xy, t0_dw.xyw texld r1, t1_dz phase texld r2, r0_da texdepth r5 bem r3.rg, c0, r1",
         {64, 0x80030000, 0xBAF40000, 66, 0x800F0001, 0xB9E40001, 0xFFFD, 66, 0x800F0002, 0x8AE40000, 87, 0x800F0005,
          89, 0x80030003, 0xA0E40000, 0x80E40001}},
        {"ps.1.4 mad_x8 r0, r1_x2, -r2_x2, r3_db mul_d8_sat r4, r5, r5",
         {4, 0x830F0000, 0x87E40001, 0x88E40002, 0x89E40003, 5, 0x8D1F0004, 0x80E40005, 0x80E40005}},
        {"ps.1.1 mov r0, 0-r1 mov r1, c0.x mov r1, c0.xy",
         {1, 0x800F0000, 0x86E40001, 1, 0x800F0001, 0xA0000000, 1, 0x800F0001, 0xA0540000}},
    };
    // SCOPED_TRACE names the source in any failure message. ASSERT_EQ returns from the whole test
    // at the first failed assembly, so later rows are then not checked.
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.source);
        const Assembly result = Assemble(c.source, ZOLKASM_NOVALIDATION);
        ASSERT_EQ(result.hr, S_OK) << result.errors;
        EXPECT_EQ(Body(result), c.body);
    }
}

// The first token word holds the shader kind and version: vs and ps differ in the upper half, and
// the lower half holds major then minor, so vs.255.7 gives FF07. 255 is the largest major
// accepted; vs.256.0 is refused in Messages.
TEST(ShaderGrammar, VersionTokens)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"vs.1.0 nop", 0xFFFE0100}, {"vs.1.1 nop", 0xFFFE0101},   {"ps.1.0 nop", 0xFFFF0100},
        {"ps.1.4 nop", 0xFFFF0104}, {"vs.255.7 nop", 0xFFFEFF07},
    };
    for (const auto& [source, version] : cases) {
        const Assembly result = Assemble(source, ZOLKASM_NOVALIDATION);
        ASSERT_EQ(result.hr, S_OK) << source;
        // tokens.at(0) is the version word itself, which lies before the words Body returns.
        EXPECT_EQ(result.tokens.at(0), version) << source;
    }
}

TEST(ShaderGrammar, ConstantDefinitions)
{
    // A vertex def goes to the separate constants buffer as c95 followed by its four floats, and
    // the body holds only the mov. The values show that a leading plus sign, an exponent and an f
    // suffix are all read as floats.
    const Assembly vertex = Assemble("vs.1.1\ndef c95, 0.5, -2, +1e-3, -0.25f\nmov oPos, v0", ZOLKASM_NOVALIDATION);
    ASSERT_EQ(vertex.hr, S_OK) << vertex.errors;
    EXPECT_EQ(vertex.constants,
              (Words{0x8200005F, FloatWord(0.5f), FloatWord(-2.0f), FloatWord(1e-3f), FloatWord(-0.25f)}));
    EXPECT_EQ(Body(vertex), (Words{1, 0xC00F0000, 0x90E40000}));

    // In a pixel shader the same statement stays in the body and no constants buffer is returned
    // at all. c[1] is taken as register 1, and -0 keeps its sign bit, which FloatWord(-0.0f)
    // checks.
    const Assembly pixel =
        Assemble("ps.1.4 def c7, -0, 1, 2.5, 3 def c[1], 0, 0, 0, 0 mov r0, v0", ZOLKASM_NOVALIDATION);
    ASSERT_EQ(pixel.hr, S_OK) << pixel.errors;
    EXPECT_FALSE(pixel.hasConstants);
    EXPECT_EQ(Body(pixel),
              (Words{81, 0xA00F0007, FloatWord(-0.0f), FloatWord(1), FloatWord(2.5f), FloatWord(3), 81, 0xA00F0001, 0,
                     0, 0, 0, 1, 0x800F0000, 0x90E40000}));
}

// Pairs a source with the entire error text expected, each message line ending in a newline.
struct MessageCase {
    const char* source;
    const char* errors;
};

// Every message of the grammar actions, with the line it is reported at.
TEST(ShaderGrammar, Messages)
{
    const MessageCase cases[] = {
        {"vs.256.0 nop", "(1) : (Assembly Error) invalid version\n"},
        {"vs.1.1 mov r0, c[a0.x + a0.x]", "(1) : (Assembly Error) a0.x can only appear once in an index expression\n"},
        {"vs.1.1 mov r0, c[r0 + 1]", "(1) : (Assembly Error) illegal register in index expression\n"},
        {"vs.1.1 mov r0, c[a0 + 1]", "(1) : (Assembly Error) illegal register in index expression\n"},
        {"vs.1.1 mov r0, c[8192]", "(1) : (Assembly Error) illegal register number\n"},
        {"vs.1.1 mov r0, c[8000 + 192]", "(1) : (Assembly Error) illegal register number\n"},
        {"ps.1.1 mov r0, c[t0 + 1]", "(1) : (Assembly Error) syntax error\n"},
        {"vs.1.1 mov r0, r[1]", "(1) : (Assembly Error) invalid register 'r[1]'\n"},
        {"vs.1.1 mov r0, v[a0.x + 2]", "(1) : (Assembly Error) invalid register 'v[a0.x + 2]'\n"},
        {"vs.1.1\nmov r0,\nr8192", "(3) : (Assembly Error) invalid register 'r8192'\n"},
        {"vs.1.1 mov r0, t0", "(1) : (Assembly Error) invalid register 't0'\n"},
        {"ps.1.1 mov r0, a0", "(1) : (Assembly Error) invalid register 'a0'\n"},
        {"ps.1.1 mov oPos, r0", "(1) : (Assembly Error) invalid register 'oPos'\n"},
        {"vs.1.1 mov oPos1, r0", "(1) : (Assembly Error) invalid register 'oPos1'\n"},
        {"vs.1.1 mov r0, r1_bx2", "(1) : (Assembly Error) invalid register 'r1_bx2'\n"},
        {"ps.1.1 mov r0, r1_abc", "(1) : (Assembly Error) invalid register 'r1_abc'\n"},
        {"ps.1.1 mov r0, r", "(1) : (Assembly Error) invalid register 'r'\n"},
        {"vs.1.1 mov r0.yx, r1", "(1) : (Assembly Error) invalid mask 'yx'\n"},
        {"vs.1.1 mov r0.xx, r1", "(1) : (Assembly Error) invalid mask 'xx'\n"},
        {"vs.1.1 mov r0.q, r1", "(1) : (Assembly Error) invalid mask 'q'\n"},
        {"vs.1.1 mov r0, r1.xyzwx", "(1) : (Assembly Error) invalid swizzle 'xyzwx'\n"},
        {"vs.1.1 mov r0, r1.xq", "(1) : (Assembly Error) invalid swizzle 'xq'\n"},
        {"ps.1.4 mov r0, -c0", "(1) : (Assembly Error) constant modifiers not supported in ps.1.4\n"},
        {"ps.1.4 mov r0, c0_bx2", "(1) : (Assembly Error) constant modifiers not supported in ps.1.4\n"},
        {"ps.1.4 mov r0, 1-c0", "(1) : (Assembly Error) constant modifiers not supported in ps.1.4\n"},
        {"ps.1.4 texld r0, -t0_dz", "(1) : (Assembly Error) negate and divide modifiers cannot be combined\n"},
        {"vs.1.1 mov r0, 1-r1", "(1) : (Assembly Error) complement not supported in vertex shaders\n"},
        {"ps.1.1 mov r0, 1-r1_bx2", "(1) : (Assembly Error) complement cannot be used with other modifiers\n"},
        {"vs.1.1 mov r0, r1 + mov r1, r0", "(1) : (Assembly Error) coissue not supported in vertex shaders\n"},
        {"vs.1.1 def r0, 1, 2, 3, 4 mov r0, r1", "(1) : (Assembly Error) invalid constant\n"},
        {"vs.1.1 def c[a0.x], 1, 2, 3, 4 mov r0, r1", "(1) : (Assembly Error) invalid constant\n"},
        {"mov r0, r1", "(1) : (Assembly Error) shader version expected\n"},
        {"vs.1.1\nmov r0, r1\ndef c0, 1, 2, 3, 4", "(3) : (Assembly Error) constant definition in shader body\n"},
        {"vs.1.1\nmov r0,\n\nmov r1, r2", "(2) : (Assembly Error) statement incomplete\n"},
        {"vs.1.1\nmad r0, r1,\n", "(2) : (Assembly Error) statement incomplete\n"},
        {"vs.1.1\nmov r0 r1", "(2) : (Assembly Error) syntax error\n"},
        {"vs.1.1 mov r0, r1 vs.1.1", "(1) : (Assembly Error) statement incomplete\n"},
        {"vs.1.1 mov q0, r1.xq",
         "(1) : (Assembly Error) invalid register 'q0'\n"
         "(1) : (Assembly Error) invalid swizzle 'xq'\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.source);
        const Assembly result = Assemble(c.source, ZOLKASM_NOVALIDATION);
        // A refused source returns neither tokens nor constants, only the error buffer.
        EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
        EXPECT_FALSE(result.hasTokens);
        EXPECT_FALSE(result.hasConstants);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// With debug information and no file name the whole source comes first, then a line comment
// before each instruction on a new line; a file name (from #line) is written when it changes.
TEST(ShaderGrammar, DebugComments)
{
    const std::string source = "vs.1.1\nmov r0, r1 mov r1, r0\n\nnop";  // 33 bytes: nine words of text
    // DEBUGINFO adds a comment holding the source text and a line comment per instruction; the
    // expected stream is rebuilt from the source rather than written out in full.
    const Assembly result = Assemble(source, ZOLKASM_DEBUGINFO | ZOLKASM_NOVALIDATION);
    ASSERT_EQ(result.hr, S_OK) << result.errors;
    // The header word and tag open the text comment; the words pushed by the loop below follow
    // them.
    Words expected = {0x000AFFFE, 0x54584554};
    // Packs the source little-endian, four bytes per word. The loop runs to 36, so the 33 bytes
    // fill nine words, the last holding only byte 32, the p of nop, and three zeros.
    for (std::size_t i = 0; i < 36; i += 4) {
        std::uint32_t word = 0;
        // The j bound stops at the end of the source, so the padding bytes stay zero.
        for (std::size_t j = 0; j < 4 && i + j < source.size(); ++j)
            word |= std::uint32_t(std::uint8_t(source[i + j])) << (8 * j);
        expected.push_back(word);
    }
    const Words instructions = {0x0002FFFE, 0x454E494C, 2,          1,          0x800F0000, 0x80E40001, 1,
                                0x800F0001, 0x80E40000, 0x0002FFFE, 0x454E494C, 4,          0};
    expected.insert(expected.end(), instructions.begin(), instructions.end());
    EXPECT_EQ(Body(result), expected);

    // Two #line directives give the instructions different file names, so a file comment comes
    // before each line comment. The line numbers restart from each directive, giving 9 and then 3.
    const Assembly named =
        Assemble("#line 9 \"ab.vsh\"\nvs.1.1 nop\n#line 3 \"abcd.vsh\"\nnop", ZOLKASM_DEBUGINFO | ZOLKASM_NOVALIDATION);
    ASSERT_EQ(named.hr, S_OK) << named.errors;
    const Words body = Body(named);
    // The text comment: 50 bytes, thirteen words and the tag.
    ASSERT_EQ(body.at(0), 0x000EFFFEu);
    // Skips the header, the tag and the thirteen text words to reach the first file comment.
    const Words after(body.begin() + 15, body.end());
    // ab.vsh has six bytes and its file comment carries two words after the tag, while abcd.vsh
    // has eight and carries three. The name is therefore followed by a zero byte before the word
    // is padded.
    EXPECT_EQ(after,
              (Words{0x0003FFFE, 0x454C4946, 0x762E6261, 0x00006873, 0x0002FFFE, 0x454E494C, 9, 0, 0x0004FFFE,
                     0x454C4946, 0x64636261, 0x6873762E, 0, 0x0002FFFE, 0x454E494C, 3, 0}));
}

}  // namespace
}  // namespace zolk::test
