// Copies between surfaces of one format (CopyRects) and from system-memory textures to
// default-pool ones (UpdateTexture). Neither converts: both move whole rows of blocks.
#include <cstring>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/textures.h"

namespace zolk::platform::d3d8 {

namespace {

constexpr const char* kCopyRects = "IDirect3DDevice8::CopyRects";
constexpr const char* kUpdateTexture = "IDirect3DDevice8::UpdateTexture";

// Copies `rows` rows of `rowBytes` bytes. Equal pitches that span whole rows make one block of memory.
void CopyRows(BYTE* destination, UINT destinationPitch, const BYTE* source, UINT sourcePitch, std::uint64_t rowBytes,
              UINT rows)
{
    if (rows == 0 || rowBytes == 0)
        return;
    // When both pitches equal the row size, the rows lie back to back and one memcpy covers them:
    // a pitch of 256 with 4 rows gives 1024 bytes. Otherwise each row starts at its own pitch and
    // only rowBytes of it is copied.
    if (destinationPitch == sourcePitch && rowBytes == sourcePitch) {
        std::memcpy(destination, source, size_t(rowBytes) * rows);
        return;
    }
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(destination + size_t(row) * destinationPitch, source + size_t(row) * sourcePitch, size_t(rowBytes));
}

// The number of blocks a surface of `size` texels has along one axis.
UINT BlocksAlong(UINT size, UINT block) { return (size + block - 1) / block; }

// A rectangle of a copy, measured in blocks so that a partial block at the edge of a small level
// fits wherever its whole block fits.
struct BlockCopy {
    // The corners are kept in texels and are multiples of the block size; the two counts below are
    // in blocks.
    UINT sourceX, sourceY;  // texels, on block corners
    UINT destinationX, destinationY;
    UINT blocksAcross, blockRows;
};

// Checks one rectangle of `source` going to `point` of `destination`; null and the plan, or the
// reason it cannot be copied.
const char* PlanCopy(const Surface& source, const RECT& rect, const Surface& destination, POINT point, BlockCopy& plan)
{
    const TexelLayout& layout = source.Layout();
    const SurfaceShape& from = source.Shape();
    const SurfaceShape& to = destination.Shape();
    if (rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom ||
        UINT(rect.right) > from.width || UINT(rect.bottom) > from.height)
        return "a source rectangle leaves the source surface or is inverted";
    if (!IsBlockAligned(layout, UINT(rect.left), UINT(rect.top), UINT(rect.right), UINT(rect.bottom), from.width,
                        from.height))
        return "a source rectangle does not fall on block boundaries";
    if (point.x < 0 || point.y < 0 || UINT(point.x) % layout.blockWidth || UINT(point.y) % layout.blockHeight)
        return "a destination point is negative or not on a block boundary";
    plan.sourceX = UINT(rect.left);
    plan.sourceY = UINT(rect.top);
    plan.destinationX = UINT(point.x);
    plan.destinationY = UINT(point.y);
    // Counts the blocks from the one holding rect.left through the one holding the last texel
    // before rect.right, rounding a partial end block up. With 4x4 blocks, left 4 and right 10
    // give ceil(10/4) = 3 minus 4/4 = 1, so 2 blocks.
    plan.blocksAcross = BlocksAlong(UINT(rect.right), layout.blockWidth) - UINT(rect.left) / layout.blockWidth;
    plan.blockRows = SpanRows(layout, UINT(rect.top), UINT(rect.bottom));
    // An empty rectangle, in either direction, copies nothing. Both counts are forced to zero
    // whatever the block arithmetic gave, so the fit test and CopyRows both see zero.
    if (rect.left == rect.right || rect.top == rect.bottom)
        plan.blocksAcross = plan.blockRows = 0;
    // The fit is judged in destination blocks, widened to 64 bits so a large point cannot wrap.
    // With 4x4 blocks a 6x6 level has 2 blocks across, so a 2-block copy fits at x 0 but not at x
    // 4 (1 + 2 > 2).
    if (std::uint64_t(plan.destinationX / layout.blockWidth) + plan.blocksAcross >
            BlocksAlong(to.width, layout.blockWidth) ||
        std::uint64_t(plan.destinationY / layout.blockHeight) + plan.blockRows >
            BlocksAlong(to.height, layout.blockHeight))
        return "a rectangle does not fit the destination surface";
    return nullptr;
}

void RunCopy(const Surface& source, const Surface& destination, const BlockCopy& plan)
{
    // Both surfaces share one format, which CopyRects checks, so the source's layout serves for
    // both offsets. Each row moved is blocksAcross times the block's byte size.
    const TexelLayout& layout = source.Layout();
    const TexelMemory& in = source.Memory();
    const TexelMemory& out = destination.Memory();
    CopyRows(out.Bits() + TexelOffset(layout, out.RowPitch(), plan.destinationX, plan.destinationY), out.RowPitch(),
             in.Bits() + TexelOffset(layout, in.RowPitch(), plan.sourceX, plan.sourceY), in.RowPitch(),
             std::uint64_t(plan.blocksAcross) * layout.blockBytes, plan.blockRows);
}

void CopyWholeLevel(const TexelMemory& source, const TexelMemory& destination)
{
    // Rows are copied at the smaller of the two pitches so that neither surface's row is overrun.
    // The source's block-row count sets how many rows are copied.
    const UINT rowBytes = source.RowPitch() < destination.RowPitch() ? source.RowPitch() : destination.RowPitch();
    CopyRows(destination.Bits(), destination.RowPitch(), source.Bits(), source.RowPitch(), rowBytes,
             source.BlockRows());
}

}  // namespace

HRESULT Device::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects, UINT rectCount,
                          IDirect3DSurface8* destinationSurface, const POINT* destPoints)
{
    if (!sourceSurface || !destinationSurface)
        return ReportFailure(kCopyRects, "null surface", D3DERR_INVALIDCALL);
    const Surface& source = *Surface::FromInterface(sourceSurface);
    const Surface& destination = *Surface::FromInterface(destinationSurface);
    if (&source.OwningDevice() != this || &destination.OwningDevice() != this)
        return ReportFailure(kCopyRects, "a surface of another device", D3DERR_INVALIDCALL);
    // Copying a surface onto itself is refused outright, so overlapping regions never reach
    // memcpy.
    if (&source == &destination)
        return ReportFailure(kCopyRects, "source and destination are the same surface", D3DERR_INVALIDCALL);
    if (source.Shape().format != destination.Shape().format)
        return ReportFailure(kCopyRects, "the formats differ and CopyRects does not convert", D3DERR_INVALIDCALL);
    if (IsDepthFormat(source.Shape().format))
        return ReportFailure(kCopyRects, "depth-stencil surfaces cannot be copied", D3DERR_INVALIDCALL);
    // Locked surfaces are refused, so the copy never runs while a lock is held on either of them.
    if (source.IsLocked() || destination.IsLocked())
        return ReportFailure(kCopyRects, "a surface is locked", D3DERR_INVALIDCALL);
    BlockCopy plan{};
    // With no rectangles, the whole source is copied to the first destination point if points were
    // given, and to the origin otherwise.
    if (!sourceRects || rectCount == 0) {
        const RECT whole{0, 0, LONG(source.Shape().width), LONG(source.Shape().height)};
        const POINT origin = destPoints ? destPoints[0] : POINT{0, 0};
        if (const char* reason = PlanCopy(source, whole, destination, origin, plan))
            return ReportFailure(kCopyRects, reason, D3DERR_INVALIDCALL);
        RunCopy(source, destination, plan);
        return D3D_OK;
    }
    // Every rectangle is checked before the first is copied, so that a refused call changes nothing.
    const auto pointOf = [&](UINT i) {
        // Without points, each rectangle goes to the same corner in the destination as it has in
        // the source.
        return destPoints ? destPoints[i] : POINT{sourceRects[i].left, sourceRects[i].top};
    };
    for (UINT i = 0; i < rectCount; ++i) {
        if (const char* reason = PlanCopy(source, sourceRects[i], destination, pointOf(i), plan))
            return ReportFailure(kCopyRects, reason, D3DERR_INVALIDCALL);
    }
    // Each rectangle is planned again because plan holds only the last one checked. Every plan
    // already passed in the first loop, so its result is ignored here.
    for (UINT i = 0; i < rectCount; ++i) {
        (void)PlanCopy(source, sourceRects[i], destination, pointOf(i), plan);
        RunCopy(source, destination, plan);
    }
    return D3D_OK;
}

