// The rules of ps.1.0 to ps.1.4: one table of register files and limits per version, one table of
// opcodes, and the ordering, pairing and initialisation rules that tie instructions together.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "platform/d3d8/shader_stream.h"

namespace zolk::platform::shader {

namespace {

// Chooses which checker an instruction goes to in Check: arithmetic, texture (split by version),
// def, or the ps.1.4 phase marker.
enum class OpKind : std::uint8_t { Arithmetic, Texture, Definition, Phase };

// One row per opcode and version range; a row applies when the shader's minor version lies in
// firstMinor..lastMinor, so one opcode number can name different instructions in different
// versions.
struct PixelOpcode {
    std::uint16_t opcode;
    const char* name;
    std::uint8_t parameters;  // destination included
    OpKind kind;
    std::uint8_t firstMinor, lastMinor;
};

// clang-format off
constexpr PixelOpcode kPixelOpcodes[] = {
    // opcode  name            params kind                  versions
    {0,        "nop",          0,     OpKind::Arithmetic,   0, 4},
    {1,        "mov",          2,     OpKind::Arithmetic,   0, 4},
    {2,        "add",          3,     OpKind::Arithmetic,   0, 4},
    {3,        "sub",          3,     OpKind::Arithmetic,   0, 4},
    {4,        "mad",          4,     OpKind::Arithmetic,   0, 4},
    {5,        "mul",          3,     OpKind::Arithmetic,   0, 4},
    {8,        "dp3",          3,     OpKind::Arithmetic,   0, 4},
    {18,       "lrp",          4,     OpKind::Arithmetic,   0, 4},
    {80,       "cnd",          4,     OpKind::Arithmetic,   0, 4},
    {9,        "dp4",          3,     OpKind::Arithmetic,   2, 4},
    {88,       "cmp",          4,     OpKind::Arithmetic,   2, 4},
    {89,       "bem",          3,     OpKind::Arithmetic,   4, 4},
    {81,       "def",          1,     OpKind::Definition,   0, 4},
    {65,       "texkill",      1,     OpKind::Texture,      0, 4},
    {64,       "texcoord",     1,     OpKind::Texture,      0, 3},
    {66,       "tex",          1,     OpKind::Texture,      0, 3},
    {67,       "texbem",       2,     OpKind::Texture,      0, 3},
    {68,       "texbeml",      2,     OpKind::Texture,      0, 3},
    {69,       "texreg2ar",    2,     OpKind::Texture,      0, 3},
    {70,       "texreg2gb",    2,     OpKind::Texture,      0, 3},
    {71,       "texm3x2pad",   2,     OpKind::Texture,      0, 3},
    {72,       "texm3x2tex",   2,     OpKind::Texture,      0, 3},
    {73,       "texm3x3pad",   2,     OpKind::Texture,      0, 3},
    {74,       "texm3x3tex",   2,     OpKind::Texture,      0, 3},
    {76,       "texm3x3spec",  3,     OpKind::Texture,      0, 3},
    {77,       "texm3x3vspec", 2,     OpKind::Texture,      0, 3},
    {82,       "texreg2rgb",   2,     OpKind::Texture,      2, 3},
    {83,       "texdp3tex",    2,     OpKind::Texture,      2, 3},
    {85,       "texdp3",       2,     OpKind::Texture,      2, 3},
    {86,       "texm3x3",      2,     OpKind::Texture,      2, 3},
    {84,       "texm3x2depth", 2,     OpKind::Texture,      3, 3},
    {64,       "texcrd",       2,     OpKind::Texture,      4, 4},
    {66,       "texld",        2,     OpKind::Texture,      4, 4},
    {87,       "texdepth",     1,     OpKind::Texture,      4, 4},
    {0xFFFD,   "phase",        0,     OpKind::Phase,        4, 4},
};

// Limits of one register file: how many registers exist, and how many distinct ones a single
// instruction may read as sources.
struct RegisterFile {
    std::uint8_t count;
    std::uint8_t ports;  // distinct registers of this file among one instruction's sources
};

// Per-version limits; the constructor picks the row of kPixelVersions by minor version.
struct PixelVersion {
    // Indexed by register type: r, v, c, t.
    RegisterFile files[4];
    std::uint8_t textureLimit;     // per shader, or per phase in ps.1.4
    std::uint8_t arithmeticLimit;
    // Bit n set allows result shift code n, tested in CheckArithmetic as (shifts >> ShiftOf(dest))
    // & 1.
    std::uint16_t shifts;          // allowed result shifts, one bit per code
};

// kShifts14 contains every bit of kShifts13, so each shift allowed before ps.1.4 is also allowed
// in ps.1.4.
constexpr std::uint16_t kShifts13 = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 15;
constexpr std::uint16_t kShifts14 = kShifts13 | 1u << 3 | 1u << 13 | 1u << 14;

// Indexed by minor version 0 to 4; ValidatePixelStream builds a validator only after checking the
// version token, so the index cannot run past the five rows.
constexpr PixelVersion kPixelVersions[5] = {
    //  r        v        c        t        tex arith shifts
    {{{2, 2}, {2, 1}, {8, 2}, {4, 1}}, 4,  8,    kShifts13},  // ps.1.0
    {{{2, 2}, {2, 2}, {8, 2}, {4, 2}}, 4,  8,    kShifts13},  // ps.1.1
    {{{2, 2}, {2, 2}, {8, 2}, {4, 3}}, 4,  8,    kShifts13},  // ps.1.2
    {{{2, 2}, {2, 2}, {8, 2}, {4, 3}}, 4,  8,    kShifts13},  // ps.1.3
    {{{6, 3}, {2, 2}, {8, 2}, {6, 1}}, 6,  8,    kShifts14},  // ps.1.4
};
// clang-format on

constexpr std::uint32_t kTemp = 0, kInput = 1, kConst = 2, kTexture = 3;
// Register-name prefixes for messages, in the same type order as PixelVersion::files.
constexpr const char* kFilePrefix[4] = {"r", "v", "c", "t"};
// Write-mask values as the messages name them: kColor is .rgb, kAlpha is .a, kAll is .rgba.
constexpr std::uint32_t kColor = 7, kAlpha = 8, kAll = 15;
constexpr std::uint32_t kSwizzleXyz = 0xA4, kSwizzleXyw = 0xF4;
constexpr std::uint32_t kModNone = 0, kModSignedScale = 4, kModDivideZ = 9, kModDivideW = 10;

// Linear search for the row matching both opcode and version. Example: opcode 64 with minor 3
// finds texcoord, and with minor 4 finds texcrd; opcode 89 with minor 2 finds nothing, since bem
// is listed for minor 4 only.
const PixelOpcode* Find(std::uint32_t opcode, std::uint32_t minor)
{
    for (const PixelOpcode& row : kPixelOpcodes) {
        if (row.opcode == opcode && minor >= row.firstMinor && minor <= row.lastMinor)
            return &row;
    }
    return nullptr;
}

// True for texm3x2pad and texm3x3pad, the rows that open or continue a texture matrix sequence.
bool IsMatrixPad(std::uint32_t opcode) { return opcode == 71 || opcode == 73; }

// Check is called once per instruction in stream order and Finish once at the end, and both report
// through the shared Diagnosis. The state carried between calls holds slot counts, which registers
// and components have been written, the current ps.1.4 phase, the previous instruction for
// co-issue, and any open texture matrix.
class PixelValidator {
public:
    // m_phase starts at 1 only when a phase instruction will follow; otherwise every instruction
    // is treated as phase 2.
    PixelValidator(std::uint32_t minor, bool hasPhase, Diagnosis& diagnosis)
        : m_minor(minor), m_rules(kPixelVersions[minor]), m_diagnosis(diagnosis), m_phase(hasPhase ? 1 : 2)
    {
    }

