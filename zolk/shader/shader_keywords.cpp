// Instruction keywords: which words are instructions for the shader kind and version at hand, and
// what their suffixes add to the destination.
#include <cstring>
#include <iterator>
#include <string_view>

#include "zolk/shader/shader_assembler.h"

namespace zolk {

namespace {

// Limits a keyword to a shader kind: Pixel14 means pixel versions at or above kPixelVersion14, and
// PixelBefore14 means those below it.
enum class Where : std::uint8_t { Any, Pixel, Pixel14, PixelBefore14, Vertex };

struct KeywordRow {
    std::string_view name;
    int kind;  // kTokenOp0 … kTokenOp4: the number of operands, destination included
    // Copied into `m_keywordOpcode` on a match. Some opcodes appear in two rows, such as 64 for
    // texcoord and texcrd or 66 for tex and texld, and the version decides which spelling is
    // accepted.
    std::uint16_t opcode;
    Where where;
};

// clang-format off
constexpr KeywordRow kKeywords[] = {
    // name            kind        opcode  where
    {"nop",            kTokenOp0,  0,      Where::Any},
    {"mov",            kTokenOp2,  1,      Where::Any},
    {"add",            kTokenOp3,  2,      Where::Any},
    {"sub",            kTokenOp3,  3,      Where::Any},
    {"mad",            kTokenOp4,  4,      Where::Any},
    {"mul",            kTokenOp3,  5,      Where::Any},
    {"dp3",            kTokenOp3,  8,      Where::Any},
    {"dp4",            kTokenOp3,  9,      Where::Any},
    {"frc",            kTokenOp2,  19,     Where::Any},
    {"lrp",            kTokenOp4,  18,     Where::Pixel},
    {"cnd",            kTokenOp4,  80,     Where::Pixel},
    {"cmp",            kTokenOp4,  88,     Where::Pixel},
    {"texkill",        kTokenOp1,  65,     Where::Pixel},
    {"phase",          kTokenOp0,  0xFFFD, Where::Pixel14},
    {"texcrd",         kTokenOp2,  64,     Where::Pixel14},
    {"texdepth",       kTokenOp1,  87,     Where::Pixel14},
    {"texld",          kTokenOp2,  66,     Where::Pixel14},
    {"bem",            kTokenOp3,  89,     Where::Pixel14},
    {"texcoord",       kTokenOp1,  64,     Where::PixelBefore14},
    {"tex",            kTokenOp1,  66,     Where::PixelBefore14},
    {"texbem",         kTokenOp2,  67,     Where::PixelBefore14},
    {"texbeml",        kTokenOp2,  68,     Where::PixelBefore14},
    {"texreg2ar",      kTokenOp2,  69,     Where::PixelBefore14},
    {"texreg2gb",      kTokenOp2,  70,     Where::PixelBefore14},
    {"texm3x2pad",     kTokenOp2,  71,     Where::PixelBefore14},
    {"texm3x2tex",     kTokenOp2,  72,     Where::PixelBefore14},
    {"texm3x3pad",     kTokenOp2,  73,     Where::PixelBefore14},
    {"texm3x3tex",     kTokenOp2,  74,     Where::PixelBefore14},
    {"texm3x3spec",    kTokenOp3,  76,     Where::PixelBefore14},
    {"texm3x3vspec",   kTokenOp2,  77,     Where::PixelBefore14},
    {"texm3x2depth",   kTokenOp2,  84,     Where::PixelBefore14},
    {"texdp3",         kTokenOp2,  85,     Where::PixelBefore14},
    {"texreg2rgb",     kTokenOp2,  82,     Where::PixelBefore14},
    {"texm3x3",        kTokenOp2,  86,     Where::PixelBefore14},
    {"texdp3tex",      kTokenOp2,  83,     Where::PixelBefore14},
    {"rcp",            kTokenOp2,  6,      Where::Vertex},
    {"rsq",            kTokenOp2,  7,      Where::Vertex},
    {"min",            kTokenOp3,  10,     Where::Vertex},
    {"max",            kTokenOp3,  11,     Where::Vertex},
    {"slt",            kTokenOp3,  12,     Where::Vertex},
    {"sge",            kTokenOp3,  13,     Where::Vertex},
    {"exp",            kTokenOp2,  14,     Where::Vertex},
    {"log",            kTokenOp2,  15,     Where::Vertex},
    {"lit",            kTokenOp2,  16,     Where::Vertex},
    {"dst",            kTokenOp3,  17,     Where::Vertex},
    {"m4x4",           kTokenOp3,  20,     Where::Vertex},
    {"m4x3",           kTokenOp3,  21,     Where::Vertex},
    {"m3x4",           kTokenOp3,  22,     Where::Vertex},
    {"m3x3",           kTokenOp3,  23,     Where::Vertex},
    {"m3x2",           kTokenOp3,  24,     Where::Vertex},
    {"expp",           kTokenOp2,  78,     Where::Vertex},
    {"logp",           kTokenOp2,  79,     Where::Vertex},
};

// First suffixes that scale the result, with their shift codes (bits 24-27 of the destination).
struct ShiftRow {
    const char* suffix;
    // Placed in the destination by shifting left 24: x2 gives 1 << 24, and d2 gives 15 << 24.
    std::uint32_t shift;
};
constexpr ShiftRow kShifts[] = {
    {"x2", 1}, {"x4", 2}, {"x8", 3}, {"d2", 15}, {"d4", 14}, {"d8", 13},
};
// clang-format on

constexpr std::uint32_t kSaturate = 1u << 20;

// Tells whether a row's `where` admits the current shader kind and version.
bool Allowed(Where where, bool pixel, std::uint32_t version)
{
    switch (where) {
    case Where::Any:
        return true;
    case Where::Pixel:
        return pixel;
    case Where::Pixel14:
        return pixel && version >= kPixelVersion14;
    case Where::PixelBefore14:
        return pixel && version < kPixelVersion14;
    case Where::Vertex:
        return !pixel;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

}  // namespace

// Classifies the word in `m_text` as an instruction or an identifier. On success it sets
// `m_keywordOpcode` and `m_keywordModifier` and returns the row's kind. Example: "mad_x2_sat" in a
// pixel shader has base "mad", first suffix "x2" and second "sat", so the modifier is (1 << 24) |
// (1 << 20) and the result is kTokenOp4.
int ShaderAssembler::LookUpKeyword()
{
    // The base name is everything before the first underscore.
    const char* underscore = std::strchr(m_text, '_');
    const std::size_t baseLength = underscore ? std::size_t(underscore - m_text) : std::strlen(m_text);
    // No keyword is longer than 15 characters, so a longer base is an identifier.
    if (baseLength > 15)
        return kTokenIdent;
    const KeywordRow* row = nullptr;
    for (const KeywordRow& candidate : kKeywords) {
        // Lengths must match first, so "exp" never matches the start of "expp".
        if (candidate.name.size() == baseLength && std::memcmp(candidate.name.data(), m_text, baseLength) == 0) {
            row = &candidate;
            break;
        }
    }
    // A known name outside its shader kind or version is simply an identifier here, not an error.
    if (!row || !Allowed(row->where, m_pixel, m_version))
        return kTokenIdent;

    std::uint32_t modifier = 0;
    if (underscore) {
        // Suffixes are accepted only in pixel shaders: "mov_sat" in a vertex shader is an
        // identifier.
        if (!m_pixel)
            return kTokenIdent;
        const char* first = underscore + 1;
        const char* split = std::strchr(first, '_');
        const std::size_t firstLength = split ? std::size_t(split - first) : std::strlen(first);
        // The second suffix is everything after the second underscore, further underscores
        // included, so "mul_x2_sat_x" fails the "sat" comparison below.
        const char* second = split ? split + 1 : nullptr;
        if (firstLength > 15 || (second && std::strlen(second) > 15))
            return kTokenIdent;
        bool shifted = false;
        // The loop does not stop on a match; the suffixes are all distinct, so at most one of them
        // sets the shift.
        for (const ShiftRow& shift : kShifts) {
            if (std::strlen(shift.suffix) == firstLength && std::memcmp(shift.suffix, first, firstLength) == 0) {
                modifier = shift.shift << 24;
                shifted = true;
            }
        }
        if (!shifted) {
            // Not a shift: the first suffix is the saturation, and nothing may follow it.
            if (second)
                return kTokenIdent;
            // Treating the first suffix as the second lets the single check below test it for
            // "sat". "add_sat" gets saturation only, and "add_x3" becomes an identifier.
            second = first;
        }
        // Null only when a shift matched and no second suffix follows, as in "mul_x4".
        if (second) {
            if (std::strcmp(second, "sat") != 0)
                return kTokenIdent;
            modifier |= kSaturate;
        }
    }
    // Written only when the word is a keyword; an identifier leaves the previous values in place.
    m_keywordOpcode = row->opcode;
    m_keywordModifier = modifier;
    return row->kind;
}

}  // namespace zolk
