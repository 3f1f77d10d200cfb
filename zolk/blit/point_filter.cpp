// ZOLK_FILTER_POINT: the nearest source texel, stepping in 16.16 fixed point from the first source
// texel without half-texel centring (four texels become source texels 0, 1 and 2).
#include <cstdint>

#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// In 64 bits so that sizes of 65536 and more do not overflow; smaller sizes step exactly as in 32.
std::uint64_t FixedStep(UINT sourceSize, UINT destinationSize)
{
    return (std::uint64_t{sourceSize} << 16) / destinationSize;
}

}  // namespace

HRESULT FilterPoint(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const auto sourceRow = NewArray<ZolkColor>(source.width);
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    if (!sourceRow || !destinationRow)
        return E_OUTOFMEMORY;

    const std::uint64_t stepX = FixedStep(source.width, destination.width);
    const std::uint64_t stepY = FixedStep(source.height, destination.height);
    const std::uint64_t stepZ = FixedStep(source.depth, destination.depth);
    std::uint64_t zPos = 0;
    for (UINT k = 0; k < destination.depth; ++k, zPos += stepZ) {
        const auto z = static_cast<UINT>(zPos >> 16);
        bool decoded = false;
        UINT decodedRow = 0;
        std::uint64_t yPos = 0;
        for (UINT j = 0; j < destination.height; ++j, yPos += stepY) {
            const auto y = static_cast<UINT>(yPos >> 16);
            if (!decoded || y != decodedRow) {
                ZOLK_TRY(source.DecodeRow(y, z, sourceRow.get()));
                decoded = true;
                decodedRow = y;
            }
            std::uint64_t xPos = 0;
            for (UINT i = 0; i < destination.width; ++i, xPos += stepX)
                destinationRow[i] = sourceRow[xPos >> 16];
            ZOLK_TRY(destination.EncodeRow(j, k, destinationRow.get()));
        }
    }
    return S_OK;
}

}  // namespace zolk
