#include "zolk/image/png_reader.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/rgb_rows.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zolk {

namespace {

constexpr UINT kSignatureBytes = 8;

// What libpng reads from: the next unread byte of the caller's block and how many are left.
struct PngSource {
    const BYTE* next;
    std::size_t left;
};

void ReadFromBlock(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->left)
        png_error(png, "read error");
    std::memcpy(out, source->next, count);
    source->next += count;
    source->left -= count;
}

// libpng's default handler prints; the library writes no log, so the message is dropped and control
// goes straight back to the frame that saved the jump point.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void IgnoreWarning(png_structp, png_const_charp) { }

struct FormatAfterTransforms {
    D3DFORMAT format;
    int channels;
};

// clang-format off
constexpr FormatAfterTransforms kChannelCounts[] = {
    // format                  channels
    { D3DFMT_L8,               1 },
    { D3DFMT_P8,               1 },
    { ZOLK_FMT_L16,            1 },
    { D3DFMT_A8L8,             2 },
    { ZOLK_FMT_A16L16,         2 },
    { ZOLK_FMT_R16G16B16,      3 },
    { D3DFMT_A8R8G8B8,         4 },
    { D3DFMT_X8R8G8B8,         4 },
    { ZOLK_FMT_A16R16G16B16,   4 },
};

// How a format changes on the way: 16 bits per sample, then a transparency chunk turned into alpha.
struct FormatStep {
    D3DFORMAT from;
    D3DFORMAT to;
};

constexpr FormatStep kSixteenBitFormats[] = {
    { D3DFMT_R8G8B8,           ZOLK_FMT_R16G16B16 },
    { D3DFMT_A8R8G8B8,         ZOLK_FMT_A16R16G16B16 },
    { D3DFMT_L8,               ZOLK_FMT_L16 },
    { D3DFMT_A8L8,             ZOLK_FMT_A16L16 },
};

constexpr FormatStep kAlphaFormats[] = {
    { D3DFMT_R8G8B8,           D3DFMT_A8R8G8B8 },
    { D3DFMT_L8,               D3DFMT_A8L8 },
    { ZOLK_FMT_L16,            ZOLK_FMT_A16L16 },
    { ZOLK_FMT_R16G16B16,      ZOLK_FMT_A16R16G16B16 },
};
// clang-format on

template <std::size_t N>
D3DFORMAT Step(const FormatStep (&steps)[N], D3DFORMAT format)
{
    for (const FormatStep& step : steps) {
        if (step.from == format)
            return step.to;
    }
    return D3DFMT_UNKNOWN;
}

int ExpectedChannels(D3DFORMAT format)
{
    for (const FormatAfterTransforms& row : kChannelCounts) {
        if (row.format == format)
            return row.channels;
    }
    return 0;
}

// Indexed by the PNG colour type; types that do not exist map to D3DFMT_UNKNOWN.
constexpr D3DFORMAT kFormatByColorType[] = {
    D3DFMT_L8, D3DFMT_UNKNOWN, D3DFMT_R8G8B8, D3DFMT_P8, D3DFMT_A8L8, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8,
};

bool IsBlueGreenRed(D3DFORMAT format)
{
    return format == D3DFMT_R8G8B8 || format == ZOLK_FMT_R16G16B16 || format == D3DFMT_A8R8G8B8 ||
        format == ZOLK_FMT_A16R16G16B16;
}

// Deflate turns one byte into at most 1032 (a 258-byte match coded in two bits), so a file whose
// remaining bytes could not expand to every stored pixel cannot hold its image.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// Everything the libpng frames read and write. Trivially destructible, so that a jump back over
// it loses nothing; the structures themselves are owned by PngStructs.
struct PngDecode {
    png_structp png;
    png_infop info;
    PngSource source;
    D3DFORMAT format;
    UINT width;
    UINT height;
    std::size_t rowBytes;  // of the buffer
    std::size_t sampleRowBytes;  // of a row as libpng hands it over
    bool widenRgbRows;  // R, G, B rows that the reader widens into X8R8G8B8 itself
    std::uint64_t storedPixelBytes;  // the pixels as the file stores them, before any transformation
    double fileGamma;  // nonzero when a gamma correction was asked for
    int paletteEntries;
    png_color palette[256];  // as the file has it, before libpng's own gamma correction touches it
};

