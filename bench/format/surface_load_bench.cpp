// A 2048 x 1536 photograph converted between A8R8G8B8 or X8R8G8B8 and each 16-bit and smaller
// format, and among the 16-bit formats, both ways, through ZolkLoadSurfaceFromMemory with
// ZOLK_FILTER_NONE, plain and dithered, against a memcpy of the 32-bit image into memory already
// written once, timed beside each load ("vs_memcpy", processor time; the goal is at most 2). The
// ratios are printed as one table when the run ends.
//
// The photograph is Debian's mate-backgrounds "nature/LadyBird.jpg" (2560 x 1600), cut to
// 2048 x 1536; its alpha is a gradient, so that the alpha formats see every level.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <time.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/surface_loading.h"

namespace {

constexpr unsigned kWidth = 2048;
constexpr unsigned kHeight = 1536;
// 2048 × 1536 × 4 is 12,582,912 bytes, the size of the A8R8G8B8 image and of the copy that serves
// as the baseline.
constexpr std::size_t kImageBytes = std::size_t(kWidth) * kHeight * 4;
constexpr char kPhotograph[] = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// The byte count per texel sets the tight pitch of every buffer built from the format.
struct Format {
    D3DFORMAT format;
    const char* name;
    UINT bytes;
};

const Format kWide[] = {{D3DFMT_A8R8G8B8, "A8R8G8B8", 4}, {D3DFMT_X8R8G8B8, "X8R8G8B8", 4}};
// Formats of one and two bytes are mixed here; only the two-byte ones are paired with each other
// at registration.
const Format kSmall[] = {
    {D3DFMT_R5G6B5, "R5G6B5", 2},
    {D3DFMT_X1R5G5B5, "X1R5G5B5", 2},
    {D3DFMT_A1R5G5B5, "A1R5G5B5", 2},
    {D3DFMT_A4R4G4B4, "A4R4G4B4", 2},
    {D3DFMT_X4R4G4B4, "X4R4G4B4", 2},
    {D3DFMT_A8R3G3B2, "A8R3G3B2", 2},
    {D3DFMT_R3G3B2, "R3G3B2", 1},
    {D3DFMT_A8, "A8", 1},
    {D3DFMT_L8, "L8", 1},
    {D3DFMT_A8L8, "A8L8", 2},
    {D3DFMT_A4L4, "A4L4", 1},
};

// The manager must stay the first member: libjpeg passes back a pointer to it, which Fail
// reinterprets as the whole Errors.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

// Replacing error_exit with a long jump returns control to DecodeJpeg, so a bad file yields false
// instead of libjpeg's default exit.
[[noreturn]] void Fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jumpBack, 1); }

