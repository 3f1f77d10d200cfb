// The grammar's actions: registers, masks, swizzles, modifiers and index expressions decoded into
// parameter tokens, instructions and definitions appended to the output streams, and messages.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "zolk/shader/shader_assembler.h"

namespace zolk {

namespace {

// Bit fields of a parameter token as this file builds them: bit 31 marks a parameter, bits 28 to
// 30 hold the register type, 24 to 27 the source modifier, 16 to 23 the swizzle (of which 16 to 19
// double as the write mask), bit 13 relative addressing and bits 0 to 12 the register number, so
// numbers run from 0 to 8191.
constexpr std::uint32_t kParameterBit = 0x80000000u;
// Set on an opcode word, not on a parameter, when the instruction is coissued.
constexpr std::uint32_t kCoissueBit = 0x40000000u;
constexpr std::uint32_t kRelativeBit = 0x2000u;
constexpr std::uint32_t kNumberMask = 0x1FFFu;
constexpr std::uint32_t kMaskBits = 0x000F0000u;
constexpr std::uint32_t kSwizzleBits = 0x00FF0000u;
constexpr std::uint32_t kModifierBits = 0x0F000000u;
// The identity swizzle: OnSwizzle encodes "xyzw" as 0 | 1 << 2 | 2 << 4 | 3 << 6 = 0xE4 in bits 16
// to 23.
constexpr std::uint32_t kNoSwizzle = 0x00E40000u;
constexpr std::uint32_t kAddressX = 0xB0000000u;  // a0.x: address register 0, every component x
constexpr std::uint32_t kConstantType = 2;
constexpr std::uint32_t kDefOpcode = 81;
constexpr std::uint32_t kVertexConstantLoad = 0x82000000u;
constexpr std::uint32_t kCommentToken = 0xFFFEu;
constexpr int kInternalErrorNumber = 955;

// Stored in bits 24 to 27 of a parameter token; OnNegatedSource maps each unnegated form to its
// negated partner, and OnComplementSource sets kModComplement.
enum SourceModifier : std::uint32_t {
    kModNone = 0,
    kModNegate = 1,
    kModBias = 2,
    kModBiasNegate = 3,
    kModSignedScale = 4,
    kModSignedScaleNegate = 5,
    kModComplement = 6,
    kModTimesTwo = 7,
    kModTimesTwoNegate = 8,
    kModDivideZ = 9,
    kModDivideW = 10,
};

// Which shader kind a register row is accepted in; DecodeRegister skips a row whose kind does not
// match m_pixel.
enum class Kinds : std::uint8_t { Both, Pixel, Vertex };

struct RegisterRow {
    const char* prefix;
    std::uint32_t type;
    Kinds kinds;
    int fixedNumber;  // -1: a decimal number follows the prefix
};

// clang-format off
constexpr RegisterRow kRegisters[] = {
    // prefix   type  kinds          fixed number
    {"oPos",    4,    Kinds::Vertex, 0},
    {"oFog",    4,    Kinds::Vertex, 1},
    {"oPts",    4,    Kinds::Vertex, 2},
    {"oD",      5,    Kinds::Vertex, -1},
    {"oT",      6,    Kinds::Vertex, -1},
    {"r",       0,    Kinds::Both,   -1},
    {"v",       1,    Kinds::Both,   -1},
    {"c",       2,    Kinds::Both,   -1},
    {"t",       3,    Kinds::Pixel,  -1},
    {"a",       3,    Kinds::Vertex, -1},
};

// Source modifiers written after a pixel-shader register.
struct SuffixRow {
    const char* suffix;
    std::uint32_t modifier;
};
// Matched exactly against the whole rest of the name after the register number, and accepted only
// in pixel shaders; two spellings map to each divide modifier.
constexpr SuffixRow kSuffixes[] = {
    {"_bias", kModBias}, {"_bx2", kModSignedScale}, {"_x2", kModTimesTwo},
    {"_dz", kModDivideZ}, {"_db", kModDivideZ}, {"_dw", kModDivideW}, {"_da", kModDivideW},
};
// clang-format on

std::uint32_t TypeOf(std::uint32_t token) { return (token >> 28) & 7; }
std::uint32_t ModifierOf(std::uint32_t token) { return (token >> 24) & 15; }
// Replaces bits 24 to 27 of the token and keeps every other field.
std::uint32_t WithModifier(std::uint32_t token, std::uint32_t modifier)
{
    return (token & ~kModifierBits) | (modifier << 24);
}

// Component letter to its index: x/r 0, y/g 1, z/b 2, w/a 3; -1 for anything else.
int ComponentOf(char letter)
{
    switch (letter) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// Copies the float's bits through memcpy, so float values travel on the integer stacks unchanged
// and come back intact through BitsFloat.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Four characters as the little-endian word that holds them in order.
constexpr std::uint32_t Tag(const char (&text)[5])
{
    // For example, Tag("LINE") is the word whose lowest byte is 'L' and whose highest is 'E', so
    // the bytes read in stream order spell the tag.
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
        std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// Appends bytes to a stream, padded with zeros to whole words.
void PushBytes(TokenStack& stream, const unsigned char* bytes, std::size_t count)
{
    // Each step packs up to four bytes, lowest byte first; five bytes give two words, the second
    // holding only the fifth byte and three zero bytes.
    for (std::size_t i = 0; i < count; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4 && i + j < count; ++j)
            word |= std::uint32_t(bytes[i + j]) << (8 * j);
        stream.Push(word);
    }
}

}  // namespace

// Formats into 256 bytes, then prefixes the file name and line and appends the message; every
// report marks the assembly failed.
void ShaderAssembler::Report(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    // Room for the longest name and text; the message itself is cut to 255 characters.
    char message[600];
    const int line = int(m_line);
    // A bare "syntax error" while the current token is keyword-like becomes a specific text: no
    // statement yet means the version header is missing, "def" once instructions exist means a
    // definition after the body began, and otherwise the statement's start line is reported
    // instead of the current one.
    if (m_keywordLike && std::strcmp(text, "syntax error") == 0) {
        if (!m_statementBegun)
            std::snprintf(message, sizeof message, "%s(%d) : (Assembly Error) shader version expected", m_fileName,
                          line);
        else if (m_instructions.Count() != 0 && std::strcmp(m_text, "def") == 0)
            std::snprintf(message, sizeof message, "%s(%d) : (Assembly Error) constant definition in shader body",
                          m_fileName, line);
        else
            std::snprintf(message, sizeof message, "%s(%d) : (Assembly Error) statement incomplete", m_fileName,
                          int(m_statementLine));
    } else {
        // While an identifier is being decoded, the line it was read on is shown instead of the
        // lexer's current line; a line of 0 is shown as 1.
        int shown = int(m_decoding ? m_decodingLine : m_line);
        if (shown == 0)
            shown = 1;
        std::snprintf(message, sizeof message, "%s(%d) : (Assembly Error) %s", m_fileName, shown, text);
    }
    // Cuts the message at 255 characters even when the file name made the formatted text longer.
    message[255] = 0;
    m_messages.Add(message);
    m_failed = true;
}

void ShaderAssembler::CheckStacks()
{
    // Each TakeError is called before the || is evaluated, so every sticky error is read and
    // cleared even after one has already failed; any failure gives a single internal-error report.
    bool failed = FAILED(m_identifiers.TakeError());
    for (TokenStack* stack :
         {&m_identifierLines, &m_integers, &m_floats, &m_parameters, &m_opcodes, &m_definitions, &m_instructions})
        failed = FAILED(stack->TakeError()) || failed;
    failed = FAILED(m_messages.TakeError()) || failed;
    if (failed)
        Report("Internal assembler error! %d", kInternalErrorNumber);
}

void ShaderAssembler::PopIdentifier(IdentifierText& text)
{
    // An empty stack yields a default value; the text is terminated at index 255 so later strcmp
    // and %s uses stay inside the 256 bytes.
    text = m_identifiers.Pop();
    text.text[255] = 0;
    // OnIdent pushes a line with each identifier, so both stacks pop in step; m_decoding stays set
    // until the calling action clears it.
    m_decodingLine = m_identifierLines.Pop();
    m_decoding = true;
}

void ShaderAssembler::OnIdent()
{
    IdentifierText text;
    // Copies the whole buffer, so the identifier keeps all 256 bytes of m_text, its terminator
    // included.
    std::memcpy(text.text, m_text, sizeof text.text);
    m_identifiers.Push(text);
    m_identifierLines.Push(m_line);
}

void ShaderAssembler::OnInteger()
{
    // Digits only; values beyond 32 bits saturate, so they fail every range check.
    std::uint64_t value = 0;
    for (const char* d = m_text; *d >= '0' && *d <= '9'; ++d) {
        value = value * 10 + std::uint64_t(*d - '0');
        // The cap is applied at each digit, so the running value never exceeds 0x7FFFFFFF before
        // its next multiply by 10, and the 64-bit product cannot overflow.
        if (value > 0x7FFFFFFFu)
            value = 0x7FFFFFFFu;
    }
    m_integers.Push(std::uint32_t(value));
}

void ShaderAssembler::OnFloat()
{
    // The numeric locale is "C" for the whole parse (see the driver).
    m_floats.Push(FloatBits(std::strtof(m_text, nullptr)));
}

void ShaderAssembler::OnValue(int sign, bool integer)
{
    // Integers are read as signed 32-bit values before conversion; either way the result is pushed
    // back as float bits, so a definition always finds four floats.
    float value = integer ? float(std::int32_t(m_integers.Pop())) : BitsFloat(m_floats.Pop());
    if (sign < 0)
        value = -value;
    m_floats.Push(FloatBits(value));
}

void ShaderAssembler::OnHeader(bool pixel)
{
    // The minor number is popped first because it was pushed last; ps.1.4 gives 0xFFFF0000 | 1 <<
    // 8 | 4, which is kPixelVersion14.
    const std::uint32_t minor = m_integers.Pop();
    const std::uint32_t major = m_integers.Pop();
    if (major < 256 && minor < 256) {
        m_pixel = pixel;
        m_version = (pixel ? kPixelVersionBase : kVertexVersionBase) | major << 8 | minor;
    } else {
        Report("invalid version");
    }
    // Marks that a statement has begun, which Report uses to tell a missing header from an
    // incomplete statement.
    m_statementBegun = true;
    m_statementLine = m_line;
}

std::uint32_t ShaderAssembler::DecodeRegister(const char* name)
{
    // Rows are tried in table order, and the first whose prefix, shader kind and digits fit
    // decides the token; in a pixel shader "r0_bx2" matches row "r" with number 0 and modifier 4,
    // giving 0x80000000 | 4 << 24 = 0x84000000.
    for (const RegisterRow& row : kRegisters) {
        const std::size_t prefixLength = std::strlen(row.prefix);
        if (std::strncmp(name, row.prefix, prefixLength) != 0)
            continue;
        if ((row.kinds == Kinds::Pixel && !m_pixel) || (row.kinds == Kinds::Vertex && m_pixel))
            continue;
        const char* rest = name + prefixLength;
        std::uint32_t number = 0;
        // Fixed rows such as oPos take no digits; anything after the prefix is then treated as a
        // suffix.
        if (row.fixedNumber >= 0) {
            number = std::uint32_t(row.fixedNumber);
        } else {
            // A prefix with no digit after it does not match this row, so the search moves on to
            // later rows.
            if (*rest < '0' || *rest > '9')
                continue;
            for (; *rest >= '0' && *rest <= '9'; ++rest) {
                number = number * 10 + std::uint32_t(*rest - '0');
                // A number that does not fit the 13-bit field rejects the whole name.
                if (number > kNumberMask)
                    return 0;
            }
        }
        std::uint32_t modifier = kModNone;
        if (*rest) {
            // Vertex registers take no suffix at all.
            if (!m_pixel)
                return 0;
            const SuffixRow* found = nullptr;
            for (const SuffixRow& suffix : kSuffixes) {
                if (std::strcmp(rest, suffix.suffix) == 0)
                    found = &suffix;
            }
            if (!found)
                return 0;
            modifier = found->modifier;
        }
        // For "c5" in a vertex shader this is 0x80000000 | 2 << 28 | 5 = 0xA0000005.
        return kParameterBit | row.type << 28 | modifier << 24 | number;
    }
    return 0;
}

void ShaderAssembler::OnRegister()
{
    IdentifierText name;
    PopIdentifier(name);
    std::uint32_t token = DecodeRegister(name.text);
    // On failure a bare parameter token is still pushed, so later actions pop the same number of
    // entries.
    if (!token) {
        Report("invalid register '%s'", name.text);
        token = kParameterBit;
    }
    m_parameters.Push(token);
    // Decoding ends here, so later reports use the current line again.
    m_decoding = false;
}

void ShaderAssembler::OnIndexedRegister()
{
    const std::uint32_t index = m_integers.Pop();
    IdentifierText name;
    PopIdentifier(name);
    std::uint32_t token = kParameterBit;
    // Only constant registers may be indexed; the index keeps its relative flag and number, so
    // c[a0.x + 3] gives 0xA0000000 | 0x2000 | 3.
    if (std::strcmp(name.text, "c") == 0) {
        token |= kConstantType << 28 | (index & (kRelativeBit | kNumberMask));
    } else if (index & kRelativeBit) {
        Report("invalid register '%s[a0.x + %d]'", name.text, int(index & kNumberMask));
    } else {
        Report("invalid register '%s[%d]'", name.text, int(index & kNumberMask));
    }
    m_parameters.Push(token);
    m_decoding = false;
}

void ShaderAssembler::OnIndexInteger(bool sum)
{
    // With a sum, the inner expression was pushed last, so it is popped first; inner 0x2003
    // (relative, 3) plus value 4 gives 0x2007.
    const std::uint32_t inner = sum ? m_integers.Pop() : 0;
    const std::uint32_t value = m_integers.Pop();
    const std::uint32_t offset = value + (inner & kNumberMask);
    // A number above 8191 is reported, and it wraps to its low 13 bits so parsing continues.
    if (offset > kNumberMask)
        Report("illegal register number");
    m_integers.Push((offset & kNumberMask) | (inner & kRelativeBit));
}

void ShaderAssembler::OnIndexRegister(bool sum)
{
    const std::uint32_t inner = sum ? m_integers.Pop() : 0;
    // The register must be exactly a0 with swizzle x and no mask: a0 decodes to 0xB0000000, and
    // "x" repeats into all four swizzle slots, leaving bits 16 to 23 zero, which equals kAddressX.
    const std::uint32_t operand = m_parameters.Pop();
    if (m_pixel)
        Report("syntax error");
    else if (operand != kAddressX)
        Report("illegal register in index expression");
    else if (inner & kRelativeBit)
        Report("a0.x can only appear once in an index expression");
    // The relative flag is pushed even after a report, so OnIndexedRegister still finds one index
    // to pop.
    m_integers.Push(inner | kRelativeBit);
}

// Sets all four write-mask bits, as for a destination written without a mask.
void ShaderAssembler::OnFullMask() { m_parameters.Push(m_parameters.Pop() | kMaskBits); }

void ShaderAssembler::OnMask()
{
    IdentifierText letters;
    PopIdentifier(letters);
    const std::uint32_t token = m_parameters.Pop();
    std::uint32_t mask = 0;
    int previous = -1;
    // Letters must name strictly increasing components: "xz" gives 1 | 4 = 0x5, while "zx", a
    // repeated letter or an unknown letter (index -1, not above the starting -1) is rejected and
    // the mask becomes 0.
    for (const char* p = letters.text; *p; ++p) {
        const int component = ComponentOf(*p);
        if (component <= previous) {
            Report("invalid mask '%s'", letters.text);
            mask = 0;
            break;
        }
        mask |= 1u << component;
        previous = component;
    }
    // Clears any earlier mask bits before putting the new ones at bit 16.
    m_parameters.Push((token & ~kMaskBits) | mask << 16);
    m_decoding = false;
}

void ShaderAssembler::OnNoSwizzle() { m_parameters.Push(m_parameters.Pop() | kNoSwizzle); }

void ShaderAssembler::OnSwizzle()
{
    IdentifierText letters;
    PopIdentifier(letters);
    const std::uint32_t token = m_parameters.Pop();
    std::uint32_t swizzle = 0;
    const std::size_t count = std::strlen(letters.text);
    if (count > 4) {
        Report("invalid swizzle '%s'", letters.text);
    } else {
        // Fewer than four letters repeat the last one: "xy" is read as x, y, y, y, giving 0 | 1 <<
        // 2 | 1 << 4 | 1 << 6 = 0x54.
        for (std::size_t i = 0; i < 4; ++i) {
            const int component = ComponentOf(letters.text[i < count ? i : count - 1]);
            if (component < 0) {
                Report("invalid swizzle '%s'", letters.text);
                swizzle = 0;
                break;
            }
            swizzle |= std::uint32_t(component) << (2 * i);
        }
    }
    // The swizzle replaces bits 16 to 23, including any mask bits set earlier.
    m_parameters.Push((token & ~kSwizzleBits) | swizzle << 16);
    m_decoding = false;
}

void ShaderAssembler::OnSource()
{
    const std::uint32_t token = m_parameters.Pop();
    // In ps.1.4 a constant may not carry a suffix modifier; the token is pushed unchanged either
    // way.
    if (IsPixel14() && TypeOf(token) == kConstantType && ModifierOf(token) != kModNone)
        Report("constant modifiers not supported in ps.1.4");
    m_parameters.Push(token);
}

void ShaderAssembler::OnNegatedSource()
{
    std::uint32_t token = m_parameters.Pop();
    if (IsPixel14() && TypeOf(token) == kConstantType) {
        Report("constant modifiers not supported in ps.1.4");
    } else {
        // Each unnegated modifier becomes its negated partner; a divide modifier is reported and
        // kept, and other modifiers are left as they are.
        switch (ModifierOf(token)) {
        case kModNone:
            token = WithModifier(token, kModNegate);
            break;
        case kModBias:
            token = WithModifier(token, kModBiasNegate);
            break;
        case kModSignedScale:
            token = WithModifier(token, kModSignedScaleNegate);
            break;
        case kModTimesTwo:
            token = WithModifier(token, kModTimesTwoNegate);
            break;
        case kModDivideZ:
        case kModDivideW:
            Report("negate and divide modifiers cannot be combined");
            break;
        default:
            break;
        }
    }
    m_parameters.Push(token);
}

void ShaderAssembler::OnComplementSource()
{
    const std::uint32_t token = m_parameters.Pop();
    if (!m_pixel)
        Report("complement not supported in vertex shaders");
    else if (IsPixel14() && TypeOf(token) == kConstantType)
        Report("constant modifiers not supported in ps.1.4");
    else if (ModifierOf(token) != kModNone)
        Report("complement cannot be used with other modifiers");
    // The complement is applied even after a report, so the parameter stack keeps its depth.
    m_parameters.Push(WithModifier(token, kModComplement));
}

void ShaderAssembler::OnOpcode(bool coissued)
{
    if (coissued && !m_pixel)
        Report("coissue not supported in vertex shaders");
    // Two words per opcode: the keyword's opcode with the coissue flag, then its modifier;
    // OnInstruction pops them in reverse order.
    m_opcodes.Push(m_keywordOpcode | (coissued ? kCoissueBit : 0));
    m_opcodes.Push(m_keywordModifier);
    m_statementBegun = true;
    m_statementLine = m_line;
    // Debug comments are written here, before the instruction's own tokens, so they precede it in
    // the stream.
    if (m_debug)
        WriteDebugComments();
}

void ShaderAssembler::OnInstruction(int operands)
{
    std::uint32_t parameters[4] = {};
    // Operands were pushed left to right, so popping backwards puts the destination in
    // parameters[0].
    for (int i = operands - 1; i >= 0; --i)
        parameters[i] = m_parameters.Pop();
    const std::uint32_t modifier = m_opcodes.Pop();
    std::uint32_t opcode = m_opcodes.Pop();
    // Vertex shaders have no subtraction of their own: a - b is written as a + (-b).
    if (!m_pixel && (opcode & 0xFFFF) == 3 && operands == 3) {
        opcode = (opcode & ~0xFFFFu) | 2;
        // XOR toggles bit 24, so a plain third operand gains kModNegate and a negated one loses
        // it, turning a - (-b) into a + b.
        parameters[2] ^= kModNegate << 24;
    }
    m_instructions.Push(opcode);
    if (operands > 0)
        m_instructions.Push(parameters[0] | modifier);
    for (int i = 1; i < operands; ++i)
        m_instructions.Push(parameters[i]);
}

void ShaderAssembler::OnDefKeyword()
{
    m_statementBegun = true;
    m_statementLine = m_line;
}

void ShaderAssembler::OnDefinition()
{
    std::uint32_t values[4];
    // Values were pushed in source order, so values[0] gets the first one.
    for (int i = 3; i >= 0; --i)
        values[i] = m_floats.Pop();
    const std::uint32_t token = m_parameters.Pop();
    // Only a directly numbered constant register can be defined; on rejection the floats and the
    // token are already popped, so the stacks stay balanced.
    if (TypeOf(token) != kConstantType || (token & kRelativeBit)) {
        Report("invalid constant");
        return;
    }
    // A pixel definition is an opcode word, the constant with a full mask, and four values; a
    // vertex one is a single load word carrying the constant number followed by the values, which
    // the driver puts in a separate constants buffer.
    if (m_pixel) {
        m_definitions.Push(kDefOpcode);
        m_definitions.Push(token | kMaskBits);
    } else {
        m_definitions.Push(kVertexConstantLoad | (token & kNumberMask));
    }
    for (std::uint32_t value : values)
        m_definitions.Push(value);
}

void ShaderAssembler::WriteTextComment()
{
    // The length field has 15 bits; a longer source is cut so the comment still says how long it is.
    constexpr std::size_t kMaxBytes = (0x7FFFu - 1) * 4;
    // With at most 0x7FFE * 4 bytes, the payload is at most 0x7FFE words, so words + 1 for the tag
    // stays within 0x7FFF; for example, 10 bytes give 3 words and a count of 4.
    std::size_t bytes = std::size_t(m_end - m_start);
    if (bytes > kMaxBytes)
        bytes = kMaxBytes;
    const std::uint32_t words = std::uint32_t((bytes + 3) / 4);
    m_instructions.Push(kCommentToken | (words + 1) << 16);
    m_instructions.Push(Tag("TEXT"));
    PushBytes(m_instructions, m_start, bytes);
}

void ShaderAssembler::WriteDebugComments()
{
    // A FILE comment is written only when the file name differs from the last one written, and a
    // LINE comment only when the line changed.
    if (std::strcmp(m_fileName, m_lastDebugFile) != 0) {
        const std::size_t length = std::strlen(m_fileName);
        // The count covers the tag and the name with its NUL: a 7-character name needs 8 bytes, or
        // 2 words, plus the tag, which gives 7 / 4 + 2 = 3.
        m_instructions.Push(kCommentToken | std::uint32_t(length / 4 + 2) << 16);
        m_instructions.Push(Tag("FILE"));
        PushBytes(m_instructions, reinterpret_cast<const unsigned char*>(m_fileName), length + 1);
        std::memcpy(m_lastDebugFile, m_fileName, sizeof m_lastDebugFile);
    }
    if (m_line != m_lastDebugLine) {
        m_instructions.Push(kCommentToken | 2u << 16);
        m_instructions.Push(Tag("LINE"));
        m_instructions.Push(m_line);
        m_lastDebugLine = m_line;
    }
}

}  // namespace zolk
