// ImageBuffer::SaveToFile: the writable file types, the formats each stores, and the conversion of
// a chain to the chosen format before anything is written.
#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/dds_format.h"
#include "zolk/image/dds_writer.h"
#include "zolk/image/dib_writer.h"
#include "zolk/image/image_buffer.h"
#include "zolk/image/saved_file.h"

#include <climits>

namespace zolk {

namespace {

using ImageWriter = HRESULT (*)(const ImageBuffer& head, HANDLE file);

// The two file types share WriteDib and differ only in the flag passed to it.
HRESULT WriteBmpFile(const ImageBuffer& head, HANDLE file) { return WriteDib(head, file, true); }
HRESULT WriteDibFile(const ImageBuffer& head, HANDLE file) { return WriteDib(head, file, false); }

// Candidate lists end with 0.
constexpr D3DFORMAT kBitmapFormats[] = {D3DFMT_P8, D3DFMT_L8, D3DFMT_R3G3B2, D3DFMT_R8G8B8, D3DFMT_UNKNOWN};

// The array starts zeroed, so the slots after the table's rows stay 0 and end the candidate list.
// The DDS table must therefore have fewer than 34 rows.
struct DdsCandidates {
    D3DFORMAT formats[34];
};

// The DDS format table's formats in its row order; the first row of a format is the one written.
const DdsCandidates& DdsFormats()
{
    // The list is built once, on first use, from every row of DdsFormatTable in order.
    static const DdsCandidates candidates = [] {
        DdsCandidates list{};
        UINT n = 0;
        for (const DdsFormatRow& row : DdsFormatTable())
            list.formats[n++] = row.format;
        return list;
    }();
    return candidates;
}

struct FileType {
    ZolkImageFileFormat fileFormat;
    ImageWriter write;  // null: a file type that is read but never written
    // Null for file types that are never written; CheckFileType refuses those before this field is
    // read.
    const D3DFORMAT* candidates;
};

const FileType* FindFileType(ZolkImageFileFormat fileFormat)
{
    // Initialising this table calls DdsFormats, so the DDS list is built on the first lookup of
    // any type.
    static const FileType kFileTypes[] = {
        {ZOLK_IMAGE_FILE_BMP, WriteBmpFile, kBitmapFormats},
        {ZOLK_IMAGE_FILE_JPG, nullptr, nullptr},
        {ZOLK_IMAGE_FILE_TGA, nullptr, nullptr},
        {ZOLK_IMAGE_FILE_PNG, nullptr, nullptr},
        {ZOLK_IMAGE_FILE_DDS, WriteDds, DdsFormats().formats},
        {ZOLK_IMAGE_FILE_PPM, nullptr, nullptr},
        {ZOLK_IMAGE_FILE_DIB, WriteDibFile, kBitmapFormats},
    };
    for (const FileType& type : kFileTypes) {
        if (type.fileFormat == fileFormat)
            return &type;
    }
    return nullptr;
}

HRESULT CheckFileType(ZolkImageFileFormat fileFormat, const FileType*& type)
{
    type = FindFileType(fileFormat);
    if (!type)
        return D3DERR_INVALIDCALL;
    // An unknown file type gives D3DERR_INVALIDCALL. A known type without a writer gives
    // ZOLKERR_INVALIDDATA. `type` is set in both cases.
    return type->write ? S_OK : ZOLKERR_INVALIDDATA;
}

bool IsEmpty(const ImageBuffer& buffer) { return buffer.width == 0 || buffer.height == 0 || buffer.depth == 0; }

// Replaces the buffer's pixels by a copy in `target`, tightly laid out. Sizes that do not fit the
// pitches' 32 bits are refused before anything is allocated.
HRESULT ConvertBuffer(ImageBuffer& buffer, D3DFORMAT target)
{
    const DdsLevelSize size = DdsLevelSizeOf(DdsUnitOf(target), buffer.width, buffer.height);
    // Blitter pitches are INT, so each size must fit INT_MAX. The product slice × depth must also
    // fit size_t. The division is safe because Save has already refused any level with a zero
    // depth.
    if (size.rowPitch > INT_MAX || size.slice > INT_MAX || size.slice > SIZE_MAX / buffer.depth)
        return E_OUTOFMEMORY;
    BYTE* converted = static_cast<BYTE*>(AllocateBytes(std::size_t(size.slice) * buffer.depth));
    if (!converted)
        return E_OUTOFMEMORY;

    // The source may be a sub-box of its pixels. The destination always starts at the origin with
    // tight pitches.
    const D3DBOX& b = buffer.box;
    BlitEndpoint source;
    source.pixels = buffer.pixels;
    source.format = buffer.format;
    source.rowPitch = INT(buffer.rowPitch);
    source.slicePitch = INT(buffer.slicePitch);
    source.extent = TexelBox{b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back};
    source.region = source.extent;
    source.palette = buffer.palette;
    BlitEndpoint destination;
    destination.pixels = converted;
    destination.format = target;
    destination.rowPitch = INT(size.rowPitch);
    destination.slicePitch = INT(size.slice);
    destination.extent = TexelBox{0, 0, buffer.width, buffer.height, 0, buffer.depth};
    destination.region = destination.extent;
    destination.palette = buffer.palette;
    Blitter blitter;
    if (const HRESULT hr = blitter.Blit(destination, source, ZOLK_FILTER_NONE | ZOLK_FILTER_DITHER); FAILED(hr)) {
        // On failure the buffer keeps its old pixels and format unchanged.
        FreeBytes(converted);
        return hr;
    }
    // The old pixels are freed only when the buffer owns them; otherwise they are simply dropped.
    if (buffer.ownsPixels)
        FreeBytes(buffer.pixels);
    buffer.pixels = converted;
    buffer.ownsPixels = true;
    buffer.format = target;
    // The box now covers the whole converted image from the origin.
    buffer.box = D3DBOX{0, 0, buffer.width, buffer.height, 0, buffer.depth};
    buffer.rowPitch = UINT(size.rowPitch);
    buffer.slicePitch = UINT(size.slice);
    return S_OK;
}

template <class Char>
HRESULT Save(ImageBuffer& head, const Char* name, ZolkImageFileFormat fileFormat)
{
    const FileType* type = nullptr;
    // The file type is checked before the name, so an unwritable type is reported even when the
    // name is null.
    ZOLK_TRY(CheckFileType(fileFormat, type));
    if (!name)
        return D3DERR_INVALIDCALL;
    // Every face and each of its levels is checked before anything is converted, so a refused
    // chain is left untouched.
    for (const ImageBuffer* face = &head; face; face = face->nextFace)
        for (const ImageBuffer* level = face; level; level = level->nextLevel)
            if (IsEmpty(*level) || !level->pixels)
                return D3DERR_INVALIDCALL;

    // One target format serves the whole chain. It is chosen from the head's format and whether
    // the head has a palette.
    const D3DFORMAT target =
        ChooseNearestFormat(type->candidates, head.palette != nullptr, LookupFormatInfo(head.format));
    if (target == D3DFMT_UNKNOWN)
        return ZOLKERR_INVALIDDATA;
    // Levels are converted in place. If a later conversion fails, the earlier levels stay
    // converted.
    for (ImageBuffer* face = &head; face; face = face->nextFace)
        for (ImageBuffer* level = face; level; level = level->nextLevel)
            if (level->format != target)
                ZOLK_TRY(ConvertBuffer(*level, target));

    SavedFile file;
    ZOLK_TRY(file.Create(name));
    // Commit runs only after the writer succeeds; any earlier return skips it.
    ZOLK_TRY(type->write(head, file.Handle()));
    return file.Commit();
}

}  // namespace

// The chain itself is modified: levels converted for the save keep the new format afterwards.
HRESULT ImageBuffer::SaveToFile(LPCSTR name, ZolkImageFileFormat fileFormat) { return Save(*this, name, fileFormat); }

HRESULT ImageBuffer::SaveToFile(LPCWSTR name, ZolkImageFileFormat fileFormat) { return Save(*this, name, fileFormat); }

}  // namespace zolk
