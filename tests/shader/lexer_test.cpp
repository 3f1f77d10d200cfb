/*
 * Drives ShaderAssembler's lexer token by token and checks the kinds, texts and keyword codes it
 * reports, then runs whole sources through Assemble to check the lexer's own messages. Lex does
 * the parser's part of the work: it feeds integers back while no version is set and calls OnHeader
 * once a complete header has been seen. This matters because keyword recognition and the reading
 * of numbers depend on the shader kind and version.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shader/shader_test_util.h"
#include "zolk/shader/shader_assembler.h"

namespace zolk::test {
namespace {

// Short aliases let the expected kind lists read like the token stream; single characters come
// back as their own character codes.
constexpr int VS = kTokenVs, PS = kTokenPs, DEF = kTokenDef, OP0 = kTokenOp0, OP1 = kTokenOp1, OP2 = kTokenOp2,
              OP3 = kTokenOp3, OP4 = kTokenOp4, ID = kTokenIdent, INT = kTokenInteger, FLT = kTokenFloat,
              END = kTokenEndMark, EOI = kTokenEndOfInput;

// Output of one Lex run. The opcode and modifier hold only the last instruction keyword's values
// and stay zero when no such keyword is seen.
struct Lexed {
    std::vector<int> kinds;
    std::vector<std::string> texts;  // of identifiers and numbers
    std::uint32_t opcode = 0;  // of the last instruction keyword
    std::uint32_t modifier = 0;
};

// Lexes a whole source, completing the version statement as the parser would, so that numbers
// after it are read as the version allows.
Lexed Lex(const std::string& source)
{
    ShaderAssembler assembler;
    assembler.Begin(source.data(), source.size(), nullptr, 1, false);
    Lexed lexed;
    // The guard caps the loop at 1000 tokens in case the end of input is never reported.
    for (int guard = 0; guard < 1000; ++guard) {
        const int kind = assembler.NextToken();
        lexed.kinds.push_back(kind);
        if (kind == ID || kind == INT || kind == FLT)
            lexed.texts.push_back(assembler.TokenText());
        // While no version is set, each integer is handed back with OnInteger, as the parser would
        // do while reading the header.
        if (kind == INT && assembler.Version() == 0)
            assembler.OnInteger();
        if (kind >= OP0 && kind <= OP4) {
            lexed.opcode = assembler.KeywordOpcode();
            lexed.modifier = assembler.KeywordModifier();
        }
        const std::size_t n = lexed.kinds.size();
        // The header is complete once positions n-5, n-3 and n-1 hold VS or PS, INT and INT; the
        // dots between them are not checked. OnHeader is then told whether it is a pixel shader.
        if (assembler.Version() == 0 && n >= 5 && lexed.kinds[n - 1] == INT && lexed.kinds[n - 3] == INT &&
            (lexed.kinds[n - 5] == VS || lexed.kinds[n - 5] == PS))
            assembler.OnHeader(lexed.kinds[n - 5] == PS);
        if (kind == EOI)
            break;
    }
    return lexed;
}

TEST(ShaderLexer, VersionThenInstruction)
{
    const Lexed lexed = Lex("vs.1.1\nmov oPos, v0");
    // There is no trailing newline, yet END comes before EOI, so the last statement is closed at
    // the end of input.
    EXPECT_EQ(lexed.kinds, (std::vector<int>{VS, '.', INT, '.', INT, OP2, ID, ',', ID, END, EOI}));
    EXPECT_EQ(lexed.texts, (std::vector<std::string>{"1", "1", "oPos", "v0"}));
}

TEST(ShaderLexer, NumbersAfterTheVersion)
{
    const Lexed lexed = Lex("vs.1.1 def c0, 1.0, 0.5f, 1e-3, 2 mov");
    EXPECT_EQ(
        lexed.kinds,
        (std::vector<int>{VS, '.', INT, '.', INT, DEF, ID, ',', FLT, ',', FLT, ',', FLT, ',', INT, OP2, END, EOI}));
    // The f suffix is dropped from the text of 0.5f, and 2 stays an integer even among floats.
    EXPECT_EQ(lexed.texts, (std::vector<std::string>{"1", "1", "c0", "1.0", "0.5", "1e-3", "2"}));
}

TEST(ShaderLexer, CommentsWhiteSpaceAndSingleCharacters)
{
    const Lexed lexed = Lex("ps.1.1 ; one\n// two\n/* three\n four */ \t\v\f\r\n # [ ] + - , @");
    // All three comment forms and the listed whitespace characters give no tokens; '#' and '@'
    // come through as single characters.
    EXPECT_EQ(lexed.kinds, (std::vector<int>{PS, '.', INT, '.', INT, '#', '[', ']', '+', '-', ',', '@', END, EOI}));
}

TEST(ShaderLexer, NulByteEndsTheInput)
{
    // The length of 10 keeps the NUL and the three letters after it inside the string, so the test
    // shows the lexer stopping at the NUL rather than at the string's end.
    const std::string source("vs.1.1\0mov", 10);
    EXPECT_EQ(Lex(source).kinds, (std::vector<int>{VS, '.', INT, '.', INT, EOI}));
}

