/*
 * Fills every level of one texture with the normals of a height map held in another texture, or in
 * the same one. ZolkComputeNormalMap checks the flags, the channel and the two textures, turns the
 * flags into one Settings, allocates Buffers once for the width of level 0, then calls
 * NormalMapLevel for each level in turn. NormalMapLevel locks the source before the destination,
 * decodes each source row into heights through a pixel codec, and keeps a window of three height
 * rows. It passes that window to ComputeNormalRow and encodes each result row back. Edges across
 * rows (V) are handled here; edges along a row (U) are handled by ReadHeightRow.
 */
#include "zolk/texture/normal_map.h"

#include <memory>

#include "zolk/core/com_ptr.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/texture/normal_map_rows.h"
#include "zolk/texture/surface_lock.h"

using namespace zolk;

namespace {

constexpr DWORD kKnownFlags =
    ZOLK_NORMALMAP_MIRROR_U | ZOLK_NORMALMAP_MIRROR_V | ZOLK_NORMALMAP_INVERTSIGN | ZOLK_NORMALMAP_COMPUTE_OCCLUSION;
// 0x10000 + 0x20000 + 0x80000 + 0x100000 = 0x1B0000, so a change to any flag value stops the build
// here.
static_assert(kKnownFlags == 0x1B0000u);

// The comparisons are exact, so a combination such as red plus green (5) is rejected.
bool IsChannel(DWORD channel)
{
    return channel == ZOLK_CHANNEL_RED || channel == ZOLK_CHANNEL_BLUE || channel == ZOLK_CHANNEL_GREEN ||
        channel == ZOLK_CHANNEL_ALPHA || channel == ZOLK_CHANNEL_LUMINANCE;
}

// Heights come from unsigned channels; signed formats are left out.
bool HoldsHeights(const FormatInfo& info)
{
    return info.kind == FormatKind::Rgb || info.kind == FormatKind::Palette || info.kind == FormatKind::Luminance ||
        info.kind == FormatKind::DepthStencil;
}

// A normal needs three colour channels with more than one step each.
bool HoldsNormals(const FormatInfo& info)
{
    return info.kind == FormatKind::Rgb && info.redBits() >= 2 && info.greenBits() >= 2 && info.blueBits() >= 2;
}

HRESULT CheckTextures(IDirect3DTexture8* destination, IDirect3DTexture8* source)
{
    D3DSURFACE_DESC to{}, from{};
    // Only level 0 is compared here; NormalMapLevel checks each lower level again before using its
    // buffers.
    if (FAILED(destination->GetLevelDesc(0, &to)) || FAILED(source->GetLevelDesc(0, &from)))
        return E_FAIL;
    const FormatInfo& toInfo = LookupFormatInfo(to.Format);
    const FormatInfo& fromInfo = LookupFormatInfo(from.Format);
    if (toInfo.format != to.Format || fromInfo.format != from.Format)
        return D3DERR_INVALIDCALL;  // not in the format table
    if (!HoldsHeights(fromInfo) || !HoldsNormals(toInfo))
        return D3DERR_INVALIDCALL;
    // Equal level counts let one level index address both textures in the loop of the entry point.
    if (to.Width != from.Width || to.Height != from.Height || destination->GetLevelCount() != source->GetLevelCount())
        return D3DERR_INVALIDCALL;
    return S_OK;
}

HRESULT CreateCodec(const BlitEndpoint& endpoint, PixelCodecPtr& codec)
{
    codec = CreatePixelCodec(endpoint);
    // A null codec becomes the failure code for that endpoint, so callers can use ZOLK_TRY on the
    // result.
    return codec ? S_OK : PixelCodecCreationFailure(endpoint);
}

// Computed once per call and shared by every level; sameTexture turns on the scratch read of the
// source.
struct Settings {
    DWORD channel;
    EdgeMode edgesU, edgesV;
    NormalRowOptions row;
    bool sameTexture;
};

// Everything one call allocates, sized for the first level: a decoded source row, an output row
// and the three rows of heights around the current one.
struct Buffers {
    UINT width = 0;
    std::unique_ptr<ZolkColor[]> decoded, output;
    std::unique_ptr<float[]> heights[3];

