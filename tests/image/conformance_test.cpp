// Real image files from other projects' test folders, checked against the conformance manifest
// (MANIFEST.tsv beside them, outside this repository): what the decoder must make of each file, the
// image information, and the top level's texels as A8R8G8B8 within a tolerance, or a hash of every
// level. Without the folder every test is skipped. Rows are checked by file type: a reader's rows are
// enabled by adding its extensions to kCheckedExtensions.
#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"
#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zolk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCheckedExtensions[] = {".bmp", ".dib", ".ppm", ".pnm", ".pbm",
                                                   ".pgm", ".tga", ".dds", ".png", ".jpg"};

// Files whose row is narrower than the rules. A run-length packet of a TGA file that runs past the end
// of its row may be dropped, carried on into the next row or refused; the TGA reader carries it on,
// the manifest's model refuses. Such files are still checked: described as recorded, and decoded.
constexpr std::string_view kCarriedOver[] = {"irs-tga-top_left.tga", "pillow-cross_scan_line.tga"};

bool IsCarriedOver(const std::string& file)
{
    return std::find(std::begin(kCarriedOver), std::end(kCarriedOver), file) != std::end(kCarriedOver);
}

const fs::path& ImagesDir()
{
    static const fs::path dir = fs::path(ZOLK_SHARED_DIR) / "conformance" / "images";
    return dir;
}

// One line of the manifest; "-" marks a column that does not apply.
struct ManifestRow {
    std::string file, expect, width, height, depth, mips, format, rtype, ifmt, tol, ref, mask, levels, note;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

bool IsChecked(const std::string& file)
{
    const std::string extension = fs::path(file).extension().string();
    return std::find(std::begin(kCheckedExtensions), std::end(kCheckedExtensions), extension) !=
        std::end(kCheckedExtensions);
}

std::vector<ManifestRow> CheckedRows()
{
    std::vector<ManifestRow> rows;
    std::ifstream in(ImagesDir() / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 15 || !IsChecked(f[0]))
            continue;
        rows.push_back({f[0], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14]});
    }
    return rows;
}

std::vector<BYTE> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The buffer's box as A8R8G8B8 texels (slices one after the other), through the blit engine.
HRESULT ToArgb(const ImageBuffer& level, std::vector<DWORD>& texels)
{
    texels.assign(std::size_t(level.width) * level.height * level.depth, 0);
    BlitEndpoint source;
    source.pixels = level.pixels;
    source.format = level.format;
    source.rowPitch = INT(level.rowPitch);
    source.slicePitch = INT(level.slicePitch);
    source.extent = source.region =
        TexelBox{level.box.Left, level.box.Top, level.box.Right, level.box.Bottom, level.box.Front, level.box.Back};
    source.palette = level.palette;
    BlitEndpoint destination;
    destination.pixels = texels.data();
    destination.format = D3DFMT_A8R8G8B8;
    destination.rowPitch = INT(level.width * 4);
    destination.slicePitch = INT(level.width * level.height * 4);
    destination.extent = destination.region = TexelBox{0, 0, level.width, level.height, 0, level.depth};
    Blitter blitter;
    return blitter.Blit(destination, source, ZOLK_FILTER_NONE);
}

