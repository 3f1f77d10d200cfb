// zolk info: what the library reads from each image file's header, without decoding its pixels.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "file_bytes.h"
#include "names.h"

namespace zolk::tool {

namespace {

constexpr char kHelp[] = R"(Usage: zolk info [OPTION]... FILE...
Print what each image file holds, read from its header without decoding pixels: size, depth,
mip levels, pixel format, resource type (texture, cube or volume texture) and file type.
FILE '-' reads standard input.

  -j, --json   one JSON array of objects instead of the aligned table
  -h, --help   show this help and exit

Exit status: 0 when every file was read, 1 when some could not be, 2 on a usage error.
)";

// Both options are flags, looked up by long name through `line.Has` in RunInfo.
constexpr OptionSpec kOptions[] = {{"json", 'j', false}, {"help", 'h', false}};

// `file` keeps the operand as typed, "-" included, so the output names each input the way it was
// given.
struct Row {
    std::string file;
    ZolkImageInfo info;
};

// Returns the library's HRESULT for a file path, or E_FAIL when standard input cannot be read, is
// empty or exceeds 4 GiB; `reason` is set on every failure. Standard input is read to its end, so
// a second "-" operand finds it empty and fails.
HRESULT ReadInfo(const std::string& path, ZolkImageInfo& info, std::string& reason)
{
    if (path != "-") {
        const HRESULT hr = ZolkGetImageInfoFromFileA(path.c_str(), &info);
        if (FAILED(hr))
            reason = ReadFailureReason(path, hr);
        return hr;
    }
    std::vector<unsigned char> bytes;
    if (!ReadStream(stdin, bytes, reason))
        return E_FAIL;
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) {
        reason = bytes.empty() ? "empty input" : "input too large";
        return E_FAIL;
    }
    const HRESULT hr = ZolkGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), &info);
    if (FAILED(hr))
        reason = ReadFailureReason(path, hr);
    return hr;
}

// The cell order must match the header row in PrintTable and its kNumeric flags.
std::vector<std::string> Cells(const Row& row)
{
    const ZolkImageInfo& info = row.info;
    return {row.file,
            std::to_string(info.width),
            std::to_string(info.height),
            std::to_string(info.depth),
            std::to_string(info.mipLevels),
            FormatName(info.format),
            ResourceTypeName(info.resourceType),
            FileTypeName(info.imageFileFormat)};
}

void PrintTable(const std::vector<Row>& rows)
{
    std::vector<std::vector<std::string>> lines = {
        {"FILE", "WIDTH", "HEIGHT", "DEPTH", "LEVELS", "FORMAT", "RESOURCE", "TYPE"}};
    for (const Row& row : rows)
        lines.push_back(Cells(row));
    // Each column is as wide as its widest cell, header included, so `pad` below never goes
    // negative.
    std::vector<std::size_t> widths(lines[0].size(), 0);
    for (const auto& line : lines)
        for (std::size_t column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths[column], line[column].size());
    // Numbers align right, words left; the last column carries no padding.
    constexpr bool kNumeric[] = {false, true, true, true, true, false, false, false};
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t column = 0; column < line.size(); ++column) {
            const std::string& cell = line[column];
            const std::string pad(widths[column] - cell.size(), ' ');
            const bool last = column + 1 == line.size();
            if (column > 0)
                text += "  ";
            // In a column 6 wide, "64" becomes "    64" and "DDS" becomes "DDS   "; the last
            // column is left unpadded so lines carry no trailing spaces.
            text += kNumeric[column] ? pad + cell : (last ? cell : cell + pad);
        }
        std::printf("%s\n", text.c_str());
    }
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

void PrintJson(const std::vector<Row>& rows)
{
    std::printf("[");
    // Every object after the first is preceded by a comma, and each starts on its own indented
    // line.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ZolkImageInfo& info = rows[i].info;
        std::printf("%s\n  {\"file\": %s, \"width\": %u, \"height\": %u, \"depth\": %u, \"mipLevels\": %u, "
                    "\"format\": %s, \"resourceType\": %s, \"fileType\": %s}",
                    i == 0 ? "" : ",", JsonString(rows[i].file).c_str(), info.width, info.height, info.depth,
                    info.mipLevels, JsonString(FormatName(info.format)).c_str(),
                    JsonString(ResourceTypeName(info.resourceType)).c_str(),
                    JsonString(FileTypeName(info.imageFileFormat)).c_str());
    }
    // No rows print "[]"; otherwise the closing bracket goes on its own line after the last
    // object.
    std::printf("%s]\n", rows.empty() ? "" : "\n");
}

}  // namespace

int RunInfo(Arguments arguments)
{
    CommandLine line;
    std::string error;
    if (!line.Parse(arguments, kOptions, error))
        return UsageError("info", error);
    if (line.Has("help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (line.Operands().empty())
        return UsageError("info", "no file given");

    std::vector<Row> rows;
    int status = kExitSuccess;
    // A failing file is reported and skipped, and the rest are still read and printed; one failure
    // sets the exit status to kExitSomeFailed.
    for (const std::string& path : line.Operands()) {
        Row row{path, {}};
        std::string reason;
        if (FAILED(ReadInfo(path, row.info, reason))) {
            ReportFailure(path, reason);
            status = kExitSomeFailed;
            continue;
        }
        rows.push_back(std::move(row));
    }
    // JSON output is printed even when every file failed, giving "[]"; the table is skipped then,
    // so no lone header appears.
    if (line.Has("json"))
        PrintJson(rows);
    else if (!rows.empty())
        PrintTable(rows);
    return status;
}

}  // namespace zolk::tool
