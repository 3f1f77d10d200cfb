// One shader assembly: the source window, the lexer, the grammar actions and the two output
// streams. Every assembly owns one of these on its caller's stack, and the parser keeps its
// stacks inside the call, so assemblies on different threads never share state.
#pragma once

#include <cstdint>

#include "zolk/shader/growable_array.h"

namespace zolk {

// Token kinds beyond single characters; the grammar file declares the same names and values.
enum ShaderTokenKind : int {
    kTokenEndOfInput = 0,
    kTokenVs = 257,
    kTokenPs,
    kTokenDef,
    kTokenOp0,
    kTokenOp1,
    kTokenOp2,
    kTokenOp3,
    kTokenOp4,
    kTokenIdent,
    kTokenInteger,
    kTokenFloat,
    kTokenEndMark,
};

constexpr std::uint32_t kVertexVersionBase = 0xFFFE0000u;
constexpr std::uint32_t kPixelVersionBase = 0xFFFF0000u;
constexpr std::uint32_t kPixelVersion14 = 0xFFFF0104u;

class ShaderAssembler {
public:
    ShaderAssembler() = default;
    ShaderAssembler(const ShaderAssembler&) = delete;
    ShaderAssembler& operator=(const ShaderAssembler&) = delete;

    // Sets up one assembly; a null or empty name means the source has none (and then, with debug
    // information, the whole source is written as a comment first).
    void Begin(const char* source, std::size_t length, const char* fileName, std::uint32_t firstLine, bool debug);

    // Runs the parser once: 0 when the whole source was accepted, 1 when it stopped.
    int Parse();

    // The lexer: the next token kind (a ShaderTokenKind or a single byte).
    int NextToken();

    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Grammar actions, named after the rules they complete.
    void OnHeader(bool pixel);
    void OnDefKeyword();
    void OnDefinition();
    void OnOpcode(bool coissued);
    void OnInstruction(int operands);
    void OnFullMask();
    void OnMask();
    void OnSource();
    void OnNegatedSource();
    void OnComplementSource();
    void OnNoSwizzle();
    void OnSwizzle();
    void OnRegister();
    void OnIndexedRegister();
    void OnIndexRegister(bool sum);
    void OnIndexInteger(bool sum);
    void OnValue(int sign, bool integer);
    void OnIdent();
    void OnInteger();
    void OnFloat();
    // Collects the stacks' sticky errors after an action.
    void CheckStacks();

    // The text of the last identifier or number.
    const char* TokenText() const { return m_text; }
    std::uint32_t KeywordOpcode() const { return m_keywordOpcode; }
    std::uint32_t KeywordModifier() const { return m_keywordModifier; }

    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    bool IsPixelShader() const { return m_pixel; }
    std::uint32_t Version() const { return m_version; }
    const TokenStack& Definitions() const { return m_definitions; }
    const TokenStack& Instructions() const { return m_instructions; }
    MessageList& Messages() { return m_messages; }

private:
    struct Keyword;
    int LookUpKeyword();
    void SkipDirective();
    std::uint32_t DecodeRegister(const char* name);
    void PopIdentifier(IdentifierText& text);
    void WriteDebugComments();
    void WriteTextComment();
    bool IsPixel14() const { return m_version == kPixelVersion14; }

    // Source window.
    const unsigned char* m_start = nullptr;
    const unsigned char* m_lineStart = nullptr;
    const unsigned char* m_cursor = nullptr;
    const unsigned char* m_end = nullptr;
    bool m_endMarkSent = false;

    std::uint32_t m_line = 1;
    char m_fileName[256] = {};
    char m_text[256] = {};
    std::uint32_t m_keywordOpcode = 0;
    std::uint32_t m_keywordModifier = 0;

    bool m_pixel = false;
    std::uint32_t m_version = 0;
    bool m_debug = false;

    GrowableArray<IdentifierText> m_identifiers;
    TokenStack m_identifierLines;
    TokenStack m_integers;
    TokenStack m_floats;
    TokenStack m_parameters;
    TokenStack m_opcodes;
    TokenStack m_definitions;
    TokenStack m_instructions;

    MessageList m_messages;
    bool m_failed = false;

    bool m_statementBegun = false;
    std::uint32_t m_statementLine = 0;
    bool m_keywordLike = false;
    bool m_decoding = false;
    std::uint32_t m_decodingLine = 0;

    std::uint32_t m_lastDebugLine = 0;
    char m_lastDebugFile[256] = {};
};

}  // namespace zolk
