// Raw copy: the same format at the same size moves as bytes, row by row, so nothing is rounded and
// bits no channel owns survive. The plan has checked formats, sizes, key and palettes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/format/dxt/block_codec.h"

namespace zolk {

namespace {

// Whether two ranges of `bytes` bytes share no byte.
bool Disjoint(const BYTE* a, const BYTE* b, size_t bytes)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return x + bytes <= y || y + bytes <= x;
}

}  // namespace

HRESULT CopyBytes(Blitter& blitter)
{
    const PixelCodec& source = blitter.Source();
    const PixelCodec& destination = blitter.Destination();
    // Rows that follow each other on both sides move as one copy, unless the two ranges overlap,
    // where only the row-by-row order gives the result callers have always had.
    const size_t planeBytes = size_t(source.rowBytes) * source.height;
    const auto pitchIs = [](INT pitch, size_t bytes) { return pitch > 0 && static_cast<size_t>(pitch) == bytes; };
    if (planeBytes > 0 && pitchIs(source.rowPitch, source.rowBytes) && pitchIs(destination.rowPitch, source.rowBytes)) {
        const bool slicesFollow = pitchIs(source.slicePitch, planeBytes) && pitchIs(destination.slicePitch, planeBytes);
        const UINT moves = slicesFollow ? 1 : source.depth;
        const size_t moveBytes = slicesFollow ? planeBytes * source.depth : planeBytes;
        for (UINT z = 0; z < moves; ++z) {
            BYTE* to = destination.RowAddress(0, z);
            const BYTE* from = source.RowAddress(0, z);
            if (Disjoint(to, from, moveBytes)) {
                std::memcpy(to, from, moveBytes);
                continue;
            }
            for (size_t offset = 0; offset < moveBytes; offset += source.rowBytes)
                std::memmove(to + offset, from + offset, source.rowBytes);
        }
        return S_OK;
    }
    for (UINT z = 0; z < source.depth; ++z)
        for (UINT y = 0; y < source.height; ++y)
            std::memmove(destination.RowAddress(y, z), source.RowAddress(y, z), source.rowBytes);
    return S_OK;
}

HRESULT CopyCompressedBlocks(Blitter& blitter)
{
    CopyBlocks(blitter.Source(), blitter.Destination());
    return S_OK;
}

}  // namespace zolk
