// The triangle filter scatters: it walks the source once and adds every texel, weighted by its
// tent, into the destination rows (2D) or slices (3D) the tent covers. A row or slice is encoded
// once its last contribution is in, and its buffer goes to the next row that starts, so only the
// rows still receiving contributions hold memory.
#include <algorithm>
#include <cstdint>
#include <span>

#include "zolk/blit/blitter.h"
#include "zolk/blit/color_simd.h"
#include "zolk/blit/filter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/blit/triangle_axis.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

constexpr std::int32_t kNone = -1;

// One accumulation buffer per destination row (2D) or slice (3D) being filled, with a free list of
// finished ones whose buffers may be reused.
class AccumulationRows {
public:
    [[nodiscard]] bool Create(const TriangleAxis& axis, UINT count, std::size_t bufferSize)
    {
        m_records = NewArray<Record>(count);
        if (!m_records)
            return false;
        m_bufferSize = bufferSize;
        for (const TrianglePair& pair : axis.AllPairs()) {
            ++m_records[pair.destination].pending;
            m_records[pair.destination].reached = true;
        }
        return true;
    }

    // Gives record k a zeroed buffer, unless it has been started already.
    [[nodiscard]] bool Start(std::int32_t k)
    {
        Record& record = m_records[k];
        if (record.buffer)
            return true;
        if (m_firstFree != kNone) {
            Record& donor = m_records[m_firstFree];
            m_firstFree = donor.nextFree;
            record.buffer = std::move(donor.buffer);
        } else {
            record.buffer = NewArray<ZolkColor>(m_bufferSize);
            if (!record.buffer)
                return false;
        }
        std::fill_n(record.buffer.get(), m_bufferSize, ZolkColor{});
        return true;
    }

    ZolkColor* Buffer(std::int32_t k) const { return m_records[k].buffer.get(); }

    // Counts one contribution of a pair as added; true when it was the last one for record k,
    // which the caller then encodes and hands back with Finish.
    bool Complete(std::int32_t k) { return --m_records[k].pending == 0; }
    void Finish(std::int32_t k)
    {
        m_records[k].nextFree = m_firstFree;
        m_firstFree = k;
    }

    // Records that no pair reaches (only at ratios beyond 1 : 100000): they are written from a
    // zero accumulation rather than left as they were.
    bool Unreached(std::int32_t k) const { return !m_records[k].reached; }

private:
    struct Record {
        std::unique_ptr<ZolkColor[]> buffer;
        UINT pending = 0;
        std::int32_t nextFree = kNone;
        bool reached = false;
    };
    std::unique_ptr<Record[]> m_records;
    std::size_t m_bufferSize = 0;
    std::int32_t m_firstFree = kNone;
};

bool Wraps(DWORD filter, DWORD mirrorFlag) { return (filter & mirrorFlag) == 0; }

// Where one source row lands: the accumulation row and the weights of its row (and slice).
struct ScatterTarget {
    ZolkColor* row;
    float wy;
    float wz;  // volumes only
};

// The weight of one pair: wx x wy on one slice, wz x (wx x wy) in a volume.
template <bool Volume>
inline __m128 PairWeight(const ScatterTarget& target, float wx)
{
    if constexpr (Volume)
        return Splat(target.wz * (wx * target.wy));
    else
        return Splat(wx * target.wy);
}

inline void Accumulate(ZolkColor& sum, __m128 weight, __m128 colour)
{
    StoreColor(sum, _mm_add_ps(LoadColor(sum), _mm_mul_ps(weight, colour)));
}

// Adds a decoded source row into its targets in the defined order: texel by texel, target by
// target for each texel, pair by pair for each target.
template <bool Volume>
void ScatterInterleaved(const ZolkColor* source, const TriangleAxis& x, std::span<const ScatterTarget> targets)
{
    for (UINT i = 0; i < x.SourceSize(); ++i) {
        const __m128 colour = LoadColor(source[i]);
        for (const ScatterTarget& target : targets)
            for (const TrianglePair& pair : x.PairsOf(i))
                Accumulate(target.row[pair.destination], PairWeight<Volume>(target, pair.weight), colour);
    }
}