    // Each heights row gets count + 2 entries for the two edge neighbours that ReadHeightRow
    // fills. A null array from any allocation gives E_OUTOFMEMORY.
    [[nodiscard]] HRESULT Allocate(UINT count)
    {
        width = count;
        decoded = NewArray<ZolkColor>(count);
        output = NewArray<ZolkColor>(count);
        for (auto& row : heights)
            row = NewArray<float>(std::size_t(count) + 2);
        return decoded && output && heights[0] && heights[1] && heights[2] ? S_OK : E_OUTOFMEMORY;
    }
};

HRESULT NormalMapLevel(IDirect3DTexture8* destination, IDirect3DTexture8* source, UINT level, const Settings& settings,
                       Buffers& buffers)
{
    ComPtr<IDirect3DSurface8> to, from;
    ZOLK_TRY(destination->GetSurfaceLevel(level, to.ReleaseAndGetAddressOf()));
    ZOLK_TRY(source->GetSurfaceLevel(level, from.ReleaseAndGetAddressOf()));
    // The source first: a texture that is its own height map is read from a scratch copy, which can
    // only be taken while the surface is not yet locked for writing.
    SurfaceLock fromLock, toLock;
    BlitEndpoint fromEndpoint, toEndpoint;
    ZOLK_TRY(fromLock.Lock(fromEndpoint, from.Get(), nullptr, nullptr, 0,
                           LOCK_READ_ONLY | (settings.sameTexture ? LOCK_USE_SCRATCH : 0)));
    // Every row of the level is encoded, so the whole-surface write lock is fully overwritten.
    ZOLK_TRY(toLock.Lock(toEndpoint, to.Get(), nullptr, nullptr, 0, level == 0 ? LOCK_ALLOW_DISCARD : 0));
    D3DSURFACE_DESC toDesc{}, fromDesc{};
    ZOLK_TRY(destination->GetLevelDesc(level, &toDesc));
    ZOLK_TRY(source->GetLevelDesc(level, &fromDesc));
    // The buffers hold only the width of level 0; a wider level would overrun them.
    if (toDesc.Width != fromDesc.Width || toDesc.Height != fromDesc.Height || toDesc.Width > buffers.width)
        return D3DERR_INVALIDCALL;
    PixelCodecPtr fromCodec, toCodec;
    ZOLK_TRY(CreateCodec(fromEndpoint, fromCodec));
    ZOLK_TRY(CreateCodec(toEndpoint, toCodec));

    const UINT width = toDesc.Width, height = toDesc.Height;
    // Decodes source row y and writes its width + 2 heights, with the U edges filled under
    // settings.edgesU.
    const auto load = [&](UINT y, float* heights) -> HRESULT {
        ZOLK_TRY(fromCodec->DecodeRow(y, 0, buffers.decoded.get()));
        ReadHeightRow(buffers.decoded.get(), width, settings.channel, settings.edgesU, heights);
        return S_OK;
    };
    const bool extendV = settings.edgesV == EdgeMode::Extend;
    // The window of three rows turns around without copying: the row that falls out above becomes
    // the next row below.
    float* above = buffers.heights[0].get();
    float* current = buffers.heights[1].get();
    float* below = buffers.heights[2].get();
    ZOLK_TRY(load(0, current));
    const bool belowReady = extendV && height > 1;
    // For Extend with at least two rows, row 1 is loaded early to build the row above row 0 as 2 *
    // row0 - row1. For a single row, extending row 0 from itself gives row 0 again, so the edge is
    // flat. For Wrap, the row above row 0 is the last row.
    if (belowReady) {
        ZOLK_TRY(load(1, below));
        ExtendHeightRow(current, below, width, above);
    } else if (extendV) {
        ExtendHeightRow(current, current, width, above);
    } else {
        ZOLK_TRY(load(height - 1, above));
    }
    for (UINT y = 0; y < height; ++y) {
        if (y + 1 < height) {
            // At y = 0 row 1 is already in `below` when belowReady, so it is not decoded twice.
            if (y > 0 || !belowReady)
                ZOLK_TRY(load(y + 1, below));
        } else if (extendV) {
            // Last row under Extend: below = 2 * current - above. When height is 1, above was made
            // equal to current, so below is flat too.
            ExtendHeightRow(current, above, width, below);
        } else {
            // Wrap: the row after the last is row 0. For a height of 1, above, current and below
            // are all row 0.
            ZOLK_TRY(load(0, below));
        }
        ComputeNormalRow(above, current, below, width, settings.row, buffers.output.get());
        ZOLK_TRY(toCodec->EncodeRow(y, 0, buffers.output.get()));
        // For example, with buffers A, B, C holding above, current, below, the next pass uses B,
        // C, A, and row y + 2 is loaded into A.
        float* const leaving = above;
        above = current;
        current = below;
        below = leaving;
    }
    return S_OK;
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkComputeNormalMap(IDirect3DTexture8* pTexture, IDirect3DTexture8* pSrcTexture,
                                             const PALETTEENTRY* /*pSrcPalette*/, DWORD Flags, DWORD Channel,
                                             float Amplitude)
{
    if (!pTexture || !pSrcTexture)
        return D3DERR_INVALIDCALL;
    // ZOLK_DEFAULT means no flags, checked before the mask so its bits are not mistaken for
    // unknown flags.
    if (Flags == ZOLK_DEFAULT)
        Flags = 0;
    if (Flags & ~kKnownFlags)
        return D3DERR_INVALIDCALL;
    if (Channel == ZOLK_DEFAULT)
        Channel = ZOLK_CHANNEL_RED;
    if (!IsChannel(Channel))
        return D3DERR_INVALIDCALL;
    ZOLK_TRY(CheckTextures(pTexture, pSrcTexture));

    // A mirror flag selects straight-line extension at that pair of edges; without it the heights
    // wrap. The packed rows are used only when PackedNormaliseIsBound reports the SSE routine.
    const Settings settings = {
        Channel,
        Flags & ZOLK_NORMALMAP_MIRROR_U ? EdgeMode::Extend : EdgeMode::Wrap,
        Flags & ZOLK_NORMALMAP_MIRROR_V ? EdgeMode::Extend : EdgeMode::Wrap,
        {Amplitude, (Flags & ZOLK_NORMALMAP_INVERTSIGN) != 0, (Flags & ZOLK_NORMALMAP_COMPUTE_OCCLUSION) != 0,
         PackedNormaliseIsBound()},
        pTexture == pSrcTexture,
    };
    D3DSURFACE_DESC top{};
    ZOLK_TRY(pTexture->GetLevelDesc(0, &top));
    Buffers buffers;
    ZOLK_TRY(buffers.Allocate(top.Width));
    const UINT levels = pTexture->GetLevelCount();
    // Levels are written in order; a failure returns at once and leaves the earlier levels already
    // written.
    for (UINT level = 0; level < levels; ++level)
        ZOLK_TRY(NormalMapLevel(pTexture, pSrcTexture, level, settings, buffers));
    return S_OK;
}