    bool Check(const Instruction& in, const PixelOpcode& op);
    bool Finish();

private:
    bool Is14() const { return m_minor == 4; }
    bool CheckRegister(const Instruction& in, const PixelOpcode& op, std::uint32_t p, int position);
    bool CheckDefinition(const Instruction& in, const PixelOpcode& op);
    bool CheckTexture13(const Instruction& in, const PixelOpcode& op);
    bool CheckTexture14(const Instruction& in, const PixelOpcode& op);
    bool CheckArithmetic(const Instruction& in, const PixelOpcode& op);
    bool CheckCoissue(const Instruction& in, const PixelOpcode& op);
    std::uint32_t SourceComponents(const PixelOpcode& op, std::uint32_t src, std::uint32_t destMask) const;

    const std::uint32_t m_minor;
    const PixelVersion& m_rules;
    Diagnosis& m_diagnosis;
    int m_phase;  // 1 or 2; a body without a phase token is all phase 2

    bool m_bodyStarted = false;  // an instruction other than def was seen
    bool m_arithmeticSeen = false;  // in this block
    // In ps.1.4 the texture and arithmetic slot counts both reset at the phase instruction, so
    // their limits apply per phase.
    int m_textureSlots = 0;
    int m_arithmeticSlots = 0;
    int m_ps10Slots = 0;  // ps.1.0: texture instructions other than tex, and arithmetic
    std::uint8_t m_tempWritten[6] = {};  // components written, per r register
    std::uint8_t m_textureWritten = 0;  // ps.1.0-1.3: t registers written by a texture instruction
    std::uint8_t m_textureReadZ = 0, m_textureReadW = 0;  // ps.1.4: how each t register is read
    // Uses of the kModDivideZ source modifier by ps.1.4 texld, capped at two.
    int m_divideZ = 0;
    // bem instructions seen; only one is allowed per shader.
    int m_bem = 0;
    bool m_bemInBlock = false;
    bool m_depthWritten = false;  // ps.1.4: r5 is spent

    // The previous instruction, for co-issue.
    bool m_previousArithmetic = false;
    bool m_previousCoissued = false;
    // A copy of the previous instruction, so the co-issued half can compare its destination and
    // sources with it.
    Instruction m_previous;
    const PixelOpcode* m_previousOp = nullptr;