// Only trivially destructible locals: libjpeg jumps back here on an error.
bool DecodeJpeg(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgb, unsigned* width,
                unsigned* height)
{
    jpeg_decompress_struct cinfo = {};
    Errors errors = {};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    // setjmp returns zero when it is first called and nonzero after Fail jumps back, and the
    // decoder is then destroyed before returning false.
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // The output space is set after the header is read and before decompression starts, so each
    // row has three components and the stride of width × 3 holds.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    rgb.resize(std::size_t(*width) * *height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each call reads one scanline into its place in the buffer, found by the current
        // output_scanline.
        JSAMPROW row = rgb.data() + std::size_t(*width) * 3 * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

std::vector<unsigned char> ReadWholeFile(const char* path)
{
    std::vector<unsigned char> bytes;
    // An unreadable file gives an empty vector, which the caller treats as failure.
    if (FILE* file = std::fopen(path, "rb")) {
        unsigned char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

// The photograph's top-left 2048 x 1536 pixels as A8R8G8B8, alpha rising along each row.
const std::vector<unsigned char>& Photograph()
{
    // The static is built on the first call only, so the decode and crop happen once per process.
    static const std::vector<unsigned char> argb = [] {
        const std::vector<unsigned char> file = ReadWholeFile(kPhotograph);
        std::vector<unsigned char> rgb;
        unsigned width = 0, height = 0;
        // The program exits if the file is missing, cannot be decoded, or is smaller than 2048 ×
        // 1536 in either direction.
        if (file.empty() || !DecodeJpeg(file.data(), file.size(), rgb, &width, &height) || width < kWidth ||
            height < kHeight) {
            std::fprintf(stderr, "cannot read %s\n", kPhotograph);
            std::exit(1);
        }
        std::vector<unsigned char> out(kImageBytes);
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x) {
                // The source stride uses the decoded width (for example 2560) while the output
                // uses kWidth, which crops each row to its first 2048 pixels.
                const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
                unsigned char* q = &out[(std::size_t(y) * kWidth + x) * 4];
                // Bytes are stored blue, green, red, alpha, which is how an A8R8G8B8 texel lies in
                // little-endian memory.
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                // The divisor is 2048 + 1536 − 2 = 3582, so (0, 0) gets 0, (2047, 1535) gets 255,
                // and x + y = 1791 gets 127.
                q[3] = static_cast<unsigned char>((x + y) * 255 / (kWidth + kHeight - 2));
            }
        return out;
    }();
    return argb;
}

// Processor time of this thread: the machine may be shared, and the ratios should not move with its load.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<unsigned char>& CopyTarget()
{
    // Filling the target at creation means the first timed copy writes memory that has already
    // been touched.
    static std::vector<unsigned char> target(kImageBytes, 1);
    return target;
}

void CopyImage()
{
    std::memcpy(CopyTarget().data(), Photograph().data(), kImageBytes);
    benchmark::ClobberMemory();
}

// Every ratio of the run, printed as a table when it ends.
struct RatioTable {
    // The outer map sorts conversions by name, so the table's rows come out in alphabetical order.
    std::map<std::string, std::map<std::string, double>> rows;  // conversion -> plain / dithered

    // The global is destroyed at exit, after the benchmarks have run; if nothing was recorded,
    // nothing is printed.
    ~RatioTable()
    {
        if (rows.empty())
            return;
        std::printf("\nZolkLoadSurfaceFromMemory, filter none, 2048 x 1536, time / memcpy of the 32-bit image\n");
        std::printf("%-24s %8s %9s\n", "conversion", "plain", "dithered");
        for (const auto& [conversion, ratios] : rows) {
            std::printf("%-24s", conversion.c_str());
            for (const char* kind : {"plain", "dithered"}) {
                const auto found = ratios.find(kind);
                // A conversion measured in only one mode, for example one that was skipped, shows
                // "-" in the other column.
                if (found != ratios.end())
                    std::printf(" %8.2f", found->second);
                else
                    std::printf(" %8s", "-");
            }
            std::printf("\n");
        }
    }
};
RatioTable g_table;

zolk::ComPtr<IDirect3DDevice8> HeadlessDevice(zolk::ComPtr<IDirect3D8>& direct3d)
{
    // With an overwrite flag of 0, a value already set in the environment is kept.
    setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
    direct3d = zolk::ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    zolk::ComPtr<IDirect3DDevice8> device;
    // On any failure an empty pointer is returned, and callers skip or abort when they see it.
    if (!direct3d ||
        FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, device.ReleaseAndGetAddressOf())))
        return {};
    return device;
}

struct Device {
    zolk::ComPtr<IDirect3D8> direct3d;
    // direct3d is declared first, so it is constructed before HeadlessDevice assigns it, and it
    // lives as long as the device does.
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
};

Device& TheDevice()
{
    // All benchmarks share this one device, created on first use.
    static Device device;
    return device;
}

const RECT kWhole = {0, 0, LONG(kWidth), LONG(kHeight)};

