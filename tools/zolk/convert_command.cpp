// zolk convert: image files through the texture pipeline into DDS, BMP or DIB files, a batch
// spread over worker threads that each own a software device.
#include <atomic>
#include <cstdio>
#include <set>
#include <sys/stat.h>

#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "convert_job.h"
#include "names.h"
#include "option_values.h"
#include "progress_bar.h"
#include "software_device.h"
#include "worker_pool.h"

namespace zolk::tool {

namespace {

// Printed for -h or --help. The checks in RunConvert and ParseSettings enforce the rules it
// describes.
constexpr char kHelp[] = R"(Usage: zolk convert [OPTION]... INPUT... (-o OUTPUT | -d DIR)
Load each INPUT (BMP, DIB, TGA, PPM, DDS, PNG or JPEG) into a texture of the chosen format, size
and mip levels and write it as a DDS, BMP or DIB file. With --cube or --volume all INPUTs make one
texture. INPUT '-' reads standard input; OUTPUT '-' writes standard output.

Output:
  -o, --output FILE        the one output file (one INPUT, or --cube / --volume)
  -d, --outdir DIR         write INPUT's name with the type's extension into DIR
  -t, --type TYPE          dds, bmp or dib (default: from OUTPUT's extension, else dds)

Texture:
  -f, --format FORMAT      pixel format, e.g. A8R8G8B8, R5G6B5, L8, DXT1 ... DXT5
                           (default: the nearest to the file's own)
  -s, --size WxH           size of the top level (default: the file's); N for a cube's edge
  -m, --mips N|all         mip levels (default: all)
      --filter F[+FLAGS]   how the top level is resampled: none, point, linear,
                           triangle, box (default: triangle+dither); flags: dither,
                           mirror, mirror-u, mirror-v, mirror-w
      --mip-filter F[+FLAGS]  how each lower level is made (default: box)
  -k, --colorkey AARRGGBB  texels of this colour become transparent black

Assembling:
      --cube               six INPUTs (+X -X +Y -Y +Z -Z) or one horizontal cross
                           (four faces wide, three high) make one cube texture
      --volume             the INPUTs, in order, are the slices of one volume texture
  -n, --normal-map AMPLITUDE  treat the INPUT as a height map and write its normal map
      --channel C          where the heights are: red (default), green, blue, alpha,
                           luminance
      --normal-flags F     mirror, mirror-u, mirror-v, invert-sign, occlusion, joined by '+'

Running:
  -j, --jobs N             worker threads, each with a software device (default: every
                           processor)
  -q, --quiet              no progress bar (it is shown only on a terminal anyway)
  -h, --help               show this help and exit

One bad INPUT is reported and the others are still converted.
Exit status: 0 when everything was converted, 1 when some inputs failed, 2 on a usage error.
)";

// Only cube, volume, quiet and help are flags; every other option takes a value.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', true},   {"outdir", 'd', true},     {"type", 't', true},  {"format", 'f', true},
    {"size", 's', true},     {"mips", 'm', true},       {"filter", 0, true},  {"mip-filter", 0, true},
    {"colorkey", 'k', true}, {"cube", 0, false},        {"volume", 0, false}, {"normal-map", 'n', true},
    {"channel", 0, true},    {"normal-flags", 0, true}, {"jobs", 'j', true},  {"quiet", 'q', false},
    {"help", 'h', false},
};

// The option values, or the usage error that one of them makes.
struct Parsed {
    ConvertSettings settings;
    // 0 means --jobs was not given; RunConvert then uses DefaultWorkerCount.
    unsigned jobs = 0;
    // Empty when every option value was accepted.
    std::string error;
};

// Leaves out untouched when the option is absent, so the defaults already in ConvertSettings stay.
// On a rejected value it sets error, names the option, and returns false. The text checked is the
// last one given.
template <class T>
bool Take(const CommandLine& line, const char* name, std::optional<T> (*parse)(std::string_view), T& out,
          std::string& error)
{
    const auto text = line.Value(name);
    if (!text)
        return true;
    const auto value = parse(*text);
    if (!value) {
        error = "invalid value '" + *text + "' for --" + name;
        return false;
    }
    out = *value;
    return true;
}

// These wrappers give each parser the exact signature Take's function-pointer parameter needs.
std::optional<D3DFORMAT> ParseFormat(std::string_view text) { return FormatFromName(text); }
// The bounds 1 and 256 are handed to ParseCount.
std::optional<unsigned> ParseJobs(std::string_view text) { return ParseCount(text, 1, 256); }
std::optional<ZolkImageFileFormat> ParseType(std::string_view text) { return SavedFileTypeFromName(text); }

Parsed ParseSettings(const CommandLine& line)
{
    Parsed p;
    ConvertSettings& s = p.settings;
    std::string& e = p.error;
    Size size{0, 0};
    // The chain stops at the first rejected value, whose message is left in p.error.
    if (!Take(line, "format", ParseFormat, s.format, e) || !Take(line, "size", ParseSize, size, e) ||
        !Take(line, "mips", ParseMipLevels, s.mipLevels, e) || !Take(line, "filter", ParseFilter, s.filter, e) ||
        !Take(line, "mip-filter", ParseFilter, s.mipFilter, e) || !Take(line, "colorkey", ParseColor, s.colorKey, e) ||
        !Take(line, "jobs", ParseJobs, p.jobs, e) || !Take(line, "type", ParseType, s.fileType, e))
        return p;
    // Without --size both stay 0. AssembleCube and AssembleVolume read 0 as "take the file's own
    // size", and LoadWhole passes it straight to the library.
    s.width = size.width;
    s.height = size.height;
    if (line.Has("cube") && line.Has("volume")) {
        e = "--cube and --volume exclude each other";
        return p;
    }
    s.assembly = line.Has("cube") ? Assembly::Cube : line.Has("volume") ? Assembly::Volume : Assembly::None;
    // Without --size both are 0, so the check passes and the face size comes from the files.
    if (s.assembly == Assembly::Cube && size.width != size.height) {
        e = "a cube's faces are square: give --size N";
        return p;
    }
    if (line.Has("normal-map")) {
        if (s.assembly != Assembly::None) {
            e = "--normal-map works on single height maps, not with --cube or --volume";
            return p;
        }
        // Options not given keep NormalMapSettings' defaults; only --normal-map's amplitude has to
        // be valid.
        NormalMapSettings normal;
        if (!Take(line, "normal-map", ParseAmplitude, normal.amplitude, e) ||
            !Take(line, "channel", ParseChannel, normal.channel, e) ||
            !Take(line, "normal-flags", ParseNormalMapFlags, normal.flags, e))
            return p;
        s.normalMap = normal;
    } else if (line.Has("channel") || line.Has("normal-flags")) {
        // Only the error is set here; the return below carries it to the caller.
        e = "--channel and --normal-flags go with --normal-map";
    }
    return p;
}

// "dir/a.b.png" gives "a.b". ".hidden" stays whole because its dot is at 0. A path ending in '/'
// gives an empty name.
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// 0 for standard input or a path that cannot be stat'ed. The size only feeds the progress bar.
std::uint64_t FileBytes(const std::string& path)
{
    struct stat status { };
    return path != "-" && stat(path.c_str(), &status) == 0 ? std::uint64_t(status.st_size) : 0;
}

}  // namespace

int RunConvert(Arguments arguments)
{
    CommandLine line;
    std::string error;
    if (!line.Parse(arguments, kOptions, error))
        return UsageError("convert", error);
    if (line.Has("help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    Parsed parsed = ParseSettings(line);
    if (!parsed.error.empty())
        return UsageError("convert", parsed.error);
    ConvertSettings& settings = parsed.settings;
    const std::vector<std::string>& inputs = line.Operands();
    if (inputs.empty())
        return UsageError("convert", "no input given");
    const auto output = line.Value("output");
    const auto outdir = line.Value("outdir");
    // Exactly one of the two must be given.
    if (output.has_value() == outdir.has_value())
        return UsageError("convert", "give either -o OUTPUT or -d DIR");
    std::size_t standardInputs = 0;
    // The comparison adds 1 for each "-".
    for (const std::string& input : inputs)
        standardInputs += input == "-";
    if (standardInputs > 1)
        return UsageError("convert", "standard input can be read only once");

    const bool assembled = settings.assembly != Assembly::None;
    // A volume takes any number of inputs; the device may still refuse the depth later.
    if (settings.assembly == Assembly::Cube && inputs.size() != 6 && inputs.size() != 1)
        return UsageError("convert", "--cube takes six face files or one horizontal cross");
    // The type comes from OUTPUT's extension only for a named -o file. With -d or "-o -", the
    // default type in ConvertSettings is kept unless --type was given.
    if (!line.Value("type")) {
        if (output && *output != "-") {
            const auto type = SavedFileTypeFromPath(*output);
            if (!type)
                return UsageError("convert", "cannot tell the file type from '" + *output + "': give --type");
            settings.fileType = *type;
        }
    }

    std::vector<ConvertJob> jobs;
    if (output) {
        // An assembled texture gathers all inputs into one job; otherwise -o allows a single
        // input.
        if (!assembled && inputs.size() != 1)
            return UsageError("convert", "-o takes one input; use -d DIR for several");
        jobs.push_back({inputs, *output});
    } else {
        struct stat status { };
        if (stat(outdir->c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return UsageError("convert", "'" + *outdir + "' is not a directory");
        const char* extension = SavedFileExtension(settings.fileType);
        const auto name = [&](const std::string& input) {
            // "-d out -t bmp photos/cat.png" gives "out/cat" plus the BMP extension. Standard
            // input is named "stdin".
            return *outdir + "/" + (input == "-" ? std::string("stdin") : BaseName(input)) + extension;
        };
        // An assembled job is named after its first input.
        if (assembled)
            jobs.push_back({inputs, name(inputs[0])});
        else
            for (const std::string& input : inputs)
                jobs.push_back({{input}, name(input)});
    }

    int status = kExitSuccess;
    // Two inputs that would write the same file: the later ones are refused, not silently lost.
    std::set<std::string> outputs;
    std::vector<ConvertJob> runnable;
    for (ConvertJob& job : jobs) {
        if (!outputs.insert(job.output).second) {
            ReportFailure(job.inputs[0], "its output '" + job.output + "' is already written by an earlier input");
            status = kExitSomeFailed;
            continue;
        }
        runnable.push_back(std::move(job));
    }

    // Never more workers than jobs. When every job was refused, workers is 0, and the max below
    // still makes one device.
    const unsigned workers =
        unsigned(std::min<std::size_t>(parsed.jobs ? parsed.jobs : DefaultWorkerCount(), runnable.size()));
    // Devices are made here, one after another, and each is then used by its one thread only.
    std::vector<SoftwareDevice> devices(std::max(workers, 1u));
    // Any device failure aborts the run before a single job starts.
    for (SoftwareDevice& device : devices) {
        if (const HRESULT hr = device.Create(); FAILED(hr)) {
            ReportFailure("zolk convert", "cannot create a software device: " + ResultText(hr));
            return kExitSomeFailed;
        }
    }

    // Atomic because several workers may set it at once.
    std::atomic<bool> anyFailed{false};
    {
        // The block limits the bar's lifetime to the run of the jobs.
        ProgressBar progress(runnable.size(), !line.Has("quiet") && ProgressBar::StandardErrorIsTerminal());
        // Each call gets a job index and the number of the worker running it. Indexing devices by
        // worker keeps each device on one thread. Progress advances by the inputs' file sizes once
        // a job ends, whether it succeeded or not.
        RunOnWorkers(runnable.size(), workers, [&](std::size_t index, unsigned worker) {
            const ConvertJob& job = runnable[index];
            if (!RunConvertJob(devices[worker].Get(), job, settings))
                anyFailed = true;
            std::uint64_t bytes = 0;
            for (const std::string& input : job.inputs)
                bytes += FileBytes(input);
            progress.Advance(bytes);
        });
    }
    // A failed job or a refused duplicate output gives status 1.
    return anyFailed ? kExitSomeFailed : status;
}

}  // namespace zolk::tool