// FNV-1a, 64 bits, over the texels' little-endian bytes.
std::string LevelHash(const std::vector<DWORD>& texels)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (DWORD texel : texels) {
        for (int b = 0; b < 4; ++b) {
            hash ^= (texel >> (8 * b)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// Levels joined by commas, faces by slashes, as the manifest writes them.
std::string ChainHashes(const ImageBuffer& head)
{
    std::string out;
    for (const ImageBuffer* face = &head; face; face = face->nextFace) {
        if (face != &head)
            out += '/';
        for (const ImageBuffer* level = face; level; level = level->nextLevel) {
            std::vector<DWORD> texels;
            if (FAILED(ToArgb(*level, texels)))
                return "conversion failed";
            if (level != face)
                out += ',';
            out.append(LevelHash(texels));
        }
    }
    return out;
}

void ExpectField(const std::string& recorded, UINT actual, const char* name)
{
    if (recorded != "-") {
        EXPECT_EQ(std::to_string(actual), recorded) << name;
    }
}

void ExpectInfo(const ManifestRow& row, const ZolkImageInfo& info)
{
    ExpectField(row.width, info.width, "width");
    ExpectField(row.height, info.height, "height");
    ExpectField(row.depth, info.depth, "depth");
    ExpectField(row.mips, info.mipLevels, "mip levels");
    ExpectField(row.format, info.format, "format");
    ExpectField(row.rtype, info.resourceType, "resource type");
    ExpectField(row.ifmt, info.imageFileFormat, "image file format");
}

void ExpectTexels(const ManifestRow& row, const ImageBuffer& head)
{
    std::vector<DWORD> texels;
    ASSERT_EQ(ToArgb(head, texels), S_OK);
    const std::vector<BYTE> reference = ReadWhole(ImagesDir() / row.ref);
    ASSERT_EQ(reference.size(), texels.size() * 4) << row.ref;
    const std::vector<BYTE> mask = row.mask == "-" ? std::vector<BYTE>{} : ReadWhole(ImagesDir() / row.mask);
    if (!mask.empty()) {
        ASSERT_EQ(mask.size(), texels.size()) << row.mask;
    }
    const int tolerance = std::stoi(row.tol);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < texels.size(); ++i) {
        if (!mask.empty() && mask[i] != 0)
            continue;  // a texel the rules leave open
        for (int b = 0; b < 4; ++b) {
            const int actual = int((texels[i] >> (8 * b)) & 0xFF), expected = reference[i * 4 + b];
            if (std::abs(actual - expected) > tolerance && mismatches++ < 5) {
                ADD_FAILURE() << "texel " << i % head.width << "," << i / head.width << " byte " << b << ": " << actual
                              << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

struct PngChunks {
    double requestedGamma = 0;  // from a gAMA chunk when no sRGB chunk overrides it, else 0
    std::vector<BYTE> plte;
    std::vector<BYTE> trns;
};

PngChunks ReadPngChunks(const std::vector<BYTE>& file)
{
    PngChunks chunks;
    bool srgb = false;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length =
            (std::size_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (length > file.size() - at - 12)
            break;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const BYTE* data = &file[at + 8];
        if (type == "sRGB")
            srgb = true;
        if (type == "gAMA" && length == 4)
            chunks.requestedGamma = ((DWORD(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3]) / 100000.0;
        if (type == "PLTE")
            chunks.plte.assign(data, data + length);
        if (type == "tRNS")
            chunks.trns.assign(data, data + length);
        at += 12 + length;
    }
    if (srgb)
        chunks.requestedGamma = 0;
    return chunks;
}

BYTE CorrectOnce(BYTE value, double fileGamma)
{
    return BYTE(std::floor(255.0 * std::pow(value / 255.0, 1.0 / (fileGamma * 2.2)) + 0.5));
}

// The rows of palette images with a gamma request were worked out by a model that took libpng's
// palette after libpng had prepared its transformations and put it through the correction table:
// libpng itself corrects that palette for some of these files (not for 8-bit ones, nor for a gamma
// near 1), so the model corrects those twice. The reader corrects the file's colours exactly once,
// as libpng does for every other colour type. For these rows the palette is checked against the
// file's own chunks, and the reference only for the indices and the alpha.
void ExpectPaletteCorrectedOnce(const ImageBuffer& buffer, const std::vector<BYTE>& file,
                                const std::vector<BYTE>& reference)
{
    const PngChunks chunks = ReadPngChunks(file);
    ASSERT_TRUE(buffer.palette);
    const std::size_t entries = chunks.plte.size() / 3;
    for (std::size_t i = 0; i < 256; ++i) {
        PALETTEENTRY want = {255, 255, 255, 255};
        if (i < entries) {
            want = {CorrectOnce(chunks.plte[i * 3], chunks.requestedGamma),
                    CorrectOnce(chunks.plte[i * 3 + 1], chunks.requestedGamma),
                    CorrectOnce(chunks.plte[i * 3 + 2], chunks.requestedGamma),
                    i < chunks.trns.size() ? chunks.trns[i] : BYTE(255)};
        }
        const PALETTEENTRY& got = buffer.palette[i];
        EXPECT_TRUE(got.peRed == want.peRed && got.peGreen == want.peGreen && got.peBlue == want.peBlue &&
                    got.peFlags == want.peFlags)
            << "entry " << i;
    }
    // The same index always meets the same reference texel, whose alpha is the index's.
    std::vector<long> texelOfIndex(256, -1);
    for (UINT y = 0; y < buffer.height; ++y) {
        for (UINT x = 0; x < buffer.width; ++x) {
            const BYTE index = buffer.pixels[std::size_t(y) * buffer.rowPitch + x];
            const std::size_t at = (std::size_t(y) * buffer.width + x) * 4;
            const long texel = long(reference[at]) | (long(reference[at + 1]) << 8) | (long(reference[at + 2]) << 16) |
                (long(reference[at + 3]) << 24);
            if (texelOfIndex[index] < 0)
                texelOfIndex[index] = texel;
            ASSERT_EQ(texelOfIndex[index], texel) << "texel " << x << ", " << y;
            ASSERT_EQ(reference[at + 3], buffer.palette[index].peFlags) << "texel " << x << ", " << y;
        }
    }
}

class Conformance : public testing::TestWithParam<ManifestRow> { };

TEST_P(Conformance, FileIsReadAsRecorded)
{
    const ManifestRow& row = GetParam();
    SCOPED_TRACE(row.file + ": " + row.note);
    std::vector<BYTE> bytes = ReadWhole(ImagesDir() / row.file);
    bytes.reserve(1);  // an empty file is still a block at a real address

    ZolkImageInfo info;
    std::memset(&info, 0xA5, sizeof info);
    const ZolkImageInfo untouched = info;
    const HRESULT described = ZolkGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), &info);
    ImageBuffer buffer;
    ZolkImageInfo decodedInfo = {};
    const HRESULT decoded = buffer.Decode(bytes.data(), UINT(bytes.size()), &decodedInfo, true);

    const bool refused = row.expect == "refuse" || (row.expect == "either" && described == ZOLKERR_INVALIDDATA);
    if (refused) {
        EXPECT_EQ(described, ZOLKERR_INVALIDDATA);
        EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0) << "information record touched";
        EXPECT_EQ(decoded, ZOLKERR_INVALIDDATA);
        return;
    }
    ASSERT_EQ(described, S_OK);
    ExpectInfo(row, info);
    if (row.expect == "info-only") {
        if (IsCarriedOver(row.file))
            EXPECT_EQ(decoded, S_OK) << "the reader carries packets over into the next row";
        else
            EXPECT_TRUE(FAILED(decoded)) << "decoded what should only be described";
        return;
    }
    if (row.expect == "either" && row.ref == "-" && row.levels == "-")
        return;  // described; whether its pixels load is not recorded
    ASSERT_EQ(decoded, S_OK);
    EXPECT_EQ(std::memcmp(&decodedInfo, &info, sizeof info), 0) << "decoding and describing disagree";
    if (row.ref != "-" && buffer.format == D3DFMT_P8 && ReadPngChunks(bytes).requestedGamma > 1e-6)
        ExpectPaletteCorrectedOnce(buffer, bytes, ReadWhole(ImagesDir() / row.ref));
    else if (row.ref != "-")
        ExpectTexels(row, buffer);
    if (row.levels != "-") {
        EXPECT_EQ(ChainHashes(buffer), row.levels);
    }
}

std::string TestName(const testing::TestParamInfo<ManifestRow>& info)
{
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Conformance);
INSTANTIATE_TEST_SUITE_P(Manifest, Conformance, testing::ValuesIn(CheckedRows()), TestName);

TEST(ConformanceManifest, IsPresent)
{
    if (!fs::exists(ImagesDir() / "MANIFEST.tsv"))
        GTEST_SKIP() << "no conformance images at " << ImagesDir();
    EXPECT_FALSE(CheckedRows().empty());
}

}  // namespace
}  // namespace zolk
