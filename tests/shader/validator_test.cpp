// The runtime's validators, rule by rule: each rule with a shader it accepts and one it refuses.
// Shaders are assembled without validation and the stream is handed to both runtimes' exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/shader_validator.h"
#include "platform/win32/heap.h"
#include "tests/shader/shader_test_util.h"

namespace zolk::test {
namespace {

using zolk::platform::ValidatePixelShader;
using zolk::platform::ValidatePixelShaderDebug;
using zolk::platform::ValidateVertexShader;
using zolk::platform::ValidateVertexShaderDebug;

// Result of one validator call: its return code and the text it hands back, empty when none.
struct Verdict {
    HRESULT hr = E_FAIL;
    std::string text;
};

// Calls the release or debug export for the chosen shader kind, passing TRUE so message text is
// returned. The text is freed with HeapFree on the process heap once it has been copied. The
// remaining nullptr arguments are the same for every call.
Verdict Call(const std::vector<std::uint32_t>& stream, bool pixel, bool debug)
{
    Verdict verdict;
    char* text = nullptr;
    // The validators get only a pointer and no length, so every stream passed here ends with the
    // same final word the assembler writes.
    const DWORD* words = reinterpret_cast<const DWORD*>(stream.data());
    if (pixel)
        verdict.hr = debug ? ValidatePixelShaderDebug(words, nullptr, TRUE, &text)
                           : ValidatePixelShader(words, nullptr, TRUE, &text);
    else
        verdict.hr = debug ? ValidateVertexShaderDebug(words, nullptr, nullptr, TRUE, &text)
                           : ValidateVertexShader(words, nullptr, nullptr, TRUE, &text);
    // text stays null when nothing was written, which leaves verdict.text empty.
    if (text) {
        verdict.text = text;
        HeapFree(GetProcessHeap(), 0, text);
    }
    return verdict;
}

// One rule: a source the validators accept, one they refuse, and a short reason that is the
// release text after the "shader: " prefix.
struct RuleCase {
    const char* rule;
    const char* accepted;
    const char* refused;
    const char* brief;  // the release runtime's reason for the refusal
};

// Checks each rule's two sources against both exports and then, for the refused one, against the
// full assembler.
void CheckRules(const RuleCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const RuleCase& c = cases[i];
        SCOPED_TRACE(c.rule);
        for (const char* source : {c.accepted, c.refused}) {
            SCOPED_TRACE(source);
            // Assembling without validation hands the validators exactly the stream the assembler
            // writes, even for the refused source.
            const Assembly assembled = Assemble(source, ZOLKASM_NOVALIDATION);
            // ASSERT_EQ leaves CheckRules at the first source that fails to assemble, so the
            // remaining rules are then skipped too.
            ASSERT_EQ(assembled.hr, S_OK) << assembled.errors;
            // Only a pixel shader's version word has all ones in its upper half; a vertex shader's
            // ends in FFFE, as VersionTokens shows.
            const bool pixel = (assembled.tokens[0] & 0xFFFF0000u) == 0xFFFF0000u;
            const Verdict release = Call(assembled.tokens, pixel, false);
            // Both exports see the same stream, so any difference in their verdicts comes from the
            // validators alone.
            const Verdict debug = Call(assembled.tokens, pixel, true);
            // The debug runtime decides alike and says more.
            EXPECT_EQ(release.hr, debug.hr);
            // This compares pointers, not text, and tells which of the two fields the current pass
            // came from.
            if (source == c.accepted) {
                EXPECT_EQ(release.hr, S_OK) << debug.text;
                EXPECT_EQ(release.text, "");
            } else {
                EXPECT_EQ(release.hr, E_FAIL);
                // The release text is a fixed prefix, the shader kind and the reason, with no
                // trailing newline.
                EXPECT_EQ(release.text,
                          std::string("(Validation Error) ") + (pixel ? "pixel" : "vertex") + " shader: " + c.brief);
                EXPECT_NE(debug.text, release.text);
                // The debug text must differ but begin with the same prefix up to the ": " after
                // shader; rfind at position 0 is a starts-with test. For a vertex refusal the
                // prefix checked is "(Validation Error) vertex shader: ".
                EXPECT_EQ(debug.text.rfind(release.text.substr(0, release.text.find(':') + 2), 0), 0u) << debug.text;
                // Through the assembler the same refusal fails the assembly and keeps the tokens.
                const Assembly validated = Assemble(source);
                EXPECT_EQ(validated.hr, ZOLKERR_INVALIDDATA);
                EXPECT_TRUE(validated.hasTokens);
                EXPECT_EQ(validated.errors, release.text + "\n");
            }
        }
    }
}

TEST(ShaderValidator, VertexRules)
{
    // Register limits are probed at their edges: r11 and r12, v15 and v16, c95 and c96, oT7 and
    // oT8, oD1 and oD2. The read-port rows show that one instruction may read only one distinct
    // input and one distinct constant, with repeated reads of the same register counted once.
    const RuleCase cases[] = {
        {"output written", "vs.1.1 mov oPos, v0", "vs.1.1 mov r0, v0", "oPos not written"},
        {"destination types", "vs.1.1 mov oPos, v0 mov oD1, v0 mov oT7, v0 mov oFog.x, v0 mov oPts.x, v0",
         "vs.1.1 mov oPos, v0 mov v0, v1", "invalid destination register"},
        {"source types", "vs.1.1 add oPos, v0, c0", "vs.1.1 mov oPos, v0 mov r0, oPos", "invalid source register"},
        {"temporary count", "vs.1.1 mov r11, v0 mov oPos, r11", "vs.1.1 mov r12, v0 mov oPos, v0",
         "destination register number out of range"},
        {"input count", "vs.1.1 mov oPos, v15", "vs.1.1 mov oPos, v16", "source register number out of range"},
        {"constant count", "vs.1.1 mov oPos, c95", "vs.1.1 mov oPos, c96", "source register number out of range"},
        {"texture output count", "vs.1.1 mov oPos, v0 mov oT7, v0", "vs.1.1 mov oPos, v0 mov oT8, v0",
         "destination register number out of range"},
        {"colour output count", "vs.1.1 mov oPos, v0 mov oD1, v0", "vs.1.1 mov oPos, v0 mov oD2, v0",
         "destination register number out of range"},
        {"read before write", "vs.1.1 mov r0, v0 mov oPos, r0", "vs.1.1 mov oPos, r0",
         "temporary register read before it is written"},
        {"input read port", "vs.1.1 add oPos, v0, v0", "vs.1.1 add oPos, v0, v1", "too many registers read"},
        {"constant read port", "vs.1.1 mad oPos, c1, v0, c1", "vs.1.1 mad oPos, c1, v0, c2", "too many registers read"},
        {"temporary read ports", "vs.1.1 mov r0, v0 mov r1, v0 mov r2, v0 mad oPos, r0, r1, r2",
         "vs.1.1 mov r0, v0 mov r1, v0 mov r2, v0 mov r3, v0 mad r0, r0, r1, r2 mov oPos, r3", ""},
        {"source modifiers", "vs.1.1 mov oPos, -v0", "vs.1.1 mov oPos, v0 mov r0, 1-v0", ""},
        {"relative addressing after a0", "vs.1.1 mov a0.x, v0.x mov oPos, c[a0.x + 2]", "vs.1.1 mov oPos, c[a0.x + 2]",
         "address register read before it is written"},
        {"a0 only in vs.1.1", "vs.1.1 mov a0.x, v0.x mov oPos, v0", "vs.1.0 mov a0.x, v0.x mov oPos, v0",
         "invalid destination register"},
        {"relative addressing in vs.1.0", "vs.1.0 mov oPos, c[2]", "vs.1.0 mov oPos, c[a0.x + 2]",
         "relative addressing needs vs.1.1"},
        {"a0 written by mov only", "vs.1.1 mov a0.x, v0.x mov oPos, v0", "vs.1.1 add a0.x, v0, v0 mov oPos, v0",
         "address register written by other than mov"},
        {"matrix operand", "vs.1.1 m4x4 oPos, v0, c0", "vs.1.1 m4x4 oPos, v0, -c0",
         "matrix operand with swizzle or negation"},
        {"matrix swizzle", "vs.1.1 m3x3 r0.xyz, v0, c4 mov oPos, r0", "vs.1.1 m3x3 r0.xyz, v0, c4.x mov oPos, r0",
         "matrix operand with swizzle or negation"},
        {"every opcode",
         "vs.1.1 mov r0, v0 add r0, r0, v0 sub r0, r0, c0 mad r0, r0, v0, c0 mul r0, r0, r0 "
         "rcp r1, r0.x rsq r1, r0.w dp3 r1, r0, c0 dp4 r1, r0, c0 min r1, r0, c0 max r1, r0, c0 "
         "slt r1, r0, c0 sge r1, r0, c0 exp r1, r0.x log r1, r0.x lit r1, r0 dst r1, r0, c0 "
         "frc r1, r0 m4x3 r1.xyz, r0, c0 m3x4 r1, r0, c0 m3x3 r1.xyz, r0, c0 m3x2 r1.xy, r0, c0 "
         "expp r1, r0.x logp r1, r0.x nop m4x4 oPos, r1, c0",
         "vs.1.1 mov oPos, v0 frc r0, v0", ""},
    };
    // Cases with an empty reason are refused by the assembler itself or by an earlier rule; only
    // the acceptance is checked for them here.
    std::vector<RuleCase> checked;
    // Rows with a reason go to CheckRules. The others only need their accepted source to pass full
    // assembly, validation included.
    for (const RuleCase& c : cases) {
        if (*c.brief)
            checked.push_back(c);
        else
            EXPECT_EQ(Assemble(c.accepted).hr, S_OK) << c.accepted << "\n" << Assemble(c.accepted).errors;
    }
    CheckRules(checked.data(), checked.size());
}

TEST(ShaderValidator, VertexSlotLimit)
{
    // One mov plus 127 more is 128 instructions and is accepted; one more is refused with the
    // instruction count message.
    std::string ok = "vs.1.1 mov oPos, v0";
    for (int i = 1; i < 128; ++i)
        ok += " mov r0, v0";
    EXPECT_EQ(Assemble(ok).hr, S_OK);
    const Assembly over = Assemble(ok + " mov r0, v0");
    EXPECT_EQ(over.hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(over.errors, "(Validation Error) vertex shader: too many instructions\n");
    // exp and log count twelve slots each.
    std::string exps = "vs.1.1 mov oPos, v0";
    // One mov plus ten exp is 1 + 120 = 121 slots and passes; an eleventh exp makes 133, which
    // passes the 128 limit shown above.
    for (int i = 0; i < 10; ++i)
        exps += " exp r0, v0.x";
    EXPECT_EQ(Assemble(exps + " exp r0, v0.x").hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(Assemble(exps).hr, S_OK);
}

TEST(ShaderValidator, PixelRules)
{
    // Pixel limits are probed at their edges: c7 and c8, r1 and r2 in 1.1 against r5 and r6 in
    // 1.4, t3 and t4 in 1.3, t5 and t6 with texld in 1.4, and v1 and v2. Several rows refuse in an
    // older version what the accepted source does in a newer one, such as the 1.2 texture read
    // ports refused in ps.1.0. Eight arithmetic instructions pass and nine fail; a co-issued pair
    // fills one slot, so seven plus a pair pass and one more fails.
    const RuleCase cases[] = {
        {"def before instructions", "ps.1.1 def c0, 1, 1, 1, 1 mov r0, c0", "ps.1.1 def c8, 1, 1, 1, 1 mov r0, v0",
         "register number out of range"},
        {"constant count", "ps.1.1 mov r0, c7", "ps.1.1 mov r0, c8", "register number out of range"},
        {"temporary count 1.1", "ps.1.1 mov r1, v0 mov r0, r1", "ps.1.1 mov r2, v0 mov r0, v0",
         "register number out of range"},
        {"temporary count 1.4", "ps.1.4 mov r5, c0 mov r0, r5", "ps.1.4 mov r6, c0 mov r0, c0",
         "register number out of range"},
        {"texture count 1.3", "ps.1.3 tex t3 mov r0, t3", "ps.1.3 tex t4 mov r0, v0", "register number out of range"},
        {"texture count 1.4", "ps.1.4 texld r0, t5", "ps.1.4 texld r0, t6", "register number out of range"},
        {"input count", "ps.1.1 mov r0, v1", "ps.1.1 mov r0, v2", "register number out of range"},
        {"read before write", "ps.1.1 mov r1, v0 mov r0, r1", "ps.1.1 mov r0, r1",
         "temporary register read before it is written"},
        {"texture before arithmetic", "ps.1.1 tex t0 mov r0, t0", "ps.1.1 mov r0, v0 tex t0",
         "texture instruction after arithmetic"},
        {"constant read ports", "ps.1.1 add r0, c0, c1", "ps.1.1 mad r0, c0, c1, c2", "too many registers read"},
        {"input read ports 1.0", "ps.1.0 add r0, v0, c0", "ps.1.0 add r0, v0, v1", "too many registers read"},
        {"texture read ports 1.1", "ps.1.1 tex t0 tex t1 add r0, t0, t1",
         "ps.1.1 tex t0 tex t1 tex t2 mad r0, t0, t1, t2", "too many registers read"},
        {"texture read ports 1.2", "ps.1.2 tex t0 tex t1 tex t2 mad r0, t0, t1, t2",
         "ps.1.0 tex t0 tex t1 add r0, t0, t1", "too many registers read"},
        {"write masks 1.1", "ps.1.1 mov r0.rgb, v0 mov r0.a, v0", "ps.1.1 mov r0.rg, v0", "invalid write mask"},
        {"dp3 masks", "ps.1.1 dp3 r0.rgb, v0, v1", "ps.1.1 dp3 r0.a, v0, c0", "invalid write mask"},
        {"swizzles 1.1", "ps.1.1 mov r0, v0.a mov r0.a, v0.b", "ps.1.1 mov r0, v0.b", "invalid source swizzle"},
        {"swizzles 1.0", "ps.1.0 mov r0, v0.a", "ps.1.0 mov r0.a, v0.b", "invalid source swizzle"},
        {"swizzles 1.4", "ps.1.4 mov r0, c0.r mov r0.a, c0.g", "ps.1.4 mov r0, c0.gr", "invalid source swizzle"},
        {"source modifiers", "ps.1.1 mov r0, 1-v0 mov r0, -v0_bias", "ps.1.1 mov r0, v0_x2", "invalid source modifier"},
        {"x2 in 1.4", "ps.1.4 mov r0, c0 mov r1, -r0_x2", "ps.1.1 mov r0, -v0_x2", "invalid source modifier"},
        {"constant modifiers in 1.4", "ps.1.4 mov r0, c0", "ps.1.4 mov r0, c0_x2", ""},
        {"result shifts", "ps.1.1 mov_x4_sat r0, v0", "ps.1.1 mov_x8 r0, v0", "invalid result shift"},
        {"result shifts 1.4", "ps.1.4 mov_x8 r0, c0 mov_d8 r0, c0", "ps.1.3 mov_d8 r0, v0", "invalid result shift"},
        {"cnd condition", "ps.1.1 mov r0, v0 cnd r1, r0.a, v0, c0", "ps.1.1 mov r1, v0 cnd r0, r1.a, v0, c0",
         "cnd condition must be r0.a"},
        {"cnd in 1.4", "ps.1.4 mov r1, c0 cnd r0, r1, c0, c1", "ps.1.4 cnd r0, r1, c0, c1",
         "temporary register read before it is written"},
        {"dp4 and cmp from 1.2", "ps.1.2 dp4 r0, v0, c0 cmp r1, v0, c0, c1", "ps.1.1 dp4 r0, v0, c0",
         "unknown instruction"},
        {"frc", "ps.1.1 mov r0, v0", "ps.1.1 frc r0, v0", "unknown instruction"},
        {"arithmetic slots",
         "ps.1.1 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 "
         "mov r0, v0",
         "ps.1.1 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0",
         "too many arithmetic instructions"},
        {"texture slots", "ps.1.1 tex t0 tex t1 tex t2 tex t3 mov r0, t0",
         "ps.1.0 tex t0 texbem t1, t0 tex t2 tex t3 mov r0, t0", "too many texture instructions"},
        {"ps.1.0 combined slots", "ps.1.0 tex t0 tex t1 tex t2 tex t3 mov r0, t0 mov r0, t0 mov r0, t0 mov r0, t0",
         "ps.1.0 texcoord t0 texcoord t1 mov r0, t0 mov r0, t0 mov r0, t0 mov r0, t0 mov r0, t0 mov r0, t0 mov r0, t0",
         "too many instructions"},
        {"texture source stage", "ps.1.1 tex t0 texbem t1, t0", "ps.1.1 tex t1 texbem t0, t1",
         "invalid texture source"},
        {"texture source written", "ps.1.1 tex t0 texreg2ar t1, t0", "ps.1.1 texkill t0 texreg2ar t1, t0",
         "texture register read before it is written"},
        {"texture source modifier 1.1", "ps.1.1 tex t0 texm3x2pad t1, t0_bx2 texm3x2tex t2, t0_bx2",
         "ps.1.1 tex t0 texreg2ar t1, t0_bx2", "invalid texture source modifier"},
        {"texture source modifier 1.2", "ps.1.2 tex t0 texreg2ar t1, t0_bx2", "ps.1.2 tex t0 texreg2ar t1, t0_bias",
         "invalid texture source modifier"},
        {"texture matrix 3x2", "ps.1.1 tex t0 texm3x2pad t1, t0 texm3x2tex t2, t0 mov r0, t2",
         "ps.1.1 tex t0 texm3x2pad t1, t0 mov r0, t1", "broken matrix sequence"},
        {"texture matrix 3x3", "ps.1.1 tex t0 texm3x3pad t1, t0 texm3x3pad t2, t0 texm3x3spec t3, t0, c0",
         "ps.1.1 tex t0 texm3x3pad t1, t0 texm3x3tex t2, t0", "broken matrix sequence"},
        {"texture matrix alone", "ps.1.2 tex t0 texm3x3pad t1, t0 texm3x3pad t2, t0 texm3x3 t3, t0",
         "ps.1.1 tex t0 texm3x2tex t1, t0", "matrix row without its pad rows"},
        {"texm3x2depth", "ps.1.3 tex t0 texm3x2pad t1, t0 texm3x2depth t2, t0",
         "ps.1.2 tex t0 texm3x2pad t1, t0 texm3x2depth t2, t0", "unknown instruction"},
        {"eye vector", "ps.1.1 tex t0 texm3x3pad t1, t0 texm3x3pad t2, t0 texm3x3spec t3, t0, c7",
         "ps.1.1 tex t0 texm3x3pad t1, t0 texm3x3pad t2, t0 texm3x3spec t3, t0, c0.x", "invalid eye vector"},
        {"co-issue masks", "ps.1.1 mul r0.rgb, v0, c0 +add r0.a, v1, c1",
         "ps.1.1 mul r0.rgb, v0, c0 +add r0.rgb, v1, c1", "co-issued pair must split colour and alpha"},
        {"co-issue first", "ps.1.1 tex t0 mul r0.rgb, t0, c0 +mov r0.a, t0", "ps.1.1 +mov r0.a, v0",
         "invalid co-issue"},
        {"co-issue pairs only", "ps.1.1 mul r0.rgb, v0, c0 +mov r0.a, v1 mov r1, v0",
         "ps.1.1 mul r0.rgb, v0, c0 +mov r0.a, v1 +mov r1.a, v0",
         "co-issue without an arithmetic instruction before it"},
        {"co-issue dp3", "ps.1.1 dp3 r0.rgb, v0, c0 +mov r0.a, v1", "ps.1.1 mov r0.rgb, v0 +dp3 r0.a, v1, c0",
         "dp3 as the alpha half"},
        {"co-issue dp4", "ps.1.2 dp4 r0, v0, c0", "ps.1.2 mov r0.rgb, v0 +dp4 r0.a, v1, c0",
         "instruction cannot be co-issued"},
        {"co-issue in ps.1.0", "ps.1.0 mov r0.rgb, v0 +mov r0.a, v1", "ps.1.0 mov r0.rgb, v0 +mov r1.a, v1",
         "co-issued halves write different registers"},
        {"co-issue read ports", "ps.1.1 tex t0 tex t1 tex t2 add r0.rgb, t0, t1 +mov r0.a, t2",
         "ps.1.2 tex t0 tex t1 tex t2 tex t3 add r0.rgb, t0, t1 +add r0.a, t2, t3",
         "too many registers read by a pair"},
        {"co-issue slot",
         "ps.1.1 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 "
         "mov r0.rgb, v0 +mov r0.a, v0",
         "ps.1.1 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0, v0 mov r0.rgb, v0 "
         "+mov r0.a, v0 mov r0, v0",
         "too many arithmetic instructions"},
    };
    std::vector<RuleCase> checked;
    // The row without a reason is constant modifiers in ps.1.4, a form the grammar test shows the
    // assembler refusing itself, so only its accepted source is checked.
    for (const RuleCase& c : cases) {
        if (*c.brief)
            checked.push_back(c);
        else
            EXPECT_EQ(Assemble(c.accepted).hr, S_OK) << c.accepted;
    }
    CheckRules(checked.data(), checked.size());
}

TEST(ShaderValidator, Pixel14Rules)
{
    // phase splits a ps.1.4 shader in two, and many rows pair a source with phase against one
    // without: bem must come before it, while texkill and v reads must come after it. After phase,
    // dp3 may read r0 but a mov of the whole register may not, so the components written before
    // phase do not all carry over. _dz passes twice and is refused the third time.
    const RuleCase cases[] = {
        {"texld destination mask", "ps.1.4 texld r0, t0", "ps.1.4 texld r0.rgb, t0", "invalid texture source"},
        {"texld projected", "ps.1.4 texld r0, t0_dw.xyw", "ps.1.4 texld r0, t0.x", "invalid texture source"},
        {"texcrd masks", "ps.1.4 texcrd r0.rgb, t0 texcrd r1.rg, t1_dw.xyw", "ps.1.4 texcrd r0.rg, t0",
         "invalid texture source"},
        {"texture read one way", "ps.1.4 texcrd r0.rgb, t0 texld r1, t0.xyz",
         "ps.1.4 texcrd r0.rgb, t0 texld r1, t0_dw.xyw", "texture coordinates read two ways"},
        {"dependent read in phase 2", "ps.1.4 texcrd r0.rgb, t0 phase texld r1, r0",
         "ps.1.4 texcrd r0.rgb, t0 texld r1, r0 phase mov r2, c0", "invalid texture source"},
        {"dependent read written in phase 1", "ps.1.4 texld r0, t0 phase texld r1, r0_dz",
         "ps.1.4 texld r0, t0 phase texld r1, r2", "temporary register read before it is written"},
        {"_dz twice at most", "ps.1.4 texld r0, t0 texld r1, t1 phase texld r2, r0_dz texld r3, r1_dz",
         "ps.1.4 texld r0, t0 texld r1, t1 phase texld r2, r0_dz texld r3, r1_dz texld r4, r0_dz", "too many _dz"},
        {"texkill in phase 2", "ps.1.4 texkill t0", "ps.1.4 texkill t0 phase mov r0, c0", "texkill in phase 1"},
        {"texdepth", "ps.1.4 mov r5.rg, c0 phase texdepth r5", "ps.1.4 phase texdepth r4", "invalid texdepth"},
        {"r5 after texdepth", "ps.1.4 mov r5.rg, c0 phase texdepth r5 mov r0, c0",
         "ps.1.4 mov r5.rg, c0 phase texdepth r5 mov r0.rg, r5", "r5 read after texdepth"},
        {"t read by arithmetic", "ps.1.4 texcrd r0.rgb, t0 mov r1.rgb, r0", "ps.1.4 mov r0, t0",
         "texture register read by arithmetic"},
        {"v in phase 2 only", "ps.1.4 mov r0, v0", "ps.1.4 mov r0, v0 phase mov r1, c0",
         "colour register read in phase 1"},
        {"arithmetic writes r", "ps.1.4 mov r0, c0", "ps.1.4 mov t0, c0", "invalid destination register"},
        {"phase once", "ps.1.4 mov r0, c0 phase mov r1, c0", "ps.1.4 mov r0, c0 phase phase mov r1, c0",
         "second phase"},
        {"phase loses w", "ps.1.4 mov r0, c0 phase dp3 r1, r0, c0", "ps.1.4 mov r0, c0 phase mov r1, r0",
         "temporary register read before it is written"},
        {"components written", "ps.1.4 mov r0.rgb, c0 mov r1.rgb, r0", "ps.1.4 mov r0.rgb, c0 mov r1, r0",
         "temporary register read before it is written"},
        {"texture after arithmetic in a phase", "ps.1.4 mov r0, c0 phase texld r1, t0",
         "ps.1.4 mov r0, c0 texld r1, t0", "texture instruction after arithmetic"},
        {"texture slots per phase",
         "ps.1.4 texld r0, t0 texld r1, t1 texld r2, t2 texld r3, t3 texld r4, t4 texld r5, t5",
         "ps.1.4 texld r0, t0 texld r1, t1 texld r2, t2 texld r3, t3 texld r4, t4 texld r5, t5 texld r0, t0",
         "too many texture instructions"},
        {"bem in phase 1", "ps.1.4 texld r1, t1 bem r0.rg, c0, r1 phase mov r2, c0",
         "ps.1.4 texld r1, t1 phase bem r0.rg, c0, r1", "bem outside phase 1"},
        {"bem mask", "ps.1.4 texld r1, t1 bem r0.rg, c0, r1 phase mov r2, c0",
         "ps.1.4 texld r1, t1 bem r0.rgb, c0, r1 phase mov r2, c0", "bem write mask"},
        {"bem once", "ps.1.4 texld r1, t1 bem r0.rg, c0, r1 phase mov r2, c0",
         "ps.1.4 texld r1, t1 bem r0.rg, c0, r1 bem r2.rg, c0, r1 phase mov r2, c0", "more than one bem"},
        {"co-issue 1.4 subsets", "ps.1.4 mov r0.rg, c0 +mov r0.a, c1", "ps.1.4 mov r0.rg, c0 +mov r0.ba, c1",
         "co-issued pair must split colour and alpha"},
        {"temporary read ports 1.4", "ps.1.4 mov r0, c0 mov r1, c0 mov r2, c0 mad r3, r0, r1, r2",
         "ps.1.4 mov r0, c0 mov r1, c0 mov r2, c0 mov r3, c0 mad r4, r0, r1, r2 add r5, r3, r4", ""},
    };
    std::vector<RuleCase> checked;
    // As in the other rule tests, the row without a reason only has its accepted source checked
    // through full assembly.
    for (const RuleCase& c : cases) {
        if (*c.brief)
            checked.push_back(c);
        else
            EXPECT_EQ(Assemble(c.accepted).hr, S_OK) << c.accepted;
    }
    CheckRules(checked.data(), checked.size());
}

// Streams the assembler never writes.
TEST(ShaderValidator, RawStreams)
{
    // A hand-written word stream, its shader kind, and the release reason for refusing it.
    struct RawCase {
        std::vector<std::uint32_t> stream;
        bool pixel;
        const char* brief;
    };
    // Each stream is a version word, a few instruction words and the final word. The version rows
    // use a vertex major of 2 and a pixel minor of 5, just past the versions the assembler
    // accepts. The remaining rows each alter one word of an otherwise plain instruction or
    // definition.
    const RawCase cases[] = {
        {{0xFFFE0200, 0x0000FFFF}, false, "unsupported version"},
        {{0xFFFF0105, 0x0000FFFF}, true, "unsupported version"},
        {{0xFFFE0101, 0x0005FFFE, 1, 2, 0x0000FFFF}, false, "comment runs past the end of the shader"},
        {{0xFFFE0101, 0x00000001, 0xC00F0000, 0x0000FFFF}, false, "missing parameter"},
        {{0xFFFE0101, 0x00000001, 0xC00F0000, 0x10E40000, 0x0000FFFF}, false, "missing parameter"},
        {{0xFFFE0101, 0x40000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}, false, "co-issue in a vertex shader"},
        {{0xFFFE0101, 0x00000001, 0xC10F0000, 0x90E40000, 0x0000FFFF}, false, "destination modifier"},
        {{0xFFFE0101, 0x00000001, 0xC00F0000, 0x92E40000, 0x0000FFFF}, false, "invalid source modifier"},
        {{0xFFFE0101, 0x00000001, 0xC0000000, 0x90E40000, 0x0000FFFF}, false, "empty write mask"},
        {{0xFFFE0101, 0x00000051, 0xA00F0000, 0, 0, 0, 0, 0x0000FFFF}, false, "unknown instruction"},
        {{0xFFFF0101, 0x00000001, 0x800F0000, 0x90E42000, 0x0000FFFF}, true, "relative addressing in a pixel shader"},
        {{0xFFFF0101, 0x00000001, 0x800F0000, 0xC0E40000, 0x0000FFFF}, true, "invalid register type"},
        {{0xFFFF0101, 0x00000051, 0xA00F0000, 0, 0x0000FFFF}, true, "missing constant value"},
        {{0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x00000051, 0xA00F0000, 0, 0, 0, 0, 0x0000FFFF},
         true,
         "def after an instruction"},
        {{0xFFFF0101, 0x00000042, 0xB10F0000, 0x0000FFFF}, true, "invalid texture destination"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.brief);
        // Only the release text is compared; the debug export must also return E_FAIL, but its
        // text is not checked here.
        const Verdict release = Call(c.stream, c.pixel, false);
        EXPECT_EQ(release.hr, E_FAIL);
        EXPECT_EQ(release.text,
                  std::string("(Validation Error) ") + (c.pixel ? "pixel" : "vertex") + " shader: " + c.brief);
        EXPECT_EQ(Call(c.stream, c.pixel, true).hr, E_FAIL);
    }
    // Comments are skipped, and the text is only returned when asked for.
    const std::vector<std::uint32_t> commented = {0xFFFE0101, 0x0002FFFE, 0x454E494C, 3,
                                                  0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
    EXPECT_EQ(Call(commented, false, false).hr, S_OK);
    // A non-null placeholder, so the check below shows the export clears the pointer when FALSE
    // asks for no text, even though the call fails.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(
        ValidateVertexShader(reinterpret_cast<const DWORD*>(cases[0].stream.data()), nullptr, nullptr, FALSE, &text),
        E_FAIL);
    EXPECT_EQ(text, nullptr);
    // A null stream with no text pointer fails instead of being accepted.
    EXPECT_EQ(ValidatePixelShader(nullptr, nullptr, FALSE, nullptr), E_FAIL);
}

}  // namespace
}  // namespace zolk::test
