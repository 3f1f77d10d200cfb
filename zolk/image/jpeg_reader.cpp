#include "zolk/image/jpeg_reader.h"

#include "zolk/core/result.h"
#include "zolk/math/mmx.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace zolk {

namespace {

// libjpeg's standard error manager followed by the point its fatal errors jump back to.
struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jumpBack;
};

[[noreturn]] void JumpBack(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jumpBack, 1);
}

// libjpeg's default writes its messages to the standard error; the library writes no log. Until the
// header has been read nothing is formatted at all, since most blocks tried are not JPEG files.
void DropMessage(j_common_ptr) { }

void FormatAndDropMessage(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
}

// libjpeg's source manager followed by the caller's block, which it reads in place.
struct JpegSource {
    jpeg_source_mgr manager;
    const JOCTET* data;
    std::size_t size;
    boolean blockHandedOver;
};

// Handed over once the block is used up. libjpeg then ends the image as it does at the end of a
// file (it warns and fills what is missing), and nothing past the block is ever read.
constexpr JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

// Eight bits a byte, each coding at most one block of a component sampled at a quarter of the
// largest factor both ways (32 x 32 pixels). Arithmetic-coded scans could spend less than a bit on a
// block, but a picture that flat and that large is not a texture anyone stores that way.
constexpr std::uint64_t kMaxPixelsPerByte = 8 * 32 * 32;

void InitSource(j_decompress_ptr) { }

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    if (!source->blockHandedOver && source->size > 0) {
        source->blockHandedOver = TRUE;
        source->manager.next_input_byte = source->data;
        source->manager.bytes_in_buffer = source->size;
    } else {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEndOfImage;
        source->manager.bytes_in_buffer = sizeof(kEndOfImage);
    }
    return TRUE;
}

// A skip past the end stops at the end; the next fill then ends the image.
void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* manager = cinfo->src;
    if (manager->bytes_in_buffer == 0)
        (*manager->fill_input_buffer)(cinfo);
    const std::size_t skipped =
        std::size_t(count) < manager->bytes_in_buffer ? std::size_t(count) : manager->bytes_in_buffer;
    manager->next_input_byte += skipped;
    manager->bytes_in_buffer -= skipped;
}

void TermSource(j_decompress_ptr) { }

// The decompressor with its error manager, destroyed on every path. Both are plain C records, and
// the decompressor starts zeroed, so destroying one that was never created does nothing.
class JpegDecompressor {
public:
    JpegDecompressor() = default;
    ~JpegDecompressor() { jpeg_destroy_decompress(&m_cinfo); }
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct& Info() { return m_cinfo; }
    JpegErrorManager& Errors() { return m_errors; }

private:
    jpeg_decompress_struct m_cinfo = {};
    JpegErrorManager m_errors = {};
};

// libjpeg-turbo converts colour straight into B, G, R, X words, the memory layout of the 32-bit
// values (R << 16) | (G << 8) | B; the fourth byte, which it sets to 255, is cleared. Whole words
// at a time, which the compiler turns into vector masks: the rows are still in the cache.
void ClearFourthBytes(BYTE* texels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t texel;
        std::memcpy(&texel, texels + i * 4, sizeof texel);
        texel &= 0x00FFFFFFu;
        std::memcpy(texels + i * 4, &texel, sizeof texel);
    }
}

struct OutputLayout {
    J_COLOR_SPACE colorSpace;  // what libjpeg writes
    D3DFORMAT format;
    int components;
};

// Colour files come out as R, G, B by default; they are asked for B, G, R, X instead. Every other
// output (four-component files, for instance) is refused.
// clang-format off
constexpr OutputLayout kOutputLayouts[] = {
    // colour space     format             components
    { JCS_GRAYSCALE,    D3DFMT_L8,         1 },
    { JCS_EXT_BGRX,     D3DFMT_X8R8G8B8,   4 },
};
// clang-format on

const OutputLayout* FindOutputLayout(const jpeg_decompress_struct& cinfo)
{
    for (const OutputLayout& layout : kOutputLayouts) {
        if (layout.colorSpace == cinfo.out_color_space && layout.components == cinfo.output_components)
            return &layout;
    }
    return nullptr;
}

// Rows handed to libjpeg at once: as many as it produces in one call at most.
constexpr int kRowsPerCall = 4;

// The only frame that libjpeg jumps back to. It holds nothing with a destructor; whatever it
// allocates is owned by the buffer or by the decompressor, which its caller keeps.
HRESULT Decompress(JpegDecompressor& decompressor, ImageBuffer& buffer, const BYTE* data, UINT size)
{
    jpeg_decompress_struct& cinfo = decompressor.Info();
    JpegErrorManager& errors = decompressor.Errors();
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.output_message = DropMessage;
    if (setjmp(errors.jumpBack))
        return E_FAIL;

    jpeg_create_decompress(&cinfo);
    auto* source = static_cast<JpegSource*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->data = data;
    source->size = size;
    source->blockHandedOver = FALSE;
    cinfo.src = &source->manager;

    jpeg_read_header(&cinfo, TRUE);
    // Data that end early are completed by libjpeg, so a small file could claim a picture of any size.
    // A file with too few bytes after its first scan header to code every block once cannot hold
    // its picture, and is refused before libjpeg or the reader allocates anything for it.
    const std::uint64_t pixels = std::uint64_t(cinfo.image_width) * cinfo.image_height;
    if (pixels / kMaxPixelsPerByte > cinfo.src->bytes_in_buffer)
        return E_FAIL;
    // Without MMX the accurate integer transform is too slow; the fast one is good enough for textures.
    if (!IsMmxAvailable())
        cinfo.dct_method = JDCT_IFAST;
    if (cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGRX;
    errors.manager.output_message = FormatAndDropMessage;
    jpeg_start_decompress(&cinfo);

    const OutputLayout* layout = FindOutputLayout(cinfo);
    if (!layout)
        return E_FAIL;
    const std::uint64_t rowPitch = std::uint64_t(cinfo.output_width) * UINT(layout->components);
    if (rowPitch > std::numeric_limits<UINT>::max())
        return E_FAIL;
    buffer.format = layout->format;
    buffer.width = cinfo.output_width;
    buffer.height = cinfo.output_height;
    buffer.depth = 1;
    buffer.rowPitch = UINT(rowPitch);
    buffer.slicePitch = 0;
    if (!buffer.loadPixels)
        return S_OK;

    const std::uint64_t imageBytes = rowPitch * cinfo.output_height;
    if (imageBytes != std::size_t(imageBytes))
        return E_OUTOFMEMORY;
    ZOLK_TRY(buffer.AllocatePixels(std::size_t(imageBytes)));
    // Scanlines are decoded straight into the buffer's rows: no copy of the whole picture is made.
    JSAMPROW rows[kRowsPerCall];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count =
            cinfo.output_height - first < JDIMENSION(kRowsPerCall) ? cinfo.output_height - first : kRowsPerCall;
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = buffer.pixels + std::size_t(first + i) * buffer.rowPitch;
        const JDIMENSION produced = jpeg_read_scanlines(&cinfo, rows, count);
        if (produced == 0)
            return E_FAIL;
        // The rows are consecutive in the buffer.
        if (layout->format == D3DFMT_X8R8G8B8)
            ClearFourthBytes(rows[0], std::size_t(cinfo.output_width) * produced);
    }
    jpeg_finish_decompress(&cinfo);
    return S_OK;
}

}  // namespace

HRESULT ReadJpeg(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    JpegDecompressor decompressor;
    return Decompress(decompressor, buffer, data, size);
}

}  // namespace zolk