// The same sums destination texel by destination texel, each held in a register while its taps
// are added in the order the scatter would add them; valid as long as no two targets share a row.
// Two targets go together so that each source texel is loaded once for both.
template <bool Volume>
void GatherByTarget(const ZolkColor* source, const GatheredTriangleAxis& x, std::span<const ScatterTarget> targets)
{
    std::size_t t = 0;
    for (; t + 2 <= targets.size(); t += 2) {
        const ScatterTarget& a = targets[t];
        const ScatterTarget& b = targets[t + 1];
        for (UINT u = 0; u < x.DestinationSize(); ++u) {
            __m128 sumA = LoadColor(a.row[u]), sumB = LoadColor(b.row[u]);
            for (const GatheredTap& tap : x.TapsOf(u)) {
                const __m128 colour = LoadColor(source[tap.source]);
                sumA = _mm_add_ps(sumA, _mm_mul_ps(PairWeight<Volume>(a, tap.weight), colour));
                sumB = _mm_add_ps(sumB, _mm_mul_ps(PairWeight<Volume>(b, tap.weight), colour));
            }
            StoreColor(a.row[u], sumA);
            StoreColor(b.row[u], sumB);
        }
    }
    if (t < targets.size()) {
        const ScatterTarget& a = targets[t];
        for (UINT u = 0; u < x.DestinationSize(); ++u) {
            __m128 sum = LoadColor(a.row[u]);
            for (const GatheredTap& tap : x.TapsOf(u))
                sum = _mm_add_ps(sum, _mm_mul_ps(PairWeight<Volume>(a, tap.weight), LoadColor(source[tap.source])));
            StoreColor(a.row[u], sum);
        }
    }
}

// Adds a decoded source row into its targets.
template <bool Volume>
void Scatter(const ZolkColor* source, const TriangleAxis& x, const GatheredTriangleAxis& gathered,
             std::span<const ScatterTarget> targets)
{
    for (std::size_t a = 0; a < targets.size(); ++a)
        for (std::size_t b = a + 1; b < targets.size(); ++b)
            if (targets[a].row == targets[b].row)
                return ScatterInterleaved<Volume>(source, x, targets);
    GatherByTarget<Volume>(source, gathered, targets);
}

std::size_t MostPairs(const TriangleAxis& axis)
{
    std::size_t most = 0;
    for (UINT i = 0; i < axis.SourceSize(); ++i)
        most = std::max(most, axis.PairsOf(i).size());
    return most;
}

HRESULT EncodeSlice(PixelCodec& destination, UINT slice, const ZolkColor* rows)
{
    for (UINT r = 0; r < destination.height; ++r)
        ZOLK_TRY(destination.EncodeRow(r, slice, rows + std::size_t{destination.width} * r));
    return S_OK;
}

}  // namespace

