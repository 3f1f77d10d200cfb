// The assembler's lexer: comments, #line directives, identifiers and instruction keywords,
// numbers and single characters.
#include <cstring>

#include "zolk/shader/shader_assembler.h"

namespace zolk {

namespace {

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// A newline is not blank, because NextToken counts lines on it separately.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Copies [first, last) into a 256-byte text, cut to 255 characters.
void CopyText(char (&text)[256], const unsigned char* first, const unsigned char* last)
{
    std::size_t length = std::size_t(last - first);
    // Longer spans are cut without notice; a 300-character word keeps its first 255.
    if (length > 255)
        length = 255;
    std::memcpy(text, first, length);
    text[length] = 0;
}

}  // namespace

// Stores its own copy of the text and adds the length without the terminator to `m_totalLength`. A
// null text pushes a null entry and adds nothing.
void MessageList::Add(const char* text)
{
    std::unique_ptr<char[]> copy;
    if (text) {
        const std::size_t length = std::strlen(text);
        copy = NewArray<char>(length + 1);
        if (!copy) {
            // The message is lost; the sticky error makes the assembly report an internal error.
            m_messages.SetError(E_OUTOFMEMORY);
            return;
        }
        std::memcpy(copy.get(), text, length + 1);
        m_totalLength += length;
    }
    // The list takes ownership of the copy.
    m_messages.Push(std::move(copy));
}

// Points the cursor at the first of `length` bytes; a first line of 0 counts as 1.
void ShaderAssembler::Begin(const char* source, std::size_t length, const char* fileName, std::uint32_t firstLine,
                            bool debug)
{
    // Bytes are read as unsigned so that character tests behave the same for values above 127.
    m_start = reinterpret_cast<const unsigned char*>(source);
    m_lineStart = m_cursor = m_start;
    m_end = m_start + length;
    m_line = firstLine ? firstLine : 1;
    // Must be set before the name check below, which reads it.
    m_debug = debug;
    if (fileName && *fileName)
        CopyText(m_fileName, reinterpret_cast<const unsigned char*>(fileName),
                 reinterpret_cast<const unsigned char*>(fileName) + strnlen(fileName, 255));
    else if (m_debug)
        WriteTextComment();
}

// Directive lines start with '#' in the first column; only "#line n "file"" is understood.
void ShaderAssembler::SkipDirective()
{
    // The cursor is left on the newline itself, so NextToken still counts that line.
    const unsigned char* lineEnd = m_cursor;
    while (lineEnd < m_end && *lineEnd != '\n')
        ++lineEnd;
    const unsigned char* p = m_cursor;
    m_cursor = lineEnd;
    // A directive needs more than 5 characters, so a bare "#line" is reported as unsupported, like
    // any other directive.
    if (lineEnd - p <= 5 || std::memcmp(p, "#line", 5) != 0) {
        Report("preprocessor directives are not supported");
        return;
    }
    // Skips the directive word, then the blanks after it.
    while (p < lineEnd && !IsBlank(*p))
        ++p;
    while (p < lineEnd && IsBlank(*p))
        ++p;
    const unsigned char* number = p;
    // The number ends at a blank or an opening quote.
    while (p < lineEnd && !IsBlank(*p) && *p != '"')
        ++p;
    char digits[256];
    CopyText(digits, number, p);
    std::uint32_t value = 0;
    for (const char* d = digits; IsDigit(static_cast<unsigned char>(*d)); ++d)
        value = value * 10 + std::uint32_t(*d - '0');
    // The newline that ends the directive brings the count to the number given.
    m_line = value - 1;
    while (p < lineEnd && IsBlank(*p))
        ++p;
    // The quoted file name is optional; without it the current name is kept.
    if (p == lineEnd || *p != '"')
        return;
    ++p;
    char name[256];
    std::size_t length = 0;
    for (; p < lineEnd && *p != '"'; ++p) {
        // A doubled backslash collapses to one. Characters past 255 are dropped, and a missing
        // closing quote takes the rest of the line.
        if (*p == '\\' && p + 1 < lineEnd && p[1] == '\\')
            ++p;
        if (length < 255)
            name[length++] = char(*p);
    }
    // An empty quoted name keeps the previous name.
    if (length == 0)
        return;
    name[length] = 0;
    std::memcpy(m_fileName, name, length + 1);
}

// Returns the next token's kind, leaving words and numbers in `m_text`. `m_keywordLike` is set
// only for the end mark, for words that are keywords or vs, ps or def, and for '+'.
int ShaderAssembler::NextToken()
{
    for (;;) {
        m_keywordLike = false;
        // At the end the first call returns kTokenEndMark once and every later call
        // kTokenEndOfInput. Moving the cursor past `m_end` keeps this test true.
        if (m_cursor >= m_end) {
            if (m_endMarkSent)
                return kTokenEndOfInput;
            m_endMarkSent = true;
            m_cursor = m_end + 1;
            m_keywordLike = true;
            return kTokenEndMark;
        }
        const unsigned char c = *m_cursor;
        if (c == '\n') {
            ++m_line;
            m_lineStart = ++m_cursor;
            continue;
        }
        if (IsBlank(c)) {
            ++m_cursor;
            continue;
        }
        // Both ';' and "//" comment out the rest of the line; the newline is left to be counted.
        if (c == ';' || (c == '/' && m_cursor + 1 < m_end && m_cursor[1] == '/')) {
            while (m_cursor < m_end && *m_cursor != '\n')
                ++m_cursor;
            continue;
        }
        if (c == '/' && m_cursor + 1 < m_end && m_cursor[1] == '*') {
            m_cursor += 2;
            for (;;) {
                if (m_end - m_cursor < 2) {
                    // The last byte may still be a newline to count.
                    if (m_cursor < m_end && *m_cursor == '\n')
                        ++m_line;
                    m_cursor = m_lineStart = m_end;
                    Report("comment extends past end-of-file");
                    break;
                }
                if (m_cursor[0] == '*' && m_cursor[1] == '/') {
                    m_cursor += 2;
                    break;
                }
                if (*m_cursor++ == '\n') {
                    ++m_line;
                    m_lineStart = m_cursor;
                }
            }
            continue;
        }
        // A '#' anywhere but the first column is not a directive and falls through to the
        // single-character case.
        if (c == '#' && m_cursor == m_lineStart) {
            SkipDirective();
            continue;
        }
        if (IsLetter(c)) {
            const unsigned char* first = m_cursor;
            while (m_cursor < m_end && (IsLetter(*m_cursor) || IsDigit(*m_cursor) || *m_cursor == '_'))
                ++m_cursor;
            CopyText(m_text, first, m_cursor);
            m_keywordLike = true;
            // These three words are checked before the keyword table, so they never become
            // instructions.
            if (std::strcmp(m_text, "vs") == 0)
                return kTokenVs;
            if (std::strcmp(m_text, "ps") == 0)
                return kTokenPs;
            if (std::strcmp(m_text, "def") == 0)
                return kTokenDef;
            const int kind = LookUpKeyword();
            if (kind == kTokenIdent)
                m_keywordLike = false;
            return kind;
        }
        // Until a version is known (`m_version` is 0), only digits are read, so "1.1" lexes as
        // integer 1, '.', integer 1. After that, "1.5e-3f" is one float.
        if (IsDigit(c)) {
            const unsigned char* first = m_cursor;
            bool isFloat = false;
            const bool versionKnown = m_version != 0;
            while (m_cursor < m_end) {
                const unsigned char d = *m_cursor;
                if (IsDigit(d)) {
                    ++m_cursor;
                } else if (versionKnown && (d == '.' || d == 'e')) {
                    isFloat = true;
                    ++m_cursor;
                } else if (versionKnown && (d == '+' || d == '-') && m_cursor[-1] == 'e') {
                    ++m_cursor;
                } else {
                    break;
                }
            }
            CopyText(m_text, first, m_cursor);
            // A trailing 'f' marks a float and is consumed, but it is not part of `m_text`.
            if (versionKnown && m_cursor < m_end && *m_cursor == 'f') {
                ++m_cursor;
                isFloat = true;
            }
            return isFloat ? kTokenFloat : kTokenInteger;
        }
        ++m_cursor;
        // A NUL byte in the source ends the input at that point.
        if (c == 0)
            return kTokenEndOfInput;
        // Any other character is returned as its own code, and only '+' is marked keyword-like.
        m_keywordLike = c == '+';
        return c;
    }
}

}  // namespace zolk
