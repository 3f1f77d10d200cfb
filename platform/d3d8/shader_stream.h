// Internal: walking a shader token stream for the validators, and the record of the first fault.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace zolk::platform::shader {

constexpr std::uint32_t kEndToken = 0x0000FFFFu;
constexpr std::uint32_t kCommentOpcode = 0xFFFEu;
constexpr std::uint32_t kPhaseOpcode = 0xFFFDu;
constexpr std::uint32_t kDefOpcode = 81;
constexpr std::uint32_t kCoissueBit = 0x40000000u;

// Fields of a parameter token.
inline std::uint32_t TypeOf(std::uint32_t p) { return (p >> 28) & 7; }
inline std::uint32_t NumberOf(std::uint32_t p) { return p & 0x1FFF; }
inline bool IsRelative(std::uint32_t p) { return (p & 0x2000) != 0; }
inline std::uint32_t MaskOf(std::uint32_t p) { return (p >> 16) & 0xF; }
inline std::uint32_t SwizzleOf(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline std::uint32_t ModifierOf(std::uint32_t p) { return (p >> 24) & 0xF; }
inline std::uint32_t ShiftOf(std::uint32_t p) { return (p >> 24) & 0xF; }
inline bool IsSaturated(std::uint32_t p) { return (p & 0x00100000u) != 0; }

constexpr std::uint32_t kNoSwizzle = 0xE4;

// The components a swizzle takes for the given output components (a mask), as a mask.
inline std::uint32_t ComponentsRead(std::uint32_t swizzle, std::uint32_t outputs)
{
    std::uint32_t read = 0;
    for (int i = 0; i < 4; ++i) {
        if (outputs & (1u << i))
            read |= 1u << ((swizzle >> (2 * i)) & 3);
    }
    return read;
}

struct Instruction {
    std::uint32_t token = 0;
    std::uint32_t opcode = 0;
    bool coissue = false;
    int count = 0;  // parameters, destination first
    std::uint32_t params[4] = {};  // the destination and up to three sources
    std::uint32_t values[4] = {};  // a definition's raw words
    int index = 0;  // 1-based, for messages
};

// The first fault found: a short text for the release runtime, a detailed one for the debug runtime.
struct Diagnosis {
    char brief[128] = {};
    char detail[256] = {};
    bool failed = false;

    // Always returns false, so a check can end with `return diagnosis.Fail(...)`.
    bool Fail(const Instruction* at, const char* opName, const char* brief, const char* detailFormat, ...)
        __attribute__((format(printf, 5, 6)));
};

// Reads one instruction at a time. The number of parameters comes from the caller, by opcode;
// -1 means the opcode does not exist in this version.
class StreamReader {
public:
    explicit StreamReader(const DWORD* stream) : m_stream(stream) { }

    enum class Step { Instruction, End, Fault };
    // `parameters(opcode)` gives the parameter count; def's four raw words follow its one parameter.
    template <class ParameterCount>
    Step Next(Instruction& out, ParameterCount parameters, Diagnosis& diagnosis);

private:
    const DWORD* m_stream;
    std::size_t m_position = 1;
    int m_index = 0;
};

template <class ParameterCount>
StreamReader::Step StreamReader::Next(Instruction& out, ParameterCount parameters, Diagnosis& diagnosis)
{
    for (;;) {
        const std::uint32_t token = m_stream[m_position];
        if (token == kEndToken)
            return Step::End;
        if ((token & 0xFFFF) == kCommentOpcode) {
            // The end token inside a claimed comment means the comment runs past the end.
            const std::uint32_t words = (token >> 16) & 0x7FFF;
            for (std::uint32_t i = 1; i <= words; ++i) {
                if (m_stream[m_position + i] == kEndToken) {
                    diagnosis.Fail(nullptr, "comment", "comment runs past the end of the shader",
                                   "a comment of %u words meets the end token after %u", words, i - 1);
                    return Step::Fault;
                }
            }
            m_position += words + 1;
            continue;
        }
        out = Instruction();
        out.token = token;
        out.opcode = token & 0xFFFF;
        out.coissue = (token & kCoissueBit) != 0;
        out.index = ++m_index;
        const int count = parameters(out.opcode);
        if (count < 0) {
            diagnosis.Fail(&out, "?", "unknown instruction", "opcode %u does not exist in this shader version",
                           out.opcode);
            return Step::Fault;
        }
        ++m_position;
        out.count = count;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = m_stream[m_position];
            if (p == kEndToken || !(p & 0x80000000u)) {
                diagnosis.Fail(&out, "?", "missing parameter", "parameter %d of %d is not a parameter token (0x%08X)",
                               i + 1, count, p);
                return Step::Fault;
            }
            out.params[i] = p;
            ++m_position;
        }
        if (out.opcode == kDefOpcode) {
            for (std::uint32_t& value : out.values) {
                if (m_stream[m_position] == kEndToken) {
                    diagnosis.Fail(&out, "def", "missing constant value", "the end token stands among def's values");
                    return Step::Fault;
                }
                value = m_stream[m_position++];
            }
        }
        return Step::Instruction;
    }
}

bool ValidateVertexStream(const DWORD* stream, Diagnosis& diagnosis);
bool ValidatePixelStream(const DWORD* stream, Diagnosis& diagnosis);

}  // namespace zolk::platform::shader