HRESULT TriangleFilter2D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const DWORD filter = blitter.Filter();
    TriangleAxis x, y;
    if (!x.Build(source.width, destination.width, Wraps(filter, ZOLK_FILTER_MIRROR_U)) ||
        !y.Build(source.height, destination.height, Wraps(filter, ZOLK_FILTER_MIRROR_V)))
        return E_OUTOFMEMORY;

    GatheredTriangleAxis gathered;
    if (!gathered.Build(x, destination.width))
        return E_OUTOFMEMORY;
    AccumulationRows rows;
    const auto sourceRow = NewArray<ZolkColor>(source.width);
    const auto targets = NewArray<ScatterTarget>(std::max<std::size_t>(MostPairs(y), 1));
    if (!rows.Create(y, destination.height, destination.width) || !sourceRow || !targets)
        return E_OUTOFMEMORY;

    for (UINT i = 0; i < source.height; ++i) {
        const std::span<const TrianglePair> pairs = y.PairsOf(i);
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            if (!rows.Start(pairs[p].destination))
                return E_OUTOFMEMORY;
            targets[p] = {rows.Buffer(pairs[p].destination), pairs[p].weight, 0.0f};
        }
        ZOLK_TRY(source.DecodeRow(i, 0, sourceRow.get()));
        Scatter<false>(sourceRow.get(), x, gathered, {targets.get(), pairs.size()});
        for (const TrianglePair& pair : pairs) {
            if (rows.Complete(pair.destination)) {
                ZOLK_TRY(destination.EncodeRow(static_cast<UINT>(pair.destination), 0, rows.Buffer(pair.destination)));
                rows.Finish(pair.destination);
            }
        }
    }

    for (UINT k = 0; k < destination.height; ++k) {
        const auto record = static_cast<std::int32_t>(k);
        if (!rows.Unreached(record))
            continue;
        if (!rows.Start(record))
            return E_OUTOFMEMORY;
        ZOLK_TRY(destination.EncodeRow(k, 0, rows.Buffer(record)));
        rows.Finish(record);
    }
    return S_OK;
}

HRESULT TriangleFilter3D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const DWORD filter = blitter.Filter();
    TriangleAxis x, y, z;
    if (!x.Build(source.width, destination.width, Wraps(filter, ZOLK_FILTER_MIRROR_U)) ||
        !y.Build(source.height, destination.height, Wraps(filter, ZOLK_FILTER_MIRROR_V)) ||
        !z.Build(source.depth, destination.depth, Wraps(filter, ZOLK_FILTER_MIRROR_W)))
        return E_OUTOFMEMORY;

    GatheredTriangleAxis gathered;
    if (!gathered.Build(x, destination.width))
        return E_OUTOFMEMORY;
    const std::size_t sliceSize = std::size_t{destination.width} * destination.height;
    AccumulationRows slices;
    const auto sourceRow = NewArray<ZolkColor>(source.width);
    const auto targets = NewArray<ScatterTarget>(std::max<std::size_t>(MostPairs(z) * MostPairs(y), 1));
    if (!slices.Create(z, destination.depth, sliceSize) || !sourceRow || !targets)
        return E_OUTOFMEMORY;

    for (UINT i = 0; i < source.depth; ++i) {
        const std::span<const TrianglePair> zPairs = z.PairsOf(i);
        for (const TrianglePair& pair : zPairs)
            if (!slices.Start(pair.destination))
                return E_OUTOFMEMORY;
        for (UINT j = 0; j < source.height; ++j) {
            const std::span<const TrianglePair> yPairs = y.PairsOf(j);
            std::size_t count = 0;
            for (const TrianglePair& zPair : zPairs)
                for (const TrianglePair& yPair : yPairs)
                    targets[count++] = {slices.Buffer(zPair.destination) +
                                            std::size_t{destination.width} * static_cast<UINT>(yPair.destination),
                                        yPair.weight, zPair.weight};
            ZOLK_TRY(source.DecodeRow(j, i, sourceRow.get()));
            Scatter<true>(sourceRow.get(), x, gathered, {targets.get(), count});
        }
        for (const TrianglePair& pair : zPairs) {
            if (slices.Complete(pair.destination)) {
                ZOLK_TRY(
                    EncodeSlice(destination, static_cast<UINT>(pair.destination), slices.Buffer(pair.destination)));
                slices.Finish(pair.destination);
            }
        }
    }

    for (UINT k = 0; k < destination.depth; ++k) {
        const auto record = static_cast<std::int32_t>(k);
        if (!slices.Unreached(record))
            continue;
        if (!slices.Start(record))
            return E_OUTOFMEMORY;
        ZOLK_TRY(EncodeSlice(destination, k, slices.Buffer(record)));
        slices.Finish(record);
    }
    return S_OK;
}

}  // namespace zolk