    // ps.1.0-1.3: the texture matrix sequence in progress.
    std::uint32_t m_matrixOpcode = 0;  // 71 or 73 while a sequence is open
    std::uint32_t m_matrixStage = 0;  // the stage the next row must write
    // The t register that every row of the open matrix reads from.
    std::uint32_t m_matrixSource = 0;
    int m_matrixRows = 0;  // pads seen
};

bool PixelValidator::CheckRegister(const Instruction& in, const PixelOpcode& op, std::uint32_t p, int position)
{
    const std::uint32_t type = TypeOf(p);
    if (type > kTexture)
        return m_diagnosis.Fail(&in, op.name, "invalid register type",
                                "parameter %d: register type %u does not exist in pixel shaders", position, type);
    if (IsRelative(p))
        return m_diagnosis.Fail(&in, op.name, "relative addressing in a pixel shader",
                                "parameter %d: pixel shaders have no address register", position);
    const RegisterFile& file = m_rules.files[type];
    if (NumberOf(p) >= file.count)
        return m_diagnosis.Fail(&in, op.name, "register number out of range",
                                "parameter %d: %s%u is beyond the last register %s%u", position, kFilePrefix[type],
                                NumberOf(p), kFilePrefix[type], file.count - 1u);
    return true;
}

// Check sets m_bodyStarted on the first instruction that is not def, so any def after that point
// fails here.
bool PixelValidator::CheckDefinition(const Instruction& in, const PixelOpcode& op)
{
    if (m_bodyStarted)
        return m_diagnosis.Fail(&in, op.name, "def after an instruction",
                                "constants must be defined before the first instruction");
    const std::uint32_t dest = in.params[0];
    if (!CheckRegister(in, op, dest, 1))
        return false;
    // Going by the message, any bit under 0x0FF00000 counts as a modifier, and a def destination
    // may have none.
    if (TypeOf(dest) != kConst || MaskOf(dest) != kAll || (dest & 0x0FF00000u) != 0)
        return m_diagnosis.Fail(&in, op.name, "invalid def destination",
                                "def writes a whole constant register (c0-c7, mask .xyzw, no modifier)");
    return true;
}

// Picks which output components a source feeds: dp3 always produces .rgb, dp4 all four, other
// instructions the components of their write mask; ComponentsRead then combines those with the
// source swizzle. Only ps.1.4 uses the result.
std::uint32_t PixelValidator::SourceComponents(const PixelOpcode& op, std::uint32_t src, std::uint32_t destMask) const
{
    const std::uint32_t outputs = op.opcode == 8 ? kColor : op.opcode == 9 ? kAll : destMask;
    return ComponentsRead(SwizzleOf(src), outputs);
}

// Called for the second half of a pair; the first half is the stored previous instruction.
bool PixelValidator::CheckCoissue(const Instruction& in, const PixelOpcode& op)
{
    // The first half must be arithmetic and not itself a second half, so three instructions cannot
    // chain into one pair.
    if (!m_previousArithmetic || m_previousCoissued || !m_previousOp)
        return m_diagnosis.Fail(&in, op.name, "co-issue without an arithmetic instruction before it",
                                "a co-issued instruction pairs with the arithmetic instruction just before it");
    const PixelOpcode& first = *m_previousOp;
    // An instruction without parameters, such as nop, gets mask 0, which neither the colour half
    // nor the alpha half test below accepts.
    const std::uint32_t firstMask = first.parameters ? MaskOf(m_previous.params[0]) : 0;
    const std::uint32_t secondMask = op.parameters ? MaskOf(in.params[0]) : 0;
    // dp4 and bem cannot be either half of a pair.
    for (const PixelOpcode* half : {&first, &op}) {
        if (half->opcode == 9 || half->opcode == 89)
            return m_diagnosis.Fail(&in, op.name, "instruction cannot be co-issued",
                                    "%s cannot be part of a co-issued pair", half->name);
    }
    // In ps.1.4 the colour half may write any non-empty subset of .rgb; earlier versions require
    // exactly .rgb.
    const auto isColor = [this](std::uint32_t mask) {
        return Is14() ? (mask != 0 && (mask & ~kColor) == 0) : mask == kColor;
    };
    // Either order is accepted. Example: mul r0.rgb followed by +add r1.a passes in ps.1.1, but in
    // ps.1.0 the next checks fail it because the halves write r0 and r1.
    const bool colorThenAlpha = isColor(firstMask) && secondMask == kAlpha;
    const bool alphaThenColor = firstMask == kAlpha && isColor(secondMask);
    if (!colorThenAlpha && !alphaThenColor)
        return m_diagnosis.Fail(&in, op.name, "co-issued pair must split colour and alpha",
                                "one half writes colour only (.rgb), the other alpha only (.a)");
    // dp3 may take part only as the half that writes colour.
    if ((first.opcode == 8 && firstMask == kAlpha) || (op.opcode == 8 && secondMask == kAlpha))
        return m_diagnosis.Fail(&in, op.name, "dp3 as the alpha half", "dp3 can only be the colour half of a pair");
    if (m_minor == 0 && first.parameters && op.parameters &&
        (TypeOf(m_previous.params[0]) != TypeOf(in.params[0]) ||
         NumberOf(m_previous.params[0]) != NumberOf(in.params[0])))
        return m_diagnosis.Fail(&in, op.name, "co-issued halves write different registers",
                                "in ps.1.0 both halves of a pair write the same register");
    // Distinct registers of one file read by both halves together.
    for (std::uint32_t type = 0; type <= kTexture; ++type) {
        // Per register file, collects distinct source registers across both halves (parameters
        // from index 1 on); a fourth distinct one fails. Example: halves reading c0, c1 and c0, c2
        // use three constants and pass, while adding c3 fails.
        std::uint32_t seen[6] = {};
        int count = 0;
        for (const Instruction* half : {static_cast<const Instruction*>(&m_previous), &in}) {
            for (int i = 1; i < half->count; ++i) {
                if (TypeOf(half->params[i]) != type)
                    continue;
                bool known = false;
                for (int k = 0; k < count; ++k)
                    known = known || seen[k] == NumberOf(half->params[i]);
                if (!known) {
                    if (count == 3)
                        return m_diagnosis.Fail(&in, op.name, "too many registers read by a pair",
                                                "the pair reads more than 3 different %s registers", kFilePrefix[type]);
                    seen[count++] = NumberOf(half->params[i]);
                }
            }
        }
    }
    return true;
}

bool PixelValidator::CheckArithmetic(const Instruction& in, const PixelOpcode& op)
{
    // A co-issued instruction is first checked against its partner and then goes through all the
    // usual checks below.
    if (in.coissue && !CheckCoissue(in, op))
        return false;
    m_arithmeticSeen = true;
    // Only an instruction that is not co-issued uses slots: nop costs none, bem two, every other
    // one. Example: eight mul instructions fill ps.1.1's limit of 8 and a ninth fails, while a
    // co-issued ninth passes.
    if (!in.coissue) {
        const int slots = op.opcode == 0 ? 0 : op.opcode == 89 ? 2 : 1;
        m_arithmeticSlots += slots;
        m_ps10Slots += slots;
    }
    if (m_arithmeticSlots > m_rules.arithmeticLimit)
        return m_diagnosis.Fail(&in, op.name, "too many arithmetic instructions",
                                "more than %d arithmetic instruction slots%s", m_rules.arithmeticLimit,
                                Is14() ? " in this phase" : "");
    // ps.1.0 has a second, combined budget of 8, which CheckTexture13 also spends for texture
    // instructions other than tex.
    if (m_minor == 0 && m_ps10Slots > 8)
        return m_diagnosis.Fail(&in, op.name, "too many instructions",
                                "ps.1.0 allows 8 slots of arithmetic and texture instructions other than tex");
    // An instruction without parameters has nothing more to check.
    if (in.count == 0)
        return true;

    const std::uint32_t dest = in.params[0];
    const std::uint32_t mask = MaskOf(dest);
    // bem (listed for ps.1.4 only) must come before the phase instruction, appear once per shader,
    // write mask 3 (.rg by the message), and read a c or r register and then an r register.
    if (op.opcode == 89) {
        if (m_phase != 1)
            return m_diagnosis.Fail(&in, op.name, "bem outside phase 1", "bem must come before the phase instruction");
        if (++m_bem > 1)
            return m_diagnosis.Fail(&in, op.name, "more than one bem", "a shader may use bem once");
        m_bemInBlock = true;
        if (mask != 3)
            return m_diagnosis.Fail(&in, op.name, "bem write mask", "bem writes exactly .rg");
        if (TypeOf(in.params[1]) != kConst && TypeOf(in.params[1]) != kTemp)
            return m_diagnosis.Fail(&in, op.name, "bem source", "bem's first source is a constant or temporary");
        if (TypeOf(in.params[2]) != kTemp)
            return m_diagnosis.Fail(&in, op.name, "bem source", "bem's second source is a temporary");
    }

    // Sources, read before the destination is written.
    int seenCount[4] = {};
    // Distinct registers read per file by this instruction; three entries suffice because no file
    // allows more than three ports.
    std::uint32_t seen[4][3] = {};
    for (int i = 1; i < in.count; ++i) {
        const std::uint32_t src = in.params[i];
        if (!CheckRegister(in, op, src, i + 1))
            return false;
        const std::uint32_t type = TypeOf(src);
        const std::uint32_t number = NumberOf(src);
        const std::uint32_t modifier = ModifierOf(src);
        const std::uint32_t swizzle = SwizzleOf(src);
        // In ps.1.4, t registers are read only by texture instructions, and v registers become
        // readable only after the phase instruction.
        if (Is14() && type == kTexture)
            return m_diagnosis.Fail(&in, op.name, "texture register read by arithmetic",
                                    "source %d: in ps.1.4 t registers are read only by texld, texcrd and texkill", i);
        if (Is14() && type == kInput && m_phase == 1)
            return m_diagnosis.Fail(&in, op.name, "colour register read in phase 1",
                                    "source %d: v registers can be read only in phase 2", i);
        // Modifier codes above 6 (8 in ps.1.4) are refused, and ps.1.4 constants take no modifier
        // at all.
        if (modifier > (Is14() ? 8u : 6u))
            return m_diagnosis.Fail(&in, op.name, "invalid source modifier",
                                    "source %d: modifier %u is not allowed on arithmetic sources here", i, modifier);
        if (Is14() && type == kConst && modifier != kModNone)
            return m_diagnosis.Fail(&in, op.name, "constant modifiers not supported",
                                    "source %d: ps.1.4 constants cannot be modified", i);
        // ps.1.4 accepts the no-swizzle value and four fixed others; earlier versions accept the
        // no-swizzle value, 0xFF, and 0xAA only from ps.1.1 on and only when the write mask is .a.
        const bool swizzleOk = Is14()
            ? (swizzle == kNoSwizzle || swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF)
            : (swizzle == kNoSwizzle || swizzle == 0xFF || (swizzle == 0xAA && m_minor >= 1 && mask == kAlpha));
        if (!swizzleOk)
            return m_diagnosis.Fail(&in, op.name, "invalid source swizzle",
                                    "source %d: swizzle 0x%02X is not allowed in this version", i, swizzle);
        // Temporaries must be written before they are read: ps.1.4 requires every component
        // SourceComponents reports to have been written, while earlier versions accept any earlier
        // write to the register.
        if (type == kTemp) {
            const std::uint32_t needed = Is14() ? SourceComponents(op, src, mask) : 0;
            const bool written = Is14() ? (m_tempWritten[number] & needed) == needed : m_tempWritten[number] != 0;
            if (!written)
                return m_diagnosis.Fail(&in, op.name, "temporary register read before it is written",
                                        "source %d: r%u (components 0x%X) has not been written", i, number,
                                        Is14() ? needed : 15u);
            // After texdepth, r5 can be neither read nor written.
            if (Is14() && number == 5 && m_depthWritten)
                return m_diagnosis.Fail(&in, op.name, "r5 read after texdepth",
                                        "source %d: r5 cannot be used after texdepth", i);
        }
        // Counts distinct registers of each file, so repeating a register is free. Example: in
        // ps.1.0 the v file has one port, so add r0, v0, v0 passes but add r0, v0, v1 fails.
        bool known = false;
        for (int k = 0; k < seenCount[type]; ++k)
            known = known || seen[type][k] == number;
        if (!known) {
            if (seenCount[type] == m_rules.files[type].ports)
                return m_diagnosis.Fail(&in, op.name, "too many registers read",
                                        "more than %d different %s registers read by one instruction",
                                        m_rules.files[type].ports, kFilePrefix[type]);
            seen[type][seenCount[type]++] = number;
        }
    }
    // Before ps.1.4 cnd's first source must be r0 with swizzle 0xFF, which the message names r0.a.
    if (!Is14() && op.opcode == 80 &&
        (TypeOf(in.params[1]) != kTemp || NumberOf(in.params[1]) != 0 || SwizzleOf(in.params[1]) != 0xFF))
        return m_diagnosis.Fail(&in, op.name, "cnd condition must be r0.a", "before ps.1.4 cnd's first source is r0.a");

    // Destination.
    if (!CheckRegister(in, op, dest, 1))
        return false;
    // Before ps.1.4 arithmetic may also write t registers; ps.1.4 allows r only.
    const std::uint32_t destType = TypeOf(dest);
    if (destType != kTemp && (Is14() || destType != kTexture))
        return m_diagnosis.Fail(&in, op.name, "invalid destination register",
                                Is14() ? "arithmetic writes r registers" : "arithmetic writes r or t registers");
    // Shift code n is allowed only when bit n of the version's shift set is on.
    if (!((m_rules.shifts >> ShiftOf(dest)) & 1))
        return m_diagnosis.Fail(&in, op.name, "invalid result shift", "shift code %u is not allowed in this version",
                                ShiftOf(dest));
    if ((dest & 0x00E00000u) != 0)
        return m_diagnosis.Fail(&in, op.name, "reserved destination bits", "bits 21-23 are set");
    // ps.1.4 accepts any non-empty write mask; earlier versions accept .rgba, .rgb or .a, and dp3
    // only .rgba or .rgb.
    if (Is14()) {
        if (mask == 0)
            return m_diagnosis.Fail(&in, op.name, "empty write mask", "the write mask selects no component");
    } else if (op.opcode == 8 ? (mask != kAll && mask != kColor) : (mask != kAll && mask != kColor && mask != kAlpha)) {
        return m_diagnosis.Fail(&in, op.name, "invalid write mask", "write masks are .rgba, .rgb or .a%s",
                                op.opcode == 8 ? " (dp3: .rgba or .rgb)" : "");
    }
    // Records what was written for later read checks: the components of each temporary, and one
    // bit per t register.
    if (destType == kTemp) {
        if (Is14() && NumberOf(dest) == 5 && m_depthWritten)
            return m_diagnosis.Fail(&in, op.name, "r5 written after texdepth", "r5 cannot be used after texdepth");
        m_tempWritten[NumberOf(dest)] |= std::uint8_t(mask);
    } else {
        m_textureWritten |= std::uint8_t(1u << NumberOf(dest));
    }
    return true;
}

// Before ps.1.4, texture instructions must precede all arithmetic, write a whole t register, read
// only t registers of earlier stages that a texture instruction has already written, and keep the
// rows of a texture matrix together.
bool PixelValidator::CheckTexture13(const Instruction& in, const PixelOpcode& op)
{
    if (m_arithmeticSeen)
        return m_diagnosis.Fail(&in, op.name, "texture instruction after arithmetic",
                                "all texture instructions come before the first arithmetic instruction");
    // texbem and texbeml take two texture slots in ps.1.0; texbeml also an arithmetic slot.
    const bool bumpLuminance = op.opcode == 68;
    // Example: in ps.1.0, tex t0 then texbem t1, t0 uses 3 of the 4 texture slots and 1 of the 8
    // combined slots.
    m_textureSlots += (m_minor == 0 && (op.opcode == 67 || bumpLuminance)) ? 2 : 1;
    // texbeml's extra arithmetic slot is counted here, and compared with the limit when the next
    // arithmetic instruction is checked.
    if (bumpLuminance)
        ++m_arithmeticSlots;
    if (op.opcode != 66)
        m_ps10Slots += 1;
    if (m_textureSlots > m_rules.textureLimit)
        return m_diagnosis.Fail(&in, op.name, "too many texture instructions", "more than %d texture instruction slots",
                                m_rules.textureLimit);
    if (m_minor == 0 && m_ps10Slots > 8)
        return m_diagnosis.Fail(&in, op.name, "too many instructions",
                                "ps.1.0 allows 8 slots of arithmetic and texture instructions other than tex");

    const std::uint32_t dest = in.params[0];
    if (!CheckRegister(in, op, dest, 1))
        return false;
    const std::uint32_t stage = NumberOf(dest);
    // Going by the message, any bit under 0x0FF00000 counts as a modifier, which texture
    // destinations may not carry.
    if (TypeOf(dest) != kTexture || MaskOf(dest) != kAll || (dest & 0x0FF00000u) != 0)
        return m_diagnosis.Fail(&in, op.name, "invalid texture destination",
                                "texture instructions write a whole t register, without modifiers");
    // Instructions with a source (going by parameter counts, all but tex, texcoord and texkill)
    // read a t register of a lower stage. Example: texbem t1, t0 passes once t0 has been written,
    // while texbem t1, t1 fails.
    if (in.count >= 2) {
        const std::uint32_t src = in.params[1];
        if (!CheckRegister(in, op, src, 2))
            return false;
        const std::uint32_t n = NumberOf(src);
        if (TypeOf(src) != kTexture || n >= stage)
            return m_diagnosis.Fail(&in, op.name, "invalid texture source",
                                    "the source is a t register of an earlier stage than t%u", stage);
        if (!(m_textureWritten & (1u << n)))
            return m_diagnosis.Fail(&in, op.name, "texture register read before it is written",
                                    "t%u has not been written by a texture instruction", n);
        if (SwizzleOf(src) != kNoSwizzle)
            return m_diagnosis.Fail(&in, op.name, "texture source swizzle", "texture sources cannot be swizzled");
        const std::uint32_t modifier = ModifierOf(src);
        // The only source modifier allowed is kModSignedScale, and only from ps.1.2 on or on a
        // matrix row (texm3x2pad to texm3x3tex, texm3x3spec, texm3x3vspec).
        const bool matrixOp = (op.opcode >= 71 && op.opcode <= 74) || op.opcode == 76 || op.opcode == 77;
        if (modifier != kModNone && !(modifier == kModSignedScale && (m_minor >= 2 || matrixOp)))
            return m_diagnosis.Fail(&in, op.name, "invalid texture source modifier",
                                    "modifier %u is not allowed on this texture source", modifier);
    }
    // texm3x3spec takes a third parameter, a constant with no swizzle and no modifier.
    if (op.opcode == 76) {
        const std::uint32_t eye = in.params[2];
        if (!CheckRegister(in, op, eye, 3))
            return false;
        if (TypeOf(eye) != kConst || SwizzleOf(eye) != kNoSwizzle || ModifierOf(eye) != kModNone)
            return m_diagnosis.Fail(&in, op.name, "invalid eye vector",
                                    "texm3x3spec's third parameter is a plain constant register");
    }

    // Matrix rows: pads open a sequence that the row writing the result closes.
    const bool pad = IsMatrixPad(op.opcode);
    const bool closes3x2 = op.opcode == 72 || op.opcode == 84;
    const bool closes3x3 = op.opcode == 74 || op.opcode == 76 || op.opcode == 77 || op.opcode == 86;
    // A matrix is one or two pad rows followed by one closing row, all reading the same t register
    // and writing consecutive stages. Example: texm3x3pad t1, t0; texm3x3pad t2, t0; texm3x3tex
    // t3, t0 passes, with m_matrixRows going 0, 1, 2 and the third row closing the sequence.
    if (pad || closes3x2 || closes3x3) {
        const std::uint32_t source = NumberOf(in.params[1]);
        // Only a pad row can open a sequence; a closing row on its own fails.
        if (m_matrixOpcode == 0) {
            if (!pad)
                return m_diagnosis.Fail(&in, op.name, "matrix row without its pad rows",
                                        "%s must follow the pad rows of its matrix", op.name);
            m_matrixOpcode = op.opcode;
            m_matrixSource = source;
            m_matrixStage = stage;
            m_matrixRows = 0;
        }
        // A texm3x2pad sequence needs one pad and a texm3x3pad sequence two; while pads are still
        // expected, the row must repeat the opening opcode, and after that it must be a closing
        // row of the matching size.
        const int pads = m_matrixOpcode == 71 ? 1 : 2;
        const bool expectsPad = m_matrixRows < pads;
        const bool rightKind =
            expectsPad ? op.opcode == m_matrixOpcode : (m_matrixOpcode == 71 ? closes3x2 : closes3x3);
        if (!rightKind || stage != m_matrixStage || source != m_matrixSource)
            return m_diagnosis.Fail(&in, op.name, "broken matrix sequence",
                                    "expected the %s row of the matrix at t%u from t%u",
                                    expectsPad ? "next pad" : "final", m_matrixStage, m_matrixSource);
        // Advancing the expected stage makes each row write the next t register.
        ++m_matrixRows;
        ++m_matrixStage;
        if (!expectsPad)
            m_matrixOpcode = 0;
    } else if (m_matrixOpcode != 0) {
        // Any other texture instruction between the rows breaks the sequence.
        return m_diagnosis.Fail(&in, op.name, "broken matrix sequence", "the matrix rows at t%u are interrupted",
                                m_matrixStage);
    }
    // texkill writes nothing, so its register does not become readable.
    if (op.opcode != 65)
        m_textureWritten |= std::uint8_t(1u << stage);
    return true;
}

// In ps.1.4, texture instructions precede arithmetic within each phase and are limited to six per
// phase; they write r registers, except texkill, which only tests its operand.
bool PixelValidator::CheckTexture14(const Instruction& in, const PixelOpcode& op)
{
    if (m_arithmeticSeen)
        return m_diagnosis.Fail(&in, op.name, "texture instruction after arithmetic",
                                "in each phase texture instructions come before arithmetic");
    if (++m_textureSlots > m_rules.textureLimit)
        return m_diagnosis.Fail(&in, op.name, "too many texture instructions",
                                "more than %d texture instructions in this phase", m_rules.textureLimit);
    const std::uint32_t dest = in.params[0];
    if (!CheckRegister(in, op, dest, 1))
        return false;
    if ((dest & 0x0FF00000u) != 0)
        return m_diagnosis.Fail(&in, op.name, "texture instruction with a result modifier",
                                "texture instructions take no shift or saturation");
    const std::uint32_t number = NumberOf(dest);
    // texkill is allowed only in phase 2 and tests either a t register or an r register whose .rgb
    // has been written.
    if (op.opcode == 65) {
        if (m_phase != 2)
            return m_diagnosis.Fail(&in, op.name, "texkill in phase 1", "texkill belongs to phase 2");
        if (TypeOf(dest) == kTemp) {
            if ((m_tempWritten[number] & kColor) != kColor)
                return m_diagnosis.Fail(&in, op.name, "temporary register read before it is written",
                                        "r%u has not been written", number);
        } else if (TypeOf(dest) != kTexture) {
            return m_diagnosis.Fail(&in, op.name, "invalid texkill operand", "texkill takes a t or r register");
        }
        return true;
    }
    if (TypeOf(dest) != kTemp)
        return m_diagnosis.Fail(&in, op.name, "invalid texture destination",
                                "ps.1.4 texture instructions write r registers");
    if (number == 5 && m_depthWritten)
        return m_diagnosis.Fail(&in, op.name, "r5 written after texdepth", "r5 cannot be used after texdepth");
    // texdepth writes r5 in phase 2 and reads r5.rg, so those two components must already be
    // written; after it, r5 is off limits for the rest of the shader.
    if (op.opcode == 87) {
        if (m_phase != 2 || number != 5)
            return m_diagnosis.Fail(&in, op.name, "invalid texdepth", "texdepth writes r5, in phase 2");
        if ((m_tempWritten[5] & 3) != 3)
            return m_diagnosis.Fail(&in, op.name, "temporary register read before it is written",
                                    "texdepth reads r5.rg, which has not been written");
        m_depthWritten = true;
        return true;
    }

    const std::uint32_t src = in.params[1];
    if (!CheckRegister(in, op, src, 2))
        return false;
    const std::uint32_t mask = MaskOf(dest);
    const std::uint32_t swizzle = SwizzleOf(src);
    const std::uint32_t modifier = ModifierOf(src);
    const std::uint32_t n = NumberOf(src);
    // A source swizzle is of the .xyz kind (also when there is none) or of the .xyw kind.
    const bool zType = swizzle == kNoSwizzle || swizzle == kSwizzleXyz;
    const bool wType = swizzle == kSwizzleXyw;
    bool sourceOk = false;
    // For a t source, texld needs the whole mask with no modifier or kModDivideW; texcrd needs
    // .rgb or .rgba with no modifier, or mask 3 with the .xyw swizzle and kModDivideW.
    if (TypeOf(src) == kTexture) {
        if (op.opcode == 66)
            sourceOk = mask == kAll &&
                ((zType && (modifier == kModNone || modifier == kModDivideW)) ||
                 (wType && (modifier == kModNone || modifier == kModDivideW)));
        else
            sourceOk = (((mask == kColor || mask == kAll) && (zType || wType) && modifier == kModNone) ||
                        (mask == 3 && wType && modifier == kModDivideW));
        if (sourceOk) {
            const std::uint8_t bit = std::uint8_t(1u << n);
            // Each t register must be read the same way throughout the shader, since these bits
            // are not reset at the phase: reading t0 as .xyz in phase 1 and as .xyw in phase 2
            // fails.
            if ((zType && (m_textureReadW & bit)) || (wType && (m_textureReadZ & bit)))
                return m_diagnosis.Fail(&in, op.name, "texture coordinates read two ways",
                                        "t%u is read both with .xyz and with .xyw", n);
            (zType ? m_textureReadZ : m_textureReadW) |= bit;
        }
    } else if (TypeOf(src) == kTemp && op.opcode == 66 && m_phase == 2) {
        // An r source is allowed only for texld in phase 2, reading .xyz of a register whose x, y
        // and z are written, with no modifier or kModDivideZ.
        sourceOk = mask == kAll && zType && (modifier == kModNone || modifier == kModDivideZ);
        if (sourceOk && (m_tempWritten[n] & kColor) != kColor)
            return m_diagnosis.Fail(&in, op.name, "temporary register read before it is written",
                                    "r%u.xyz was not written in phase 1", n);
        // Every kModDivideZ counts toward the shader-wide limit of two.
        if (sourceOk && modifier == kModDivideZ && ++m_divideZ > 2)
            return m_diagnosis.Fail(&in, op.name, "too many _dz", "a shader may use _dz at most twice");
    }
    if (!sourceOk)
        return m_diagnosis.Fail(&in, op.name, "invalid texture source",
                                "this combination of source register, swizzle 0x%02X, modifier %u and mask 0x%X",
                                swizzle, modifier, mask);
    // texld marks all four components written; texcrd marks only those of its mask.
    m_tempWritten[number] |= std::uint8_t(op.opcode == 66 ? kAll : mask);
    return true;
}

// Applies the rules common to all instructions, then routes to a checker: def is handled apart and
// does not start the body, and a co-issued instruction must be arithmetic and must not open the
// body. On success the instruction becomes the previous one for a following co-issue.
bool PixelValidator::Check(const Instruction& in, const PixelOpcode& op)
{
    if (op.kind == OpKind::Definition)
        return !in.coissue ? CheckDefinition(in, op)
                           : m_diagnosis.Fail(&in, op.name, "co-issued def", "def cannot be co-issued");
    const bool firstOfBody = !m_bodyStarted;
    m_bodyStarted = true;
    if (in.coissue && (op.kind != OpKind::Arithmetic || firstOfBody))
        return m_diagnosis.Fail(&in, op.name, "invalid co-issue",
                                "only an arithmetic instruction after another one can be co-issued");
    bool ok = true;
    switch (op.kind) {
    case OpKind::Phase:
        // The phase instruction is accepted once, and only when a phase was found in advance,
        // since m_phase starts at 2 otherwise; it resets the per-phase slot counts and the
        // texture-before-arithmetic order.
        if (m_phase != 1)
            return m_diagnosis.Fail(&in, op.name, "second phase", "a shader has at most one phase instruction");
        m_phase = 2;
        m_arithmeticSeen = false;
        m_textureSlots = 0;
        m_arithmeticSlots = 0;
        m_bemInBlock = false;
        // Crossing the phase keeps x, y and z of every temporary and loses w.
        for (std::uint8_t& written : m_tempWritten)
            written &= kColor;
        break;
    case OpKind::Texture:
        ok = Is14() ? CheckTexture14(in, op) : CheckTexture13(in, op);
        break;
    case OpKind::Arithmetic:
        ok = CheckArithmetic(in, op);
        break;
    case OpKind::Definition:
        break;
    }
    if (!ok)
        return false;
    // Before ps.1.4, a matrix still open when an arithmetic instruction arrives is an error, even
    // if that instruction passed its own checks.
    if (!Is14() && m_matrixOpcode != 0 && op.kind != OpKind::Texture)
        return m_diagnosis.Fail(&in, op.name, "broken matrix sequence", "the matrix rows are not finished");
    m_previousArithmetic = op.kind == OpKind::Arithmetic;
    m_previousCoissued = in.coissue;
    m_previous = in;
    m_previousOp = &op;
    return true;
}

// Called after the last instruction: a texture matrix still open at the end fails.
bool PixelValidator::Finish()
{
    if (m_matrixOpcode != 0)
        return m_diagnosis.Fail(nullptr, "", "broken matrix sequence", "the shader ends inside a texture matrix");
    return true;
}

}  // namespace

// Runs two passes with separate readers: the first only looks for a phase instruction, and the
// second feeds each instruction to a PixelValidator. Returns false as soon as the reader or a
// check reports through diagnosis.
bool ValidatePixelStream(const DWORD* stream, Diagnosis& diagnosis)
{
    const std::uint32_t version = stream[0];
    // Only ps.1.0 to ps.1.4 are accepted, so the low byte taken next is 0 to 4.
    if (version < 0xFFFF0100u || version > 0xFFFF0104u)
        return diagnosis.Fail(nullptr, "", "unsupported version", "version token 0x%08X is not ps.1.0 to ps.1.4",
                              version);
    const std::uint32_t minor = version & 0xFF;
    // Tells the reader how many parameters an opcode takes in this version, or -1 when the table
    // has no row for it.
    const auto parameters = [minor](std::uint32_t opcode) {
        const PixelOpcode* op = Find(opcode, minor);
        return op ? int(op->parameters) : -1;
    };
    // A first walk finds whether there is a phase instruction: without one, all of ps.1.4 is phase 2.
    bool hasPhase = false;
    {
        StreamReader reader(stream);
        Instruction in;
        StreamReader::Step step;
        while ((step = reader.Next(in, parameters, diagnosis)) == StreamReader::Step::Instruction)
            hasPhase = hasPhase || in.opcode == 0xFFFD;
        if (step == StreamReader::Step::Fault)
            return false;
    }
    // hasPhase decides whether ps.1.4 starts in phase 1 or in phase 2.
    PixelValidator validator(minor, hasPhase, diagnosis);
    StreamReader reader(stream);
    Instruction in;
    for (;;) {
        switch (reader.Next(in, parameters, diagnosis)) {
        case StreamReader::Step::Fault:
            return false;
        case StreamReader::Step::End:
            return validator.Finish();
        case StreamReader::Step::Instruction:
            if (!validator.Check(in, *Find(in.opcode, minor)))
                return false;
            break;
        }
    }
}

}  // namespace zolk::platform::shader
