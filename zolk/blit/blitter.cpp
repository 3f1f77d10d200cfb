#include "zolk/blit/blitter.h"

#include <array>

#include "zolk/blit/filter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// A raw copy when nothing needs converting, a row conversion when only the format changes, then
// the path of the filter; the triangle filter takes whatever is left.
constexpr std::array<TransferPath, 10> kTransferPaths = {
    RawCopy,     ConvertRows,    FilterNone,     FilterPoint,      BoxFilter2D,
    BoxFilter3D, LinearFilter2D, LinearFilter3D, TriangleFilter2D, TriangleFilter3D,
};

bool IsEmpty(const PixelCodec& codec) { return codec.width == 0 || codec.height == 0 || codec.depth == 0; }

}  // namespace

HRESULT Blitter::Blit(BlitEndpoint& destination, const BlitEndpoint& source, DWORD filter)
{
    m_source.reset();
    m_destination.reset();
    m_filter = filter;
    if (!IsValidFilter(filter))
        return D3DERR_INVALIDCALL;
    destination.dither = filter & ZOLK_FILTER_DITHER;

    const HRESULT hr = RunPaths(destination, source);
    m_source.reset();
    m_destination.reset();
    return hr;
}

HRESULT Blitter::RunPaths(BlitEndpoint& destination, const BlitEndpoint& source)
{
    m_destination = CreatePixelCodec(destination);
    if (!m_destination)
        return PixelCodecCreationFailure(destination);
    m_source = CreatePixelCodec(source);
    if (!m_source)
        return PixelCodecCreationFailure(source);
    ZOLK_TRY(m_destination->PrepareConversionFrom(*m_source));

    // An empty region on either side leaves nothing to read or nothing to write.
    if (IsEmpty(*m_source) || IsEmpty(*m_destination))
        return S_OK;

    // A path's own failure (out of memory, say) hands the job on to the next one. When no path
    // does the job and memory ran out on the way, that is the reason the caller gets.
    bool outOfMemory = false;
    for (const TransferPath path : kTransferPaths) {
        const HRESULT hr = path(*this);
        if (SUCCEEDED(hr))
            return S_OK;
        outOfMemory = outOfMemory || hr == E_OUTOFMEMORY;
    }
    return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
}

}  // namespace zolk