TEST(ShaderLexer, KeywordsByKindAndVersion)
{
    struct Row {
        const char* header;
        const char* word;
        int kind;
        std::uint32_t opcode;
        std::uint32_t modifier;
    };
    // Keywords depend on case and version. A modifier must be _xN or _dN before _sat, each at most
    // once, with nothing after it. Any other spelling lexes as an identifier with opcode and
    // modifier left zero.
    const Row rows[] = {
        {"vs.1.1", "mov", OP2, 1, 0},
        {"vs.1.1", "ADD", ID, 0, 0},
        {"vs.1.1", "add_x2", ID, 0, 0},
        {"vs.1.1", "m4x4", OP3, 20, 0},
        {"vs.1.1", "logp", OP2, 79, 0},
        {"vs.1.1", "lrp", ID, 0, 0},
        {"ps.1.1", "rcp", ID, 0, 0},
        {"ps.1.1", "add_x2", OP3, 2, 0x01000000},
        {"ps.1.1", "add_d8", OP3, 2, 0x0D000000},
        {"ps.1.1", "add_sat", OP3, 2, 0x00100000},
        {"ps.1.1", "add_x2_sat", OP3, 2, 0x01100000},
        {"ps.1.1", "add_d2_sat", OP3, 2, 0x0F100000},
        {"ps.1.1", "add_sat_x2", ID, 0, 0},
        {"ps.1.1", "add_x2_x4", ID, 0, 0},
        {"ps.1.1", "add_", ID, 0, 0},
        {"ps.1.1", "add_x2_sat_", ID, 0, 0},
        {"ps.1.1", "texld", ID, 0, 0},
        {"ps.1.4", "texld", OP2, 66, 0},
        {"ps.1.1", "texcoord", OP1, 64, 0},
        {"ps.1.4", "texcoord", ID, 0, 0},
        {"ps.1.4", "phase", OP0, 0xFFFD, 0},
        {"ps.1.4", "bem", OP3, 89, 0},
        {"ps.1.1", "texm3x3spec", OP3, 76, 0},
        {"ps.1.1", "mad", OP4, 4, 0},
        {"ps.1.1", "texkill", OP1, 65, 0},
        {"ps.1.1", "nop", OP0, 0, 0},
        {"ps.1.1", "abcdefghijklmnop_sat", ID, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.header) + " " + row.word);
        const Lexed lexed = Lex(std::string(row.header) + " " + row.word);
        // Each source gives the header, one word, END and EOI, eight kinds in all, so index 5 is
        // the word.
        ASSERT_EQ(lexed.kinds.size(), 8u);
        EXPECT_EQ(lexed.kinds[5], row.kind);
        EXPECT_EQ(lexed.opcode, row.opcode);
        EXPECT_EQ(lexed.modifier, row.modifier);
    }
}

struct MessageCase {
    const char* source;
    const char* errors;
};

TEST(ShaderLexer, Messages)
{
    // #line sets the number of the following line, so the mov two lines later reports a.vsh(21).
    // The doubled backslash in the directive comes out single in the message, and an empty name
    // leaves only the number.
    const MessageCase cases[] = {
        {"vs.1.1\n#define X\nmov oPos, v0", "(2) : (Assembly Error) preprocessor directives are not supported\n"},
        {"#line 20 \"a.vsh\"\nvs.1.1\nmov q0, v0", "a.vsh(21) : (Assembly Error) invalid register 'q0'\n"},
        {"#line 7 \"dir\\\\b.vsh\"\nvs.1.1 mov q0, v0", "dir\\b.vsh(7) : (Assembly Error) invalid register 'q0'\n"},
        {"#line 5 \"\"\nvs.1.1 mov q0, v0", "(5) : (Assembly Error) invalid register 'q0'\n"},
        {"vs.1.1\nmov oPos, v0\n/* open\n\n", "(5) : (Assembly Error) comment extends past end-of-file\n"},
        {"vs.1.1\nmov oPos, v0 /*", "(2) : (Assembly Error) comment extends past end-of-file\n"},
        {"vs.1.1\nmov oPos, v0 # x", "(2) : (Assembly Error) syntax error\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.source);
        const Assembly result = Assemble(c.source, ZOLKASM_NOVALIDATION);
        EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(ShaderLexer, SourceWithItsNulIsASyntaxError)
{
    const std::string source("vs.1.1\nmov oPos, v0\n", 21);
    const Assembly result = Assemble(source, ZOLKASM_NOVALIDATION);
    EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(result.errors, "(3) : (Assembly Error) syntax error\n");
}

TEST(ShaderLexer, LongWordsAreCut)
{
    // The name has 301 characters. The register message quotes only its first 255, and the whole
    // message is cut again to 255 characters before its newline.
    const std::string name = "q" + std::string(300, '1');
    const Assembly result = Assemble("vs.1.1 mov " + name + ", v0", ZOLKASM_NOVALIDATION);
    const std::string expected = "(1) : (Assembly Error) invalid register '" + name.substr(0, 255) + "'";
    EXPECT_EQ(result.errors, expected.substr(0, 255) + "\n");
}

}  // namespace
}  // namespace zolk::test
