// zolk compare: how far one image is from another, as PSNR and the largest channel difference.
#include <cmath>
#include <cstdio>

#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "image_planes.h"
#include "option_values.h"
#include "software_device.h"

namespace zolk::tool {

namespace {

constexpr char kHelp[] = R"(Usage: zolk compare [OPTION]... A B
Compare the top level (first face or slice) of two image files of the same size: print the peak
signal-to-noise ratio over red, green and blue (alpha too with --alpha) in dB, 'inf' for equal
images, and the largest difference of any channel with where it is. Either file may be '-' for
standard input.

  -a, --alpha          count alpha in the PSNR
      --min-psnr DB    exit with status 1 when the PSNR is below DB
  -h, --help           show this help and exit

Exit status: 0 when compared (and not below --min-psnr), 1 when a file could not be read, the
sizes differ or the PSNR is too low, 2 on a usage error.
)";

// Only --min-psnr takes a value, and it has no short form.
constexpr OptionSpec kOptions[] = {{"alpha", 'a', false}, {"min-psnr", 0, true}, {"help", 'h', false}};
// Indexed by Difference::channel, in the RGBA byte order of a plane.
constexpr const char* kChannelNames[4] = {"red", "green", "blue", "alpha"};

// Measure always sets psnr. The other fields describe the first sample found with the largest
// difference, and they stay 0 for equal images.
struct Difference {
    double psnr;
    unsigned largest = 0;
    int channel = 0;
    unsigned x = 0;
    unsigned y = 0;
};

// Expects both planes to be the same size, which RunCompare checks, with four bytes per texel in
// rgba. Squared differences are summed over the counted channels only, while the largest
// difference is sought over all four.
Difference Measure(const Plane& a, const Plane& b, bool withAlpha)
{
    Difference d{};
    const int counted = withAlpha ? 4 : 3;
    std::uint64_t squares = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            const int delta = int(a.rgba[i + c]) - int(b.rgba[i + c]);
            const unsigned size = unsigned(std::abs(delta));
            // Without --alpha, alpha differences are left out of the PSNR but can still be
            // reported as the largest difference.
            if (c < counted)
                squares += std::uint64_t(delta * delta);
            // Strictly greater, so on a tie the earliest texel and channel are kept.
            if (size > d.largest) {
                d.largest = size;
                d.channel = c;
                // i / 4 is the texel index. With width 10, i = 92 is texel 23, so x = 3 and y = 2.
                d.x = unsigned(i / 4 % a.width);
                d.y = unsigned(i / 4 / a.width);
            }
        }
    }
    // Texels times counted channels. An empty plane gives 0 samples and a mean square of 0, hence
    // an infinite PSNR.
    const double samples = double(a.rgba.size() / 4) * counted;
    const double meanSquare = samples > 0 ? double(squares) / samples : 0;
    // For example, a mean square of 65.025 gives 255²/65.025 = 1000, and 10·log10(1000) = 30 dB.
    d.psnr = meanSquare == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / meanSquare);
    return d;
}

}  // namespace

int RunCompare(Arguments arguments)
{
    CommandLine line;
    std::string error;
    if (!line.Parse(arguments, kOptions, error))
        return UsageError("compare", error);
    if (line.Has("help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    const std::vector<std::string>& files = line.Operands();
    if (files.size() != 2)
        return UsageError("compare", "give two files");
    // The two images must come from different sources, because standard input can feed only one of
    // them.
    if (files[0] == "-" && files[1] == "-")
        return UsageError("compare", "standard input can be read only once");
    std::optional<float> minimum;
    if (const auto text = line.Value("min-psnr")) {
        // The threshold is parsed as a float. Text the parser rejects is a usage error, not a
        // comparison failure.
        minimum = ParseAmplitude(*text);
        if (!minimum)
            return UsageError("compare", "invalid value '" + *text + "' for --min-psnr");
    }

    SoftwareDevice device;
    if (const HRESULT hr = device.Create(); FAILED(hr)) {
        ReportFailure(files[0], "cannot create a software device: " + ResultText(hr));
        return kExitSomeFailed;
    }
    std::vector<Plane> planes[2];
    for (int i = 0; i < 2; ++i) {
        ZolkImageInfo info{};
        std::string reason;
        // Each file gets its own vector of planes, and only the first plane of each is compared.
        // The first file that cannot be read ends the command.
        if (!ReadPlanes(device.Get(), files[i], true, planes[i], info, reason)) {
            ReportFailure(files[i], reason);
            return kExitSomeFailed;
        }
    }
    const Plane& a = planes[0].front();
    const Plane& b = planes[1].front();
    if (a.width != b.width || a.height != b.height) {
        ReportFailure(files[1],
                      "is " + std::to_string(b.width) + "x" + std::to_string(b.height) + ", " + files[0] + " is " +
                          std::to_string(a.width) + "x" + std::to_string(a.height));
        return kExitSomeFailed;
    }
    const Difference d = Measure(a, b, line.Has("alpha"));
    // Equal images are printed without a position, since there is no differing sample to name.
    if (std::isinf(d.psnr))
        std::printf("PSNR inf dB, largest difference 0\n");
    else
        std::printf("PSNR %.2f dB, largest difference %u (%s at %u,%u)\n", d.psnr, d.largest, kChannelNames[d.channel],
                    d.x, d.y);
    // An infinite PSNR is never below the threshold, and the threshold is applied only when
    // --min-psnr was given.
    return minimum && d.psnr < *minimum ? kExitSomeFailed : kExitSuccess;
}

}  // namespace zolk::tool
