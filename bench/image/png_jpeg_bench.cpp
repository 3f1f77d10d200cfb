// A 2048 x 1536 photograph as JPEG and as PNG, read into an A8R8G8B8 texture (managed pool, one
// level, no filtering) through ZolkCreateTextureFromFileInMemoryEx, against plain libjpeg-turbo and
// plain libpng decoding the same bytes into a buffer in the same run. "vs_plain" is the library's
// processor time over the plain decoder's (the goal is at most 1.05). The readers alone, into an
// image buffer, are measured the same way.
//
// The photograph is Debian's mate-backgrounds "nature/LadyBird.jpg" (2560 x 1600), cut to
// 2048 x 1536 and encoded again in memory at start: as a JPEG by libjpeg (quality 90, 4:2:0), and as
// an 8-bit RGB PNG by libpng (default compression), so both files hold the same picture.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <time.h>

#include "platform/d3d8/d3d8.h"
#include "zolk/blit/filter.h"
#include "zolk/core/com_ptr.h"
#include "zolk/image/image_buffer.h"
#include "zolk/texture/texture_from_file.h"

namespace {

constexpr unsigned kWidth = 2048;
constexpr unsigned kHeight = 1536;
constexpr char kPhotograph[] = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void Fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jumpBack, 1); }

// Plain libjpeg-turbo as an application calls it: default settings, R, G, B rows into one buffer.
// Only trivially destructible locals: libjpeg jumps back here on an error.
bool PlainJpegDecode(const unsigned char* data, std::size_t size, unsigned char* out, unsigned* width, unsigned* height)
{
    jpeg_decompress_struct cinfo = {};
    Errors errors = {};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    const std::size_t stride = std::size_t(cinfo.output_width) * cinfo.output_components;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

std::vector<unsigned char> ReadWholeFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path, "rb")) {
        unsigned char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

// The photograph's top-left 2048 x 1536 pixels as R, G, B rows.
std::vector<unsigned char> Picture()
{
    const std::vector<unsigned char> file = ReadWholeFile(kPhotograph);
    std::vector<unsigned char> whole(std::size_t(2560) * 1600 * 3);
    unsigned width = 0, height = 0;
    if (file.empty() || !PlainJpegDecode(file.data(), file.size(), whole.data(), &width, &height) || width < kWidth ||
        height < kHeight) {
        std::fprintf(stderr, "cannot read %s\n", kPhotograph);
        std::exit(1);
    }
    std::vector<unsigned char> picture(std::size_t(kWidth) * kHeight * 3);
    for (unsigned y = 0; y < kHeight; ++y)
        std::memcpy(&picture[std::size_t(y) * kWidth * 3], &whole[std::size_t(y) * width * 3], kWidth * 3);
    return picture;
}

std::vector<unsigned char> EncodeJpeg(const std::vector<unsigned char>& picture)
{
    jpeg_compress_struct cinfo = {};
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&picture[std::size_t(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> file(out, out + size);
    std::free(out);
    return file;
}

void AppendBytes(png_structp png, png_bytep data, std::size_t size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) { }

std::vector<unsigned char> EncodePng(const std::vector<unsigned char>& picture)
{
    std::vector<unsigned char> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, AppendBytes, NoFlush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < kHeight; ++y)
        png_write_row(png, &picture[std::size_t(y) * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct Files {
    std::vector<unsigned char> jpeg;
    std::vector<unsigned char> png;
};

const Files& TheFiles()
{
    static const Files files = [] {
        const std::vector<unsigned char> picture = Picture();
        return Files{EncodeJpeg(picture), EncodePng(picture)};
    }();
    return files;
}

// Processor time of this thread: the machine may be shared, and the ratios should not move with its load.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void PlainJpeg()
{
    const std::vector<unsigned char>& file = TheFiles().jpeg;
    auto* out = static_cast<unsigned char*>(std::malloc(std::size_t(kWidth) * kHeight * 3));
    unsigned width = 0, height = 0;
    if (!PlainJpegDecode(file.data(), file.size(), out, &width, &height) || width != kWidth)
        std::abort();
    benchmark::DoNotOptimize(out);
    std::free(out);
}

struct PngReadState {
    const unsigned char* next;
    std::size_t left;
};

void ReadBytes(png_structp png, png_bytep out, std::size_t count)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (count > state->left)
        png_error(png, "read error");
    std::memcpy(out, state->next, count);
    state->next += count;
    state->left -= count;
}

// Plain libpng as an application calls it: no transformations, R, G, B rows into one buffer.
// Only trivially destructible locals: libpng jumps back here on an error.
bool PlainPngDecode(const unsigned char* data, std::size_t size, unsigned char* out, png_bytep* rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngReadState state{data, size};
    png_set_read_fn(png, &state, ReadBytes);
    png_read_info(png, info);
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    for (unsigned y = 0; y < kHeight; ++y)
        rows[y] = out + stride * y;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void PlainPng()
{
    const std::vector<unsigned char>& file = TheFiles().png;
    auto* out = static_cast<unsigned char*>(std::malloc(std::size_t(kWidth) * kHeight * 3));
    auto* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * kHeight));
    if (!PlainPngDecode(file.data(), file.size(), out, rows))
        std::abort();
    benchmark::DoNotOptimize(out);
    std::free(rows);
    std::free(out);
}

double MeanSeconds(void (*body)(), int repeats)
{
    body();
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        body();
    return (ThreadSeconds() - start) / repeats;
}

double g_plainJpegSeconds = 0;
double g_plainPngSeconds = 0;

// Page faults of this thread: memory met for the first time costs a fault per page, which the
// processor time includes, so the counter shows whether two benchmarks wrote equally fresh memory.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

template <class Body>
double Measure(benchmark::State& state, Body body)
{
    TheFiles();
    const long faults = ThreadPageFaults();
    const double start = ThreadSeconds();
    for (auto _ : state)
        body();
    const double perIteration = (ThreadSeconds() - start) / double(state.iterations());
    state.counters["faults"] = double(ThreadPageFaults() - faults) / double(state.iterations());
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    return perIteration;
}

void BM_PlainLibjpeg(benchmark::State& state)
{
    g_plainJpegSeconds = Measure(state, PlainJpeg);
    state.counters["vs_plain"] = 1;
}

void BM_PlainLibpng(benchmark::State& state)
{
    g_plainPngSeconds = Measure(state, PlainPng);
    state.counters["vs_plain"] = 1;
}

zolk::ComPtr<IDirect3DDevice8> HeadlessDevice(zolk::ComPtr<IDirect3D8>& direct3d)
{
    direct3d = zolk::ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    zolk::ComPtr<IDirect3DDevice8> device;
    if (!direct3d ||
        FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, device.ReleaseAndGetAddressOf())))
        return {};
    return device;
}

void ZolkTexture(benchmark::State& state, const std::vector<unsigned char>& file, double plainSeconds)
{
    setenv("ZOLK_PLATFORM_DISPLAY", "headless", 0);
    zolk::ComPtr<IDirect3D8> direct3d;
    zolk::ComPtr<IDirect3DDevice8> device = HeadlessDevice(direct3d);
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    const double seconds = Measure(state, [&] {
        zolk::ComPtr<IDirect3DTexture8> texture;
        if (FAILED(ZolkCreateTextureFromFileInMemoryEx(
                device.Get(), file.data(), UINT(file.size()), kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0, nullptr, nullptr, texture.ReleaseAndGetAddressOf())))
            std::abort();
        benchmark::DoNotOptimize(texture.Get());
    });
    state.counters["vs_plain"] = seconds / plainSeconds;
}

// The reader alone, through the decoder that tries every reader: what the texture road adds on top
// (the texture and the conversion into it) shows as the difference from the texture benchmark.
void ZolkDecode(benchmark::State& state, const std::vector<unsigned char>& file, double plainSeconds)
{
    const double seconds = Measure(state, [&] {
        zolk::ImageBuffer buffer;
        if (buffer.Decode(file.data(), UINT(file.size()), nullptr, true) != S_OK)
            std::abort();
        benchmark::DoNotOptimize(buffer.pixels);
    });
    state.counters["vs_plain"] = seconds / plainSeconds;
}

void BM_ZolkJpegDecode(benchmark::State& state)
{
    ZolkDecode(state, TheFiles().jpeg, g_plainJpegSeconds > 0 ? g_plainJpegSeconds : MeanSeconds(PlainJpeg, 5));
}

void BM_ZolkPngDecode(benchmark::State& state)
{
    ZolkDecode(state, TheFiles().png, g_plainPngSeconds > 0 ? g_plainPngSeconds : MeanSeconds(PlainPng, 3));
}

void BM_ZolkJpegTexture(benchmark::State& state)
{
    ZolkTexture(state, TheFiles().jpeg, g_plainJpegSeconds > 0 ? g_plainJpegSeconds : MeanSeconds(PlainJpeg, 5));
}

void BM_ZolkPngTexture(benchmark::State& state)
{
    ZolkTexture(state, TheFiles().png, g_plainPngSeconds > 0 ? g_plainPngSeconds : MeanSeconds(PlainPng, 3));
}

BENCHMARK(BM_PlainLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkJpegTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkPngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZolkPngTexture)->Unit(benchmark::kMillisecond);

}  // namespace