// Steps 4 to 12 of reading: header, transformations and their result. The only frame that libpng
// jumps back to while reading the header; it holds nothing with a destructor.
HRESULT ReadHeader(PngDecode& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return E_FAIL;
    png_set_read_fn(d.png, &d.source, ReadFromBlock);
    png_read_info(d.png, d.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (colorType < 0 || colorType >= int(std::size(kFormatByColorType)) ||
        kFormatByColorType[colorType] == D3DFMT_UNKNOWN)
        return E_FAIL;
    D3DFORMAT format = kFormatByColorType[colorType];
    d.storedPixelBytes = (std::uint64_t(width) * png_get_channels(d.png, d.info) * UINT(bitDepth) + 7) / 8 * height;

    if (bitDepth == 16) {
        png_set_swap(d.png);
        format = Step(kSixteenBitFormats, format);
        if (format == D3DFMT_UNKNOWN)
            return E_FAIL;
    }
    if (bitDepth < 8) {
        png_set_packing(d.png);
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(d.png);
    }

    int intent = 0;
    double gamma = 0;
    if (png_get_sRGB(d.png, d.info, &intent)) {
        png_set_sRGB(d.png, d.info, intent);
    } else if (png_get_gAMA(d.png, d.info, &gamma)) {
        png_set_gamma(d.png, 2.2, gamma);
        d.fileGamma = gamma;
    }

    if (format != D3DFMT_P8 && png_get_valid(d.png, d.info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(d.png);
        const D3DFORMAT withAlpha = Step(kAlphaFormats, format);
        format = withAlpha != D3DFMT_UNKNOWN ? withAlpha : format;
    }
    // 8-bit colour rows come out as the file stores them and are widened by a vector row as they
    // arrive: libpng's own swap and filler would go over each row twice more, a byte at a time.
    // Interlaced rows are only whole once every pass has been combined, so libpng keeps them.
    if (format == D3DFMT_R8G8B8 && png_get_interlace_type(d.png, d.info) == PNG_INTERLACE_NONE) {
        d.widenRgbRows = true;
        format = D3DFMT_X8R8G8B8;
    }
    if (IsBlueGreenRed(format))
        png_set_bgr(d.png);
    if (format == D3DFMT_R8G8B8) {
        png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
        format = D3DFMT_X8R8G8B8;
    }

    // libpng gamma-corrects the palette it shares with the info structure while it prepares the
    // transformations; the palette is built from the file's colours, corrected once, below.
    png_colorp palette = nullptr;
    int entries = 0;
    if (format == D3DFMT_P8 && png_get_valid(d.png, d.info, PNG_INFO_PLTE) &&
        png_get_PLTE(d.png, d.info, &palette, &entries)) {
        d.paletteEntries = entries < 0 ? 0 : (entries > 256 ? 256 : entries);
        std::memcpy(d.palette, palette, sizeof(png_color) * std::size_t(d.paletteEntries));
    }

    // Interlaced files are read whole: libpng combines the seven passes into the rows it hands back.
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const int channels = d.widenRgbRows ? 3 : ExpectedChannels(format);
    if (format == D3DFMT_UNKNOWN || png_get_channels(d.png, d.info) != channels)
        return E_FAIL;
    d.format = format;
    d.width = width;
    d.height = height;
    d.sampleRowBytes = png_get_rowbytes(d.png, d.info);
    d.rowBytes = d.widenRgbRows ? std::size_t(width) * 4 : d.sampleRowBytes;
    return S_OK;
}

// The only frame that libpng jumps back to while decoding the rows. Rows to be widened pass
// through `samples`, one row long.
HRESULT ReadRows(PngDecode& d, png_bytepp rows, png_bytep samples)
{
    if (setjmp(png_jmpbuf(d.png)))
        return E_FAIL;
    if (!d.widenRgbRows) {
        png_read_image(d.png, rows);
        return S_OK;
    }
    for (UINT y = 0; y < d.height; ++y) {
        png_read_row(d.png, samples, nullptr);
        ExpandRgbRow(samples, rows[y], d.width);
    }
    return S_OK;
}

// Owns libpng's read and info structures for one call.
class PngStructs {
public:
    PngStructs() = default;
    ~PngStructs() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;

    [[nodiscard]] HRESULT Create()
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
        if (!m_png)
            return E_OUTOFMEMORY;
        m_info = png_create_info_struct(m_png);
        return m_info ? S_OK : E_OUTOFMEMORY;
    }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// The palette's colours through the gamma correction asked for, if any; alpha from the transparency
// chunk for the first entries, opaque after them, and opaque white for the entries the file lacks.
HRESULT BuildPalette(ImageBuffer& buffer, const PngDecode& d)
{
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_get_tRNS(d.png, d.info, &alphas, &alphaCount, nullptr);
    if (!alphas)
        alphaCount = 0;
    alphaCount = alphaCount < 0 ? 0 : (alphaCount > d.paletteEntries ? d.paletteEntries : alphaCount);

    BYTE table[256];
    constexpr double kScreenGamma = 2.2;
    const bool correct = d.fileGamma > 1e-6 && kScreenGamma > 1e-6;
    for (int i = 0; i < 256; ++i) {
        table[i] =
            correct ? BYTE(std::floor(255.0 * std::pow(i / 255.0, 1.0 / (d.fileGamma * kScreenGamma)) + 0.5)) : BYTE(i);
    }

    ZOLK_TRY(buffer.AllocatePalette());
    for (int i = 0; i < d.paletteEntries; ++i) {
        const png_color& c = d.palette[i];
        buffer.palette[i] =
            PALETTEENTRY{table[c.red], table[c.green], table[c.blue], i < alphaCount ? alphas[i] : BYTE(255)};
    }
    return S_OK;
}

}  // namespace

HRESULT ReadPng(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    if (size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0)
        return E_FAIL;
    PngStructs structs;
    ZOLK_TRY(structs.Create());
    PngDecode d{};
    d.png = structs.Png();
    d.info = structs.Info();
    d.source = PngSource{data, size};
    ZOLK_TRY(ReadHeader(d));

    if (d.rowBytes > std::numeric_limits<UINT>::max())
        return E_FAIL;
    buffer.format = d.format;
    buffer.width = d.width;
    buffer.height = d.height;
    buffer.depth = 1;
    buffer.rowPitch = UINT(d.rowBytes);
    buffer.slicePitch = 0;
    if (!buffer.loadPixels)
        return S_OK;

    if (d.storedPixelBytes / kDeflateMaxRatio > d.source.left)
        return E_FAIL;
    const std::uint64_t imageBytes = std::uint64_t(d.rowBytes) * d.height;
    if (imageBytes / d.height != d.rowBytes || imageBytes != std::size_t(imageBytes))
        return E_OUTOFMEMORY;
    ZOLK_TRY(buffer.AllocatePixels(std::size_t(imageBytes)));
    const std::unique_ptr<png_bytep[]> rows = NewArray<png_bytep>(d.height);
    if (!rows)
        return E_OUTOFMEMORY;
    for (UINT y = 0; y < d.height; ++y)
        rows[y] = buffer.pixels + std::size_t(y) * d.rowBytes;
    std::unique_ptr<BYTE[]> samples;
    if (d.widenRgbRows) {
        samples = NewArray<BYTE>(d.sampleRowBytes);
        if (!samples)
            return E_OUTOFMEMORY;
    }
    ZOLK_TRY(ReadRows(d, rows.get(), samples.get()));

    if (d.format == D3DFMT_P8)
        ZOLK_TRY(BuildPalette(buffer, d));
    return S_OK;
}

}  // namespace zolk
