/*
 * Writes an 8-bit RGB PNG with libpng, converting 0xAARRGGBB pixels one row at a time into a
 * single reused byte buffer. WritePngFile checks its arguments, allocates the row buffer, opens a
 * temporary file beside the target and creates the libpng structures, all owned by RAII objects in
 * its own frame. It then hands them to EncodeRows, the only function that sets the setjmp point. A
 * libpng error jumps back there through RaiseOnError, and EncodeRows returns false. On any failure
 * the temporary file is removed; on success it is renamed over the path.
 */
#include "platform/window/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace zolk::platform {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngWriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng requires an error handler that does not return; the jump lands on the setjmp in
// EncodeRows, which then returns false.
void RaiseOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped; only errors stop the encoding.
void IgnoreWarning(png_structp, png_const_charp) { }

// libpng reports errors by longjmp, so this frame holds nothing that needs a destructor; the
// owners of the file, the structures and the row live in the caller.
bool EncodeRows(png_structp png, png_infop info, std::FILE* file, const DWORD* pixels, UINT width, UINT height,
                png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Level 3 on libpng's 0 to 9 scale favours speed over file size.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (UINT y = 0; y < height; ++y) {
        const DWORD* source = pixels + size_t(y) * width;
        for (UINT x = 0; x < width; ++x) {
            // The bytes are taken from bits 16-23, 8-15 and 0-7. For example, 0xFF336699 becomes
            // 0x33, 0x66, 0x99, and the top byte is never read.
            row[3 * x + 0] = static_cast<png_byte>(source[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

HRESULT WritePngFile(const char* path, const DWORD* pixels, UINT width, UINT height)
{
    // The width cap keeps the row size within a signed 32-bit value: the largest allowed width,
    // 0x2AAAAAAA, gives 0x7FFFFFFE bytes.
    if (!path || !*path || !pixels || width == 0 || height == 0 || width > 0x7FFFFFFFu / 3)
        return E_INVALIDARG;
    try {
        const std::string temporary = std::string(path) + ".part";
        std::unique_ptr<png_byte[]> row(new (std::nothrow) png_byte[size_t(width) * 3]);
        if (!row)
            return E_OUTOFMEMORY;
        bool written = false;
        {
            std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
            if (!file)
                return E_FAIL;
            PngWriteStruct writer;
            writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, RaiseOnError, IgnoreWarning);
            if (!writer.png)
                return E_OUTOFMEMORY;
            writer.info = png_create_info_struct(writer.png);
            if (!writer.info)
                return E_OUTOFMEMORY;
            written = EncodeRows(writer.png, writer.info, file.get(), pixels, width, height, row.get());
            // Flushing before the file is closed makes a buffered write error count as a failure.
            written = (std::fflush(file.get()) == 0) && written;
        }
        // The inner block has closed the file by now, so the rename moves a complete file.
        if (!written || std::rename(temporary.c_str(), path) != 0) {
            std::remove(temporary.c_str());
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace zolk::platform
