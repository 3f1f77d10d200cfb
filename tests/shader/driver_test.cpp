/*
 * Tests of the shader assembler's entry points: the token stream's frame and where def constants
 * go, the error buffer, argument checks, allocation failures, locale independence, assembling from
 * files and module resources, the validators in the runtime module, the debug-runtime registry
 * switch, and concurrent use. Most checks go through the Assemble helper, whose Assembly result
 * holds hr, the words of each buffer and whether each buffer was returned. WithFrame builds the
 * expected stream around a body. FakeValidator and ValidatorSwap put recording validators in place
 * of a runtime module's exports for one test and put the saved exports back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d8/d3d8caps.h"
#include "platform/registry/registry.h"
#include "platform/win32/heap.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "tests/shader/shader_test_util.h"
#include "zolk/core/memory.h"

namespace zolk::test {
namespace {

using Words = std::vector<std::uint32_t>;

// The nine words that follow the comment header in every stream built here.
const Words kBanner = {0x4B4C4F5A, 0x68532038, 0x72656461, 0x73734120, 0x6C626D65,
                       0x56207265, 0x69737265, 0x30206E6F, 0x0031392E};

// Version, a comment header whose count field is 9, the banner, the body, then the end word; a
// three-word body gives 1 + 1 + 9 + 3 + 1 = 15 words.
Words WithFrame(std::uint32_t version, const Words& body)
{
    Words words = {version, 0x0009FFFE};
    words.insert(words.end(), kBanner.begin(), kBanner.end());
    words.insert(words.end(), body.begin(), body.end());
    words.push_back(0x0000FFFF);
    return words;
}

TEST(ShaderDriver, TokenBufferLayout)
{
    const Assembly plain = Assemble("vs.1.1 mov oPos, v0");
    ASSERT_EQ(plain.hr, S_OK) << plain.errors;
    EXPECT_EQ(plain.tokens, WithFrame(0xFFFE0101, {0x00000001, 0xC00F0000, 0x90E40000}));
    // 15 words of 4 bytes each.
    EXPECT_EQ(plain.tokens.size() * 4, 60u);
    // A vertex shader gets a constants buffer even when it has no def.
    EXPECT_TRUE(plain.hasConstants);
    EXPECT_TRUE(plain.constants.empty());
    EXPECT_FALSE(plain.hasErrors);

    const Assembly defined = Assemble("vs.1.1 def c0, 1, 2, 3, 4 mov oPos, v0");
    ASSERT_EQ(defined.hr, S_OK) << defined.errors;
    // For a vertex shader the def leaves the token stream unchanged and lands in the constants
    // buffer.
    EXPECT_EQ(defined.tokens, plain.tokens);
    // Five words: a leading word, then the four floats.
    EXPECT_EQ(defined.constants, (Words{0x82000000, FloatWord(1), FloatWord(2), FloatWord(3), FloatWord(4)}));

    const Assembly pixel = Assemble("ps.1.1 def c0, 1, 2, 3, 4 mov r0, v0");
    ASSERT_EQ(pixel.hr, S_OK) << pixel.errors;
    // A pixel shader gets no constants buffer; its def stays in the stream as opcode 81, the
    // register and four floats.
    EXPECT_FALSE(pixel.hasConstants);
    EXPECT_EQ(
        pixel.tokens,
        WithFrame(0xFFFF0101,
                  {81, 0xA00F0000, FloatWord(1), FloatWord(2), FloatWord(3), FloatWord(4), 1, 0x800F0000, 0x90E40000}));
}

TEST(ShaderDriver, HeaderAloneNeedsAStatementUnlessNotValidated)
{
    const Assembly validated = Assemble("vs.1.1\n");
    EXPECT_EQ(validated.hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(validated.errors, "(2) : (Assembly Error) statement expected\n");

    const Assembly unchecked = Assemble("vs.1.1\n", ZOLKASM_NOVALIDATION);
    EXPECT_EQ(unchecked.hr, S_OK);
    EXPECT_EQ(unchecked.tokens, WithFrame(0xFFFE0101, {}));
    // No body: 1 + 1 + 9 + 1 = 12 words, 48 bytes.
    EXPECT_EQ(unchecked.tokens.size() * 4, 48u);
}

TEST(ShaderDriver, BadArgumentsClearTheOutputs)
{
    // Non-null markers, so the test can see each output being cleared to null.
    IZolkBuffer* constants = reinterpret_cast<IZolkBuffer*>(1);
    IZolkBuffer* tokens = reinterpret_cast<IZolkBuffer*>(1);
    IZolkBuffer* errors = reinterpret_cast<IZolkBuffer*>(1);
    EXPECT_EQ(ZolkAssembleShader(nullptr, 10, 0, &constants, &tokens, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(constants, nullptr);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(errors, nullptr);
    errors = reinterpret_cast<IZolkBuffer*>(1);
    // A zero length is refused as well.
    EXPECT_EQ(ZolkAssembleShader("vs.1.1", 0, 0, nullptr, nullptr, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(errors, nullptr);
    // No outputs at all is allowed.
    EXPECT_EQ(ZolkAssembleShader("vs.1.1 mov oPos, v0", 19, 0, nullptr, nullptr, nullptr), S_OK);
    // Without an error buffer, an assembly error still shows in the result.
    EXPECT_EQ(ZolkAssembleShader("vs.1.1 mov oPos, q0", 19, 0, nullptr, nullptr, nullptr), ZOLKERR_INVALIDDATA);
}

TEST(ShaderDriver, ErrorBufferHoldsEveryMessage)
{
    // Assembly goes on past the first error, so both bad lines are reported in order.
    const Assembly result = Assemble("vs.1.1\nmov q0, v0\nmov r0, r1.q");
    EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
    const std::string expected =
        "(2) : (Assembly Error) invalid register 'q0'\n(3) : (Assembly Error) invalid swizzle 'q'\n";
    EXPECT_EQ(result.errors, expected);
    // The size includes the terminating NUL.
    EXPECT_EQ(result.errorBufferSize, expected.size() + 1);
    // An assembly error returns neither tokens nor constants.
    EXPECT_FALSE(result.hasTokens);
    EXPECT_FALSE(result.hasConstants);
}

TEST(ShaderDriver, AllocationFailuresAreReported)
{
    const std::string source = "vs.1.1\ndef c0, 1, 2, 3, 4\nmov oPos, v0\nmov q0, v0\n";
    // Some countdown reaches every allocation of the assembly; none may crash or leak, and each
    // failure is either an out-of-memory result or an internal-error message.
    bool sawOutOfMemory = false;
    bool sawInternal = false;
    // Countdowns 0 to 199 fail each allocation in turn; resetting to -1 right after the call keeps
    // the checks and releases from failing.
    for (long successes = 0; successes < 200; ++successes) {
        SetAllocationFailureCountdown(successes);
        IZolkBuffer* errors = nullptr;
        IZolkBuffer* tokens = nullptr;
        const HRESULT hr = ZolkAssembleShader(source.data(), UINT(source.size()), 0, nullptr, &tokens, &errors);
        SetAllocationFailureCountdown(-1);
        // The last source line always holds an invalid register, so a run with no forced failure
        // still ends in ZOLKERR_INVALIDDATA.
        EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == ZOLKERR_INVALIDDATA) << successes;
        sawOutOfMemory = sawOutOfMemory || hr == E_OUTOFMEMORY;
        if (errors) {
            sawInternal = sawInternal ||
                std::strstr(static_cast<const char*>(errors->GetData()), "Internal assembler error! 955");
            errors->Release();
        }
        if (tokens)
            tokens->Release();
    }
    EXPECT_TRUE(sawOutOfMemory);
    EXPECT_TRUE(sawInternal);
}

TEST(ShaderDriver, CommaDecimalLocaleIsNotUsed)
{
    // setlocale returns null when the locale is not installed.
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!previous)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not available (generate it with locale-gen)";
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);  // the locale really uses a decimal comma
    const Assembly result = Assemble("vs.1.1 def c0, 0.5, 1.25, -2.5e-1, 3 mov oPos, v0");
    // Copied into a std::string at once, because later setlocale calls may overwrite the returned
    // text.
    const std::string after = std::setlocale(LC_NUMERIC, nullptr);
    // Checks that the assembler left the locale's decimal comma in place.
    const double comma = std::strtod("0,5", nullptr);
    // The C locale is put back before any ASSERT can return early.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(result.hr, S_OK) << result.errors;
    // -2.5e-1 is read as -0.25 even though the locale's decimal point is a comma.
    EXPECT_EQ(result.constants,
              (Words{0x82000000, FloatWord(0.5f), FloatWord(1.25f), FloatWord(-0.25f), FloatWord(3.0f)}));
    EXPECT_EQ(after, "de_DE.UTF-8");
    EXPECT_EQ(comma, 0.5);
}

class TempFile {
public:
    explicit TempFile(const std::string& text)
    {
        // The process id in the name keeps test processes running at once from sharing a file.
        m_path = std::filesystem::temp_directory_path() / ("zolk_shader_" + std::to_string(::getpid()) + ".vsh");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the test reads it.
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(ShaderDriver, FromFiles)
{
    const TempFile file("vs.1.1\nmov oPos, q0\n");
    const std::string name = file.Path().string();
    IZolkBuffer* tokens = reinterpret_cast<IZolkBuffer*>(1);
    IZolkBuffer* errors = nullptr;
    // Errors from a file start with the file's path.
    EXPECT_EQ(ZolkAssembleShaderFromFileA(name.c_str(), 0, nullptr, &tokens, &errors), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(tokens, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetData())),
              name + "(2) : (Assembly Error) invalid register 'q0'\n");
    errors->Release();

    // Each char is widened on its own, which gives the right UTF-16 text only for an ASCII path.
    const std::u16string wide(name.begin(), name.end());
    errors = nullptr;
    EXPECT_EQ(ZolkAssembleShaderFromFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), 0, nullptr, nullptr, &errors),
              ZOLKERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetData())),
              name + "(2) : (Assembly Error) invalid register 'q0'\n");
    errors->Release();

    errors = reinterpret_cast<IZolkBuffer*>(1);
    // A file that cannot be opened gives invalid data and no error buffer.
    EXPECT_EQ(ZolkAssembleShaderFromFileA("/nonexistent/zolk.vsh", 0, nullptr, nullptr, &errors), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(errors, nullptr);
    EXPECT_EQ(ZolkAssembleShaderFromFileA(nullptr, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(ShaderDriver, FromResources)
{
    HMODULE module = ZolkPlatformCreateModule();
    ASSERT_NE(module, nullptr);
    const std::string text = "ps.1.1 tex t0 mov r0, t0";
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "SHADER", text.data(), DWORD(text.size())));
    IZolkBuffer* tokens = nullptr;
    // "shader" finds the resource registered as "SHADER".
    ASSERT_EQ(ZolkAssembleShaderFromResourceA(module, "shader", 0, nullptr, &tokens, nullptr), S_OK);
    ASSERT_NE(tokens, nullptr);
    EXPECT_EQ(test::Words(tokens), WithFrame(0xFFFF0101, {0x42, 0xB00F0000, 1, 0x800F0000, 0xB0E40000}));
    tokens->Release();

    const char16_t wide[] = u"SHADER";
    tokens = nullptr;
    ASSERT_EQ(ZolkAssembleShaderFromResourceW(module, reinterpret_cast<LPCWSTR>(wide), 0, nullptr, &tokens, nullptr),
              S_OK);
    ASSERT_NE(tokens, nullptr);
    tokens->Release();

    tokens = reinterpret_cast<IZolkBuffer*>(1);
    // A missing resource gives invalid data and clears the token output.
    EXPECT_EQ(ZolkAssembleShaderFromResourceA(module, "MISSING", 0, nullptr, &tokens, nullptr), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_TRUE(ZolkPlatformDestroyModule(module));
}

// A stand-in validator that records its arguments and answers as a test asks.
struct FakeValidator {
    // Static state shared by both fakes; the ValidatorSwap constructor resets result, text and
    // calls.
    static inline HRESULT result = S_OK;
    static inline const char* text = nullptr;
    static inline int calls = 0;
    static inline Words seen;
    static inline BOOL askedForText = FALSE;

    static HRESULT WINAPI Vertex(const DWORD* function, const DWORD* declaration, const D3DCAPS8* caps,
                                 BOOL returnErrors, char** errors)
    {
        // The vertex validator is never passed a declaration.
        EXPECT_EQ(declaration, nullptr);
        return Answer(function, caps, returnErrors, errors);
    }
    static HRESULT WINAPI Pixel(const DWORD* function, const D3DCAPS8* caps, BOOL returnErrors, char** errors)
    {
        return Answer(function, caps, returnErrors, errors);
    }
    static HRESULT Answer(const DWORD* function, const void* caps, BOOL returnErrors, char** errors)
    {
        ++calls;
        // Both validators are passed null caps.
        EXPECT_EQ(caps, nullptr);
        askedForText = returnErrors;
        seen.clear();
        // Copies words up to and including the end word, so seen can be compared with a whole
        // token stream.
        for (const DWORD* p = function; seen.empty() || seen.back() != 0x0000FFFF; ++p)
            seen.push_back(*p);
        // An errors pointer comes exactly when text is asked for.
        EXPECT_EQ(errors != nullptr, returnErrors != FALSE);
        if (errors && text) {
            const std::size_t length = std::strlen(text) + 1;
            *errors = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length));
            std::memcpy(*errors, text, length);
        }
        return result;
    }
};

// Puts the fakes into a runtime module for one test and the original exports back afterwards.
class ValidatorSwap {
public:
    explicit ValidatorSwap(const char* module) : m_module(module)
    {
        // The module's own exports are kept (null if it does not load) so the destructor can put
        // them back.
        const HMODULE handle = LoadLibraryA(module);
        m_vertex = handle ? GetProcAddress(handle, "ValidateVertexShader") : nullptr;
        m_pixel = handle ? GetProcAddress(handle, "ValidatePixelShader") : nullptr;
        Register(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeValidator::Vertex)),
                 reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeValidator::Pixel)));
        FakeValidator::calls = 0;
        FakeValidator::result = S_OK;
        FakeValidator::text = nullptr;
    }
    ~ValidatorSwap() { Register(m_vertex, m_pixel); }

private:
    void Register(FARPROC vertex, FARPROC pixel)
    {
        ZolkPlatformRegisterExport(m_module, "ValidateVertexShader", vertex);
        ZolkPlatformRegisterExport(m_module, "ValidatePixelShader", pixel);
    }

    const char* m_module;
    FARPROC m_vertex;
    FARPROC m_pixel;
};

TEST(ShaderDriver, ValidatorSeesTheTokenBufferAndItsTextIsPassedOn)
{
    const ValidatorSwap swap("d3d8.dll");
    FakeValidator::text = "warning: looks odd";
    const Assembly warned = Assemble("vs.1.1 mov oPos, v0");
    EXPECT_EQ(warned.hr, S_OK);
    EXPECT_EQ(FakeValidator::calls, 1);
    // The validator is passed the same words that the token buffer returns.
    EXPECT_EQ(FakeValidator::seen, warned.tokens);
    EXPECT_TRUE(FakeValidator::askedForText);
    // The validator's text reaches the error buffer with a newline added.
    EXPECT_EQ(warned.errors, "warning: looks odd\n");

    FakeValidator::result = E_FAIL;
    FakeValidator::text = "(Validation Error) refused";
    const Assembly refused = Assemble("ps.1.1 mov r0, v0");
    EXPECT_EQ(refused.hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(FakeValidator::calls, 2);
    // A validation failure leaves the token buffer with the caller.
    EXPECT_TRUE(refused.hasTokens);
    EXPECT_EQ(FakeValidator::seen, refused.tokens);
    EXPECT_EQ(refused.errors, "(Validation Error) refused\n");

    // Without an error buffer the validator is not asked for text; without a token buffer it still runs.
    FakeValidator::result = S_OK;
    // Without any output the validator still runs but is not asked for text.
    EXPECT_EQ(ZolkAssembleShader("vs.1.1 nop", 10, 0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(FakeValidator::calls, 3);
    EXPECT_FALSE(FakeValidator::askedForText);

    // Neither a run with validation turned off nor one that fails to assemble calls the validator,
    // so the count stays at 3.
    EXPECT_EQ(Assemble("vs.1.1 nop", ZOLKASM_NOVALIDATION).hr, S_OK);
    EXPECT_EQ(Assemble("vs.1.1 mov q0, v0").hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(FakeValidator::calls, 3);
}

TEST(ShaderDriver, DebugRuntimeValidatesWhenTheRegistryAsks)
{
    // With this value set, the fakes registered in d3d8d.dll are the ones called, shown by their
    // E_FAIL turning into ZOLKERR_INVALIDDATA.
    const DWORD on = 1;
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "LoadDebugRuntime",
                                           REG_DWORD, &on, sizeof on),
              ERROR_SUCCESS);
    {
        const ValidatorSwap swap("d3d8d.dll");
        FakeValidator::result = E_FAIL;
        EXPECT_EQ(Assemble("vs.1.1 mov oPos, v0").hr, ZOLKERR_INVALIDDATA);
        EXPECT_EQ(FakeValidator::calls, 1);
    }
    // The swap's block has ended, so the debug module's exports are back before the value is
    // removed for later tests.
    ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "LoadDebugRuntime");
}

// Each assembly keeps its state in the call: threads assembling at once get what one thread gets.
TEST(ShaderDriver, ConcurrentAssembliesAreIndependent)
{
    // Sources cover relative addressing, a ps.1.4 phase, assembly errors and a #line directive.
    const std::vector<std::string> sources = {
        "vs.1.1\ndef c4, 0.5, 1, 2, 3\nm4x4 oPos, v0, c0\nmov oD0, c[a0.x + 4]\n",
        "ps.1.4\ndef c0, 0.25, 0.5, 0.75, 1\ntexld r0, t0\nphase\nmad r0, r0, c0, v0\n",
        "ps.1.1\ntex t0\nmov r0, q7\nmov r1.yx, t0\n",
        "vs.1.1\n#line 40 \"x.vsh\"\nmov oPos, v0\nmov r0 r1\n",
    };
    std::vector<Assembly> expected;
    for (const std::string& source : sources)
        expected.push_back(Assemble(source, ZOLKASM_DEBUGINFO));
    // One counter per thread, so no two threads write the same element.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // (t + i) % 4 gives threads different sources at the same moment.
                const std::size_t k = std::size_t(t + i) % sources.size();
                const Assembly got = Assemble(sources[k], ZOLKASM_DEBUGINFO);
                if (got.hr != expected[k].hr || got.tokens != expected[k].tokens ||
                    got.constants != expected[k].constants || got.errors != expected[k].errors)
                    ++mismatches[std::size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
    EXPECT_EQ(expected[2].hr, ZOLKERR_INVALIDDATA);
    EXPECT_EQ(expected[3].errors, "x.vsh(41) : (Assembly Error) syntax error\n");
}

}  // namespace
}  // namespace zolk::test
