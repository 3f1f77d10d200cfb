// The rules of vs.1.0 and vs.1.1: one table of register files per version and one of opcodes.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/d3d8/shader_stream.h"

namespace zolk::platform::shader {

namespace {

// One row of the opcode table. It supplies the token count the reader needs, the slot cost, and
// whether source 2 is a matrix.
struct VertexOpcode {
    std::uint16_t opcode;
    const char* name;
    std::uint8_t parameters;  // destination included
    // The number of instruction slots this opcode uses. Check adds it to a running total; for
    // example, exp alone uses 12 of the 128.
    std::uint8_t slots;
    // When this is set, CheckSources rejects a swizzle or a negation on source 2.
    bool matrix;  // reads src1 .. src1+n as a matrix
};

// clang-format off
constexpr VertexOpcode kVertexOpcodes[] = {
    // opcode name    params slots matrix
    {0,      "nop",   0,     1,    false},
    {1,      "mov",   2,     1,    false},
    {2,      "add",   3,     1,    false},
    {3,      "sub",   3,     1,    false},
    {4,      "mad",   4,     1,    false},
    {5,      "mul",   3,     1,    false},
    {6,      "rcp",   2,     1,    false},
    {7,      "rsq",   2,     1,    false},
    {8,      "dp3",   3,     1,    false},
    {9,      "dp4",   3,     1,    false},
    {10,     "min",   3,     1,    false},
    {11,     "max",   3,     1,    false},
    {12,     "slt",   3,     1,    false},
    {13,     "sge",   3,     1,    false},
    {14,     "exp",   2,     12,   false},
    {15,     "log",   2,     12,   false},
    {16,     "lit",   2,     1,    false},
    {17,     "dst",   3,     1,    false},
    {19,     "frc",   2,     3,    false},
    {20,     "m4x4",  3,     4,    true},
    {21,     "m4x3",  3,     3,    true},
    {22,     "m3x4",  3,     4,    true},
    {23,     "m3x3",  3,     3,    true},
    {24,     "m3x2",  3,     2,    true},
    {78,     "expp",  2,     1,    false},
    {79,     "logp",  2,     1,    false},
};

// Per-version limits for one register type, looked up by the type number that TypeOf decodes from
// a parameter token.
struct RegisterFile {
    const char* prefix;
    // Register numbers 0 to count - 1 are accepted. A count of 0 for the address file is how
    // vs.1.0 refuses relative addressing.
    std::uint16_t count;   // registers of the version's minimum
    bool readable;         // as a source
    bool writable;         // as a destination
    // Once an instruction has read this many different registers of the file, a further distinct
    // one fails. A file with 0 ports is already rejected as a source by its type.
    std::uint8_t ports;    // distinct registers of this file among one instruction's sources
};

// Indexed by register type.
constexpr RegisterFile kVs10Files[7] = {
    // prefix  count  read   write  ports
    {"r",      12,    true,  true,  3},
    {"v",      16,    true,  false, 1},
    {"c",      96,    true,  false, 1},
    {"a",      0,     false, false, 0},  // no address register before vs.1.1
    {"o",      3,     false, true,  0},  // oPos, oFog, oPts
    {"oD",     2,     false, true,  0},
    {"oT",     8,     false, true,  0},
};
// This table differs from kVs10Files only in the address row, which gives vs.1.1 one writable a0.
constexpr RegisterFile kVs11Files[7] = {
    {"r",      12,    true,  true,  3},
    {"v",      16,    true,  false, 1},
    {"c",      96,    true,  false, 1},
    {"a",      1,     false, true,  0},  // written by mov, read only through relative addressing
    {"o",      3,     false, true,  0},
    {"oD",     2,     false, true,  0},
    {"oT",     8,     false, true,  0},
};
// clang-format on

constexpr std::uint32_t kTemporary = 0, kConstant = 2, kAddress = 3, kRasterOutput = 4;
// A limit on the slot total of the whole shader, not on any single instruction.
constexpr std::uint32_t kMaxSlots = 128;

// A linear search of the table. It returns nullptr for an opcode that is not listed.
const VertexOpcode* Find(std::uint32_t opcode)
{
    for (const VertexOpcode& row : kVertexOpcodes) {
        if (row.opcode == opcode)
            return &row;
    }
    return nullptr;
}

// Holds state across a whole shader. Check must see each instruction in stream order so that
// read-before-write rules hold, and Finish runs once after the last instruction.
class VertexValidator {
public:
    VertexValidator(const RegisterFile* files, Diagnosis& diagnosis) : m_files(files), m_diagnosis(diagnosis) { }