namespace {

struct LevelPair {
    const TexelMemory* source;
    const TexelMemory* destination;
};

// Gathers the level pairs of two textures of one kind into `pairs` (room for 6 faces of 32 levels);
// null, or the reason they cannot be paired.
template <class Level>
const char* PairLevel(const Level& source, const Level& destination, LevelPair* pairs, UINT& count)
{
    // A locked level stops the pairing. Otherwise the pair stores the two levels' memories by
    // address and count grows by one.
    if (source.IsLocked() || destination.IsLocked())
        return "a level is locked";
    pairs[count++] = {&source.Memory(), &destination.Memory()};
    return nullptr;
}

const char* PairLevels(D3DRESOURCETYPE type, TextureCore& source, TextureCore& destination, LevelPair* pairs,
                       UINT& count)
{
    // Levels are counted from the destination, which UpdateTexture has checked has no more levels
    // than the source. So every destination level finds a source level of the same index.
    const UINT levels = destination.Shape().levels;
    count = 0;
    switch (type) {
    case D3DRTYPE_TEXTURE: {
        const auto& from = static_cast<const Texture&>(source);
        const auto& to = static_cast<const Texture&>(destination);
        // Only the top levels' sizes are compared; the lower levels are paired by index alone.
        if (from.Level(0)->Shape().width != to.Level(0)->Shape().width ||
            from.Level(0)->Shape().height != to.Level(0)->Shape().height)
            return "the top levels differ in size";
        for (UINT level = 0; level < levels; ++level)
            if (const char* reason = PairLevel(*from.Level(level), *to.Level(level), pairs, count))
                return reason;
        return nullptr;
    }
    case D3DRTYPE_CUBETEXTURE: {
        const auto& from = static_cast<const CubeTexture&>(source);
        const auto& to = static_cast<const CubeTexture&>(destination);
        // Cube faces are square, so the width alone is compared.
        if (from.Face(0, 0)->Shape().width != to.Face(0, 0)->Shape().width)
            return "the top levels differ in size";
        // Pairs are stored face by face, with each face's levels in order, giving kFaces times the
        // level count.
        for (UINT face = 0; face < CubeTexture::kFaces; ++face)
            for (UINT level = 0; level < levels; ++level)
                if (const char* reason = PairLevel(*from.Face(face, level), *to.Face(face, level), pairs, count))
                    return reason;
        return nullptr;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
        const auto& from = static_cast<const VolumeTexture&>(source);
        const auto& to = static_cast<const VolumeTexture&>(destination);
        const VolumeShape& a = from.Level(0)->Shape();
        const VolumeShape& b = to.Level(0)->Shape();
        if (a.width != b.width || a.height != b.height || a.depth != b.depth)
            return "the top levels differ in size";
        for (UINT level = 0; level < levels; ++level)
            if (const char* reason = PairLevel(*from.Level(level), *to.Level(level), pairs, count))
                return reason;
        return nullptr;
    }
    default:
        return "not a texture";
    }
}

void CopyVolumeLevel(const TexelMemory& source, const TexelMemory& destination)
{
    // Volumes of one shape have one layout, so their bytes match one to one.
    std::memcpy(destination.Bits(), source.Bits(), source.Size());
}

}  // namespace