// The photograph as texels of `format`, converted once through the library without dithering.
const std::vector<unsigned char>& PhotographAs(const Format& format)
{
    // operator[] inserts an empty vector on the first request for a format; emptiness then marks a
    // format not yet converted.
    static std::map<D3DFORMAT, std::vector<unsigned char>> cache;
    std::vector<unsigned char>& bytes = cache[format.format];
    if (!bytes.empty())
        return bytes;
    zolk::ComPtr<IDirect3DSurface8> surface;
    D3DLOCKED_RECT locked{};
    // Any failure aborts, because every load from this format depends on these bytes.
    if (!TheDevice().device ||
        FAILED(
            TheDevice().device->CreateImageSurface(kWidth, kHeight, format.format, surface.ReleaseAndGetAddressOf())) ||
        FAILED(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, Photograph().data(), D3DFMT_A8R8G8B8,
                                         kWidth * 4, nullptr, &kWhole, ZOLK_FILTER_NONE, 0)) ||
        FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        std::abort();
    // Rows are packed tightly at kWidth × bytes, the pitch Convert later passes, while each copy
    // reads at the surface's own Pitch.
    bytes.resize(std::size_t(kWidth) * kHeight * format.bytes);
    for (unsigned y = 0; y < kHeight; ++y)
        std::memcpy(&bytes[std::size_t(y) * kWidth * format.bytes],
                    static_cast<const unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    std::size_t(kWidth) * format.bytes);
    surface->UnlockRect();
    return bytes;
}

void Convert(benchmark::State& state, Format from, Format to, DWORD filter)
{
    zolk::ComPtr<IDirect3DSurface8> surface;
    if (!TheDevice().device ||
        FAILED(TheDevice().device->CreateImageSurface(kWidth, kHeight, to.format, surface.ReleaseAndGetAddressOf()))) {
        state.SkipWithError("no device or surface");
        return;
    }
    // A8R8G8B8 loads straight from the photograph; every other source, X8R8G8B8 included, is first
    // converted once without dithering.
    const std::vector<unsigned char>& source = from.format == D3DFMT_A8R8G8B8 ? Photograph() : PhotographAs(from);
    const auto load = [&] {
        if (FAILED(ZolkLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, source.data(), from.format,
                                             kWidth * from.bytes, nullptr, &kWhole, filter, 0)))
            std::abort();
        benchmark::ClobberMemory();
    };
    // The untimed first load lets the surface's memory and any lazy setup be paid before
    // measurement.
    load();
    // The copy runs beside every load, so that both see the same machine: on a shared one the
    // time a copy takes drifts during a run.
    double loadSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        load();
        const double loaded = ThreadSeconds();
        CopyImage();
        loadSeconds += loaded - start;
        copySeconds += ThreadSeconds() - loaded;
    }
    // The ratio is formed from summed times rather than an average of per-iteration ratios, for
    // example 30 ms of loads over 15 ms of copies gives 2.
    const double ratio = loadSeconds / copySeconds;
    state.counters["vs_memcpy"] = ratio;
    // The key reads, for example, "R5G6B5 -> A8R8G8B8", and the column is chosen by the dither bit
    // in the filter.
    g_table.rows[std::string(from.name) + " -> " + to.name][filter & ZOLK_FILTER_DITHER ? "dithered" : "plain"] = ratio;
}

void Register(const Format& from, const Format& to)
{
    // Every pair is registered twice: once plain and once with the dither bit set.
    for (const DWORD filter : {DWORD(ZOLK_FILTER_NONE), DWORD(ZOLK_FILTER_NONE | ZOLK_FILTER_DITHER)}) {
        const std::string name = std::string("Load/") + from.name + "_to_" + to.name +
            (filter & ZOLK_FILTER_DITHER ? "/dithered" : "/plain");
        benchmark::RegisterBenchmark(name.c_str(), Convert, from, to, filter)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
}

// Registration runs during static initialisation, before the benchmarks start: 2 wide × 11 small
// formats in both directions give 44 pairs, and the 7 two-byte formats give 42 more, for 172
// benchmarks in all.
const bool g_registered = [] {
    for (const Format& wide : kWide)
        for (const Format& small : kSmall) {
            Register(wide, small);
            Register(small, wide);
        }
    for (const Format& from : kSmall)
        for (const Format& to : kSmall)
            if (from.bytes == 2 && to.bytes == 2 && from.format != to.format)
                Register(from, to);
    return true;
}();

}  // namespace
