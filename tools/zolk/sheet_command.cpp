// zolk sheet: every level, face and slice of an image file side by side in one PNG, labelled, over
// a checkerboard that shows through where the texels are transparent.
#include <algorithm>
#include <cstdio>
#include <map>

#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "image_planes.h"
#include "label_font.h"
#include "png_writer.h"
#include "software_device.h"

namespace zolk::tool {

namespace {

constexpr char kHelp[] = R"(Usage: zolk sheet [OPTION]... FILE
Write a PNG contact sheet of FILE: its mip levels from left to right, one row per cube face
(+X -X +Y -Y +Z -Z) or volume slice, each labelled with its level and size, transparent texels
over a checkerboard. FILE '-' reads standard input.

  -o, --output FILE   the PNG to write (default: FILE's name with .sheet.png, here);
                      '-' for standard output
  -h, --help          show this help and exit

Exit status: 0 when the sheet was written, 1 when it could not be, 2 on a usage error.
)";

constexpr OptionSpec kOptions[] = {{"output", 'o', true}, {"help", 'h', false}};

constexpr unsigned kMargin = 6;
// Room under each tile for the two label lines: a 2-pixel gap above each line, and 2 pixels to
// spare.
constexpr unsigned kLabelHeight = 2 * (kGlyphHeight + 2) + 2;
constexpr unsigned kChecker = 8;
// Beyond this many texels a sheet is no longer something to look at.
constexpr std::uint64_t kMostTexels = std::uint64_t(1) << 28;
constexpr std::uint8_t kBackground[4] = {0x30, 0x30, 0x30, 0xFF};
constexpr std::uint8_t kLabelColor[4] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr const char* kFaceNames[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// A cube face is named by its face and a volume slice by its z index; a plane with neither set is
// a plain texture level.
std::string TopLabel(const Plane& plane)
{
    char label[32];
    if (plane.face >= 0)
        std::snprintf(label, sizeof label, "%s L%u", kFaceNames[plane.face], plane.level);
    else if (plane.slice >= 0)
        std::snprintf(label, sizeof label, "z%d L%u", plane.slice, plane.level);
    else
        std::snprintf(label, sizeof label, "L%u", plane.level);
    return label;
}

std::string SizeLabel(const Plane& plane) { return std::to_string(plane.width) + "x" + std::to_string(plane.height); }

// A tile is as wide as its plane or its longer label, so the labels of small levels such as 1x1 do
// not run into the next tile.
unsigned TileWidth(const Plane& plane)
{
    return std::max({plane.width, TextWidth(TopLabel(plane)), TextWidth(SizeLabel(plane))});
}

// Composites the plane over a checkerboard into the sheet at (left, top).
void Place(std::vector<std::uint8_t>& sheet, unsigned sheetWidth, const Plane& plane, unsigned left, unsigned top)
{
    for (unsigned y = 0; y < plane.height; ++y) {
        const std::uint8_t* in = plane.rgba.data() + std::size_t(y) * plane.width * 4;
        std::uint8_t* out = sheet.data() + (std::size_t(top + y) * sheetWidth + left) * 4;
        for (unsigned x = 0; x < plane.width; ++x, in += 4, out += 4) {
            // Alternates 8-texel squares of two greys, counted from each plane's own corner.
            const unsigned checker = ((x / kChecker) + (y / kChecker)) % 2 ? 0x99 : 0xCC;
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t((in[c] * alpha + checker * (255 - alpha) + 127) / 255);
            // The sheet itself is opaque; transparency shows only through the checker.
            out[3] = 0xFF;
        }
    }
}

// Keeps only the base name, so the sheet lands in the current directory: "textures/rock.dds" gives
// "rock.sheet.png". A leading dot, as in ".hidden", is not taken as an extension.
std::string DefaultOutput(const std::string& input)
{
    if (input == "-")
        return "stdin.sheet.png";
    const std::size_t slash = input.rfind('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".sheet.png";
}

}  // namespace

int RunSheet(Arguments arguments)
{
    CommandLine line;
    std::string error;
    if (!line.Parse(arguments, kOptions, error))
        return UsageError("sheet", error);
    if (line.Has("help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (line.Operands().size() != 1)
        return UsageError("sheet", line.Operands().empty() ? "no file given" : "one file at a time");
    const std::string& input = line.Operands()[0];
    const std::string output = line.Value("output").value_or(DefaultOutput(input));

    SoftwareDevice device;
    if (const HRESULT hr = device.Create(); FAILED(hr)) {
        ReportFailure(input, "cannot create a software device: " + ResultText(hr));
        return kExitSomeFailed;
    }
    std::vector<Plane> planes;
    ZolkImageInfo info{};
    std::string reason;
    if (!ReadPlanes(device.Get(), input, false, planes, info, reason)) {
        ReportFailure(input, reason);
        return kExitSomeFailed;
    }

    // Rows by face or slice; within a row the levels in order.
    std::map<int, std::vector<const Plane*>> rows;
    for (const Plane& plane : planes)
        rows[std::max(plane.face, plane.slice)].push_back(&plane);
    // This first pass only measures, in 64 bits, so the size check below runs before anything is
    // allocated.
    std::uint64_t width = 0;
    std::uint64_t height = kMargin;
    for (const auto& [key, row] : rows) {
        std::uint64_t rowWidth = kMargin;
        unsigned rowHeight = 0;
        for (const Plane* plane : row) {
            rowWidth += TileWidth(*plane) + kMargin;
            rowHeight = std::max(rowHeight, plane->height + kLabelHeight);
        }
        width = std::max(width, rowWidth);
        height += rowHeight + kMargin;
    }
    // 2^28 texels is 1 GiB of RGBA. Since the height is at least kMargin, the cap also keeps both
    // sides small enough for the unsigned casts below.
    if (width * height > kMostTexels) {
        ReportFailure(input,
                      "the sheet would be " + std::to_string(width) + "x" + std::to_string(height) +
                          " texels, too large to write");
        return kExitSomeFailed;
    }
    const unsigned sheetWidth = unsigned(width);
    const unsigned sheetHeight = unsigned(height);
    std::vector<std::uint8_t> sheet(std::size_t(width * height) * 4);
    // Every texel starts as the opaque background, so margins and the gaps between tiles stay dark
    // grey.
    for (std::size_t i = 0; i < sheet.size(); i += 4)
        std::copy(kBackground, kBackground + 4, sheet.begin() + std::ptrdiff_t(i));

    unsigned top = kMargin;
    // The second pass repeats the measuring walk, so each tile lands where its size was counted.
    for (const auto& [key, row] : rows) {
        unsigned left = kMargin;
        unsigned rowHeight = 0;
        for (const Plane* plane : row) {
            Place(sheet, sheetWidth, *plane, left, top);
            // The labels start 2 pixels under the plane, and the second line comes one glyph
            // height plus 2 pixels lower.
            const unsigned labelTop = top + plane->height + 2;
            DrawText(sheet, sheetWidth, sheetHeight, left, labelTop, TopLabel(*plane), kLabelColor);
            DrawText(sheet, sheetWidth, sheetHeight, left, labelTop + kGlyphHeight + 2, SizeLabel(*plane), kLabelColor);
            left += TileWidth(*plane) + kMargin;
            rowHeight = std::max(rowHeight, plane->height + kLabelHeight);
        }
        top += rowHeight + kMargin;
    }
    if (!WritePng(output, sheetWidth, sheetHeight, sheet, reason)) {
        ReportFailure(output, reason);
        return kExitSomeFailed;
    }
    return kExitSuccess;
}

}  // namespace zolk::tool
