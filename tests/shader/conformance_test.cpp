// Real shaders from public game code, with the token streams other tools made from them (kept
// outside the repository, in ../shared/conformance/shaders; skipped when that folder is absent).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shader/shader_test_util.h"
#include "zolk/shader/shader_driver.h"

namespace zolk::test {
namespace {

namespace fs = std::filesystem;

// ZOLK_SHARED_DIR is set by the build; the manifest and every case file are looked up under this
// folder.
const fs::path kCorpus = fs::path(ZOLK_SHARED_DIR) / "conformance" / "shaders";

// name comes from the manifest's first column and mode from its seventh.
struct Case {
    std::string name;
    std::string mode;
};

std::vector<Case> ReadManifest()
{
    std::vector<Case> cases;
    std::ifstream manifest(kCorpus / "MANIFEST.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        // Blank lines and lines starting with '#' are manifest comments.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');)
            columns.push_back(column);
        // Lines with fewer than seven tab-separated columns are dropped without notice.
        if (columns.size() >= 7)
            cases.push_back({columns[0], columns[6]});
    }
    return cases;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string, which ReadText's callers treat as no text.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint32_t> ReadTokens(const fs::path& path)
{
    std::vector<std::uint32_t> words;
    std::ifstream in(path);
    for (std::string word; in >> word;)
        words.push_back(std::uint32_t(std::stoul(word, nullptr, 16)));
    return words;
}

// The stream without its comments, or (keepDebug) without the banner only. Instruction tokens
// carry no length, so the walk knows that parameters have bit 31 set and def has four raw words.
std::vector<std::uint32_t> Filter(const std::vector<std::uint32_t>& words, bool keepDebug, bool looseLines)
{
    std::vector<std::uint32_t> kept;
    std::size_t i = 0;
    // The first word, the version token, is always kept as it stands.
    if (!words.empty())
        kept.push_back(words[i++]);
    bool first = true;
    while (i < words.size()) {
        const std::uint32_t token = words[i];
        // A comment token: low 16 bits 0xFFFE, payload word count in bits 16 to 30.
        if ((token & 0xFFFF) == 0xFFFE) {
            const std::size_t count = (token >> 16) & 0x7FFF;
            // Only the very first token after the version can be the banner, and only with exactly
            // this header.
            const bool banner = first && token == 0x0009FFFE;
            if (keepDebug && !banner) {
                // A two-word comment whose first payload word is this marker is a line record;
                // with looseLines its second payload word (j == 2) is kept as 0, so line numbers
                // need not match.
                const bool line = count == 2 && i + 1 < words.size() && words[i + 1] == 0x454E494C;
                for (std::size_t j = 0; j <= count && i + j < words.size(); ++j)
                    kept.push_back(line && looseLines && j == 2 ? 0 : words[i + j]);
            }
            // The header and its count payload words are skipped whether or not they were kept.
            i += count + 1;
        } else if ((token & 0xFFFF) == 81) {
            // def is copied as six words (opcode, register, four raw values), clamped at the end
            // of the stream.
            kept.insert(kept.end(), words.begin() + long(i), words.begin() + long(std::min(i + 6, words.size())));
            i += 6;
        } else {
            // Any other instruction: its token, then every following word with bit 31 set.
            kept.push_back(words[i++]);
            while (i < words.size() && (words[i] & 0x80000000u))
                kept.push_back(words[i++]);
        }
        first = false;
    }
    return kept;
}

Assembly AssembleCase(const std::string& source, bool debug, bool validate)
{
    // Validation is on by default, so the flag is added only to turn it off.
    const DWORD flags = (debug ? ZOLKASM_DEBUGINFO : 0) | (validate ? 0 : ZOLKASM_NOVALIDATION);
    // A source that names its own file (through #line) was assembled from a file: no text comment.
    if (source.rfind("#line", 0) == 0) {
        Assembly result;
        IZolkBuffer* tokens = nullptr;
        IZolkBuffer* errors = nullptr;
        // The token and error buffers are copied into the result and released here, so no buffer
        // outlives the call.
        result.hr = AssembleShader(source.data(), source.size(), "case.asm", 1, flags, {nullptr, &tokens, &errors});
        if (tokens) {
            result.tokens = Words(tokens);
            tokens->Release();
        }
        if (errors) {
            // The error buffer is read as a NUL-terminated string.
            result.errors = static_cast<const char*>(errors->GetData());
            errors->Release();
        }
        return result;
    }
    return Assemble(source, flags);
}

TEST(ShaderConformance, EveryCaseAssemblesAsRecorded)
{
    if (!fs::exists(kCorpus / "MANIFEST.tsv"))
        GTEST_SKIP() << "no conformance corpus at " << kCorpus;
    const std::vector<Case> cases = ReadManifest();
    // The corpus is fixed at 55 cases, split below into 46 comparisons and 9 refusals.
    ASSERT_EQ(cases.size(), 55u);
    int compared = 0;
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = ReadText(kCorpus / (c.name + ".asm"));
        if (c.mode == "refuse") {
            std::string expected = ReadText(kCorpus / (c.name + ".refuse"));
            // Only the first line of a recorded refusal is compared.
            expected = expected.substr(0, expected.find('\n'));
            // A refusal must come out the same with and without validation.
            for (bool validate : {true, false}) {
                const Assembly result = AssembleCase(source, false, validate);
                EXPECT_EQ(result.hr, ZOLKERR_INVALIDDATA);
                EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')), expected);
            }
            ++refused;
            continue;
        }
        const bool debug = c.mode == "compare-with-debug";
        // A case without a .meta file reads as empty text, so its line numbers must match.
        const bool loose = ReadText(kCorpus / (c.name + ".meta")).find("loose-lines") != std::string::npos;
        const std::vector<std::uint32_t> expected = Filter(ReadTokens(kCorpus / (c.name + ".tok")), debug, loose);
        for (bool validate : {true, false}) {
            const Assembly result = AssembleCase(source, debug, validate);
            ASSERT_EQ(result.hr, S_OK) << result.errors;
            // Both streams go through the same filter, so comments the filter drops cannot cause a
            // mismatch.
            EXPECT_EQ(Filter(result.tokens, debug, loose), expected) << (validate ? "validated" : "not validated");
        }
        ++compared;
    }
    EXPECT_EQ(compared, 46);
    EXPECT_EQ(refused, 9);
}

}  // namespace
}  // namespace zolk::test