HRESULT Device::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destinationTexture)
{
    if (!sourceTexture || !destinationTexture)
        return ReportFailure(kUpdateTexture, "null texture", D3DERR_INVALIDCALL);
    // The kinds are compared through GetType before either texture is cast, so PairLevels can
    // static_cast both to one texture class.
    const D3DRESOURCETYPE type = sourceTexture->GetType();
    if (destinationTexture->GetType() != type)
        return ReportFailure(kUpdateTexture, "the textures are of different kinds", D3DERR_INVALIDCALL);
    TextureCore* source = TextureCore::FromInterface(sourceTexture);
    TextureCore* destination = TextureCore::FromInterface(destinationTexture);
    // A null result from FromInterface is refused in the same way as a texture of another device.
    if (!source || !destination || &source->OwningDevice() != this || &destination->OwningDevice() != this)
        return ReportFailure(kUpdateTexture, "a texture of another device", D3DERR_INVALIDCALL);
    const TextureShape& from = source->Shape();
    const TextureShape& to = destination->Shape();
    // Only a copy from system memory into the default pool is accepted.
    if (from.pool != D3DPOOL_SYSTEMMEM || to.pool != D3DPOOL_DEFAULT)
        return ReportFailure(kUpdateTexture,
                             "the source must be in system memory and the destination in the default pool",
                             D3DERR_INVALIDCALL);
    if (from.format != to.format)
        return ReportFailure(kUpdateTexture, "the formats differ", D3DERR_INVALIDCALL);
    // The source may have more levels than the destination, and its extra small levels are not
    // copied: 10 source levels going to 6 destination levels copy levels 0 to 5.
    if (from.levels < to.levels)
        return ReportFailure(kUpdateTexture, "the source has fewer levels than the destination", D3DERR_INVALIDCALL);
    // Room for 192 pairs: six faces of 32 levels each.
    LevelPair pairs[CubeTexture::kFaces * 32];
    UINT count = 0;
    // Every level is paired, and a locked level refuses the call, before anything is copied, so a
    // refused call changes nothing.
    if (const char* reason = PairLevels(type, *source, *destination, pairs, count))
        return ReportFailure(kUpdateTexture, reason, D3DERR_INVALIDCALL);
    // Only a source written since its last update has anything new to send.
    if (!source->IsDirty())
        return D3D_OK;
    // Volume levels are copied as one block of bytes; surface levels are copied row by row.
    for (UINT i = 0; i < count; ++i) {
        if (type == D3DRTYPE_VOLUMETEXTURE)
            CopyVolumeLevel(*pairs[i].source, *pairs[i].destination);
        else
            CopyWholeLevel(*pairs[i].source, *pairs[i].destination);
    }
    // Once the dirty mark is cleared, a second update with no writes in between returns at once.
    source->ClearDirty();
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