    bool Check(const Instruction& in, const VertexOpcode& op);
    bool Finish();

private:
    bool Fail(const Instruction& in, const VertexOpcode& op, const char* brief, const char* detail)
    {
        return m_diagnosis.Fail(&in, op.name, brief, "%s", detail);
    }
    bool CheckDestination(const Instruction& in, const VertexOpcode& op);
    bool CheckSources(const Instruction& in, const VertexOpcode& op);

    const RegisterFile* m_files;
    Diagnosis& m_diagnosis;
    // The sum of op.slots over every instruction checked so far.
    std::uint32_t m_slots = 0;
    // The shift is in range because CheckDestination has already limited temporary numbers to
    // below 12.
    std::uint32_t m_written = 0;  // temporaries written so far, one bit each
    // Set by the first mov to a0. Every later relative constant read requires it.
    bool m_addressWritten = false;
    // Set when o0 is written; o0 is oPos according to the file table's comment.
    bool m_positionWritten = false;
};

bool VertexValidator::CheckDestination(const Instruction& in, const VertexOpcode& op)
{
    // params[0] is always the destination; the sources follow it.
    const std::uint32_t dest = in.params[0];
    const std::uint32_t type = TypeOf(dest);
    // A type of 7 or more is clamped to index 0 only so that the table is not read out of bounds;
    // the next line then rejects it.
    const RegisterFile& file = m_files[type < 7 ? type : 0];
    if (type >= 7 || !file.writable)
        return Fail(in, op, "invalid destination register", "this register type cannot be written");
    // For example, r12 with a count of 12 fails with the message "r12 is beyond the last register
    // r11".
    if (NumberOf(dest) >= file.count)
        return m_diagnosis.Fail(&in, op.name, "destination register number out of range",
                                "%s%u is beyond the last register %s%u", file.prefix, NumberOf(dest), file.prefix,
                                file.count - 1u);
    if (IsRelative(dest))
        return Fail(in, op, "relative addressing on a destination", "a destination cannot be addressed through a0");
    // Any bit from 20 to 27 set in the destination token is rejected.
    if ((dest & 0x0FF00000u) != 0)
        return Fail(in, op, "destination modifier", "vertex shaders have no result shift or saturation");
    if (MaskOf(dest) == 0)
        return Fail(in, op, "empty write mask", "the write mask selects no component");
    // Only mov (opcode 1) may write a0. That write is also what lets later instructions address
    // constants relatively.
    if (type == kAddress) {
        if (op.opcode != 1)
            return Fail(in, op, "address register written by other than mov", "only mov can write a0");
        m_addressWritten = true;
    }
    if (type == kTemporary)
        m_written |= 1u << NumberOf(dest);
    if (type == kRasterOutput && NumberOf(dest) == 0)
        m_positionWritten = true;
    return true;
}

// Checks each source against the read rules and counts the distinct registers read from each
// readable file.
bool VertexValidator::CheckSources(const Instruction& in, const VertexOpcode& op)
{
    // Distinct registers read, per register file.
    std::uint32_t seen[3][3] = {};
    int seenCount[3] = {};
    for (int i = 1; i < in.count; ++i) {
        const std::uint32_t src = in.params[i];
        const std::uint32_t type = TypeOf(src);
        // Only types 0 to 2 (r, v and c) can be read. This check also keeps the seen arrays and
        // the file table in bounds.
        if (type > kConstant)
            return m_diagnosis.Fail(&in, op.name, "invalid source register",
                                    "source %d: this register type cannot be read", i);
        const RegisterFile& file = m_files[type];
        if (IsRelative(src)) {
            if (type != kConstant)
                return m_diagnosis.Fail(&in, op.name, "relative addressing on a non-constant",
                                        "source %d: only constants are addressed through a0", i);
            if (m_files[kAddress].count == 0)
                return m_diagnosis.Fail(&in, op.name, "relative addressing needs vs.1.1",
                                        "source %d: vs.1.0 has no address register", i);
            // This depends on stream order: a mov to a0 must come earlier in the stream.
            if (!m_addressWritten)
                return m_diagnosis.Fail(&in, op.name, "address register read before it is written",
                                        "source %d: a0 is used before any mov writes it", i);
        } else if (NumberOf(src) >= file.count) {
            return m_diagnosis.Fail(&in, op.name, "source register number out of range",
                                    "source %d: %s%u is beyond the last register %s%u", i, file.prefix, NumberOf(src),
                                    file.prefix, file.count - 1u);
        }
        // The only modifiers allowed are 0 (none) and 1 (negate).
        if (ModifierOf(src) > 1)
            return m_diagnosis.Fail(&in, op.name, "invalid source modifier",
                                    "source %d: vertex shaders only negate sources", i);
        if ((src & 0x0000C000u) != 0)
            return m_diagnosis.Fail(&in, op.name, "reserved source bits", "source %d: bits 14-15 are set", i);
        // For example, add r1, r0, v0 fails if no earlier instruction has written r0.
        if (type == kTemporary && !(m_written & (1u << NumberOf(src))))
            return m_diagnosis.Fail(&in, op.name, "temporary register read before it is written",
                                    "source %d: r%u has not been written", i, NumberOf(src));
        // Source 2 is the matrix's first register. The opcode reads it and the registers after it
        // as whole rows, so it cannot be swizzled or negated.
        if (op.matrix && i == 2 && (SwizzleOf(src) != kNoSwizzle || ModifierOf(src) != 0))
            return m_diagnosis.Fail(&in, op.name, "matrix operand with swizzle or negation",
                                    "the matrix (source 2) can be neither swizzled nor negated");
        // A relative read counts as its own register.
        const std::uint32_t identity = NumberOf(src) | (IsRelative(src) ? 0x10000u : 0u);
        bool known = false;
        for (int k = 0; k < seenCount[type]; ++k)
            known = known || seen[type][k] == identity;
        if (!known) {
            // For example, add r0, v0, v1 fails on v1, since v has 1 port. mul r0, v0, v0 passes,
            // because v0 is already known.
            if (seenCount[type] == file.ports)
                return m_diagnosis.Fail(&in, op.name, "too many registers read",
                                        "more than %d different %s registers read by one instruction", file.ports,
                                        file.prefix);
            seen[type][seenCount[type]++] = identity;
        }
    }
    return true;
}

bool VertexValidator::Check(const Instruction& in, const VertexOpcode& op)
{
    // Co-issue is rejected before the slot cost is added.
    if (in.coissue)
        return Fail(in, op, "co-issue in a vertex shader", "vertex shaders cannot co-issue instructions");
    // The slots are added before the parameter check, so nop still costs its one slot.
    m_slots += op.slots;
    if (m_slots > kMaxSlots)
        return m_diagnosis.Fail(&in, op.name, "too many instructions",
                                "the shader needs more than %u instruction slots", kMaxSlots);
    // An instruction with no parameters has no registers to check.
    if (in.count == 0)
        return true;
    // Sources are read before the destination is written.
    return CheckSources(in, op) && CheckDestination(in, op);
}

bool VertexValidator::Finish()
{
    // There is no instruction to blame here, so the failure is reported with a null instruction
    // and an empty opcode name.
    if (!m_positionWritten)
        return m_diagnosis.Fail(nullptr, "", "oPos not written", "the shader never writes oPos");
    return true;
}

}  // namespace

// stream[0] must be a version token. The table of register files is chosen from it, and
// StreamReader then returns one instruction at a time until the stream ends or a fault is
// reported.
bool ValidateVertexStream(const DWORD* stream, Diagnosis& diagnosis)
{
    const std::uint32_t version = stream[0];
    // Only the two version tokens named in the message are accepted; any other fails before any
    // instruction is read.
    if (version != 0xFFFE0100u && version != 0xFFFE0101u)
        return diagnosis.Fail(nullptr, "", "unsupported version", "version token 0x%08X is not vs.1.0 or vs.1.1",
                              version);
    VertexValidator validator(version == 0xFFFE0100u ? kVs10Files : kVs11Files, diagnosis);
    StreamReader reader(stream);
    Instruction in;
    // Tells the reader how many parameter tokens follow an opcode, and returns -1 for an opcode
    // that is not in kVertexOpcodes.
    const auto parameters = [](std::uint32_t opcode) {
        const VertexOpcode* op = Find(opcode);
        return op ? int(op->parameters) : -1;
    };
    for (;;) {
        switch (reader.Next(in, parameters, diagnosis)) {
        case StreamReader::Step::Fault:
            return false;
        case StreamReader::Step::End:
            // The end of the stream is the only place where whole-shader rules such as the oPos
            // requirement are checked.
            return validator.Finish();
        case StreamReader::Step::Instruction:
            if (!validator.Check(in, *Find(in.opcode)))
                return false;
            break;
        }
    }
}

}  // namespace zolk::platform::shader
