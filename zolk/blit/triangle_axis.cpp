#include "zolk/blit/triangle_axis.h"

#include <algorithm>
#include <cmath>

#include "zolk/core/memory.h"

namespace zolk {

namespace {

// Pairs this light are dropped; at extreme ratios that leaves destination coordinates without any.
constexpr float kNegligibleWeight = 1e-5f;

// Walks the tents of every source coordinate over the destination and hands each merged pair to
// `emit(source, destination, weight)`. Run once to count and once to store, so both agree.
template <class Emit>
void WalkTents(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap, Emit&& emit)
{
    const double exactRatio = static_cast<double>(destinationSize) / sourceSize;
    const float ratio = static_cast<float>(exactRatio);
    const float halfInv = static_cast<float>(0.5 / exactRatio);
    const auto size = static_cast<std::int64_t>(destinationSize);
    const float destinationEnd = static_cast<float>(destinationSize);
    const float sourceEnd = static_cast<float>(sourceSize);

    // The running pair carries over from one half to the next, and from one source coordinate to
    // the next, so that contributions to the same destination texel merge.
    std::int64_t current = 0;
    float weight = 0.0f;
    std::uint32_t source = 0;
    auto flush = [&] {
        if (weight > kNegligibleWeight)
            emit(source, static_cast<std::int32_t>(current), weight);
        weight = 0.0f;
    };

    for (; source < sourceSize; ++source) {
        for (int half = 0; half < 2; ++half) {
            const float t = static_cast<float>(static_cast<std::int64_t>(source) + half) - 0.5f;
            float lo = t * ratio;
            float hi = lo + ratio;
            if (!wrap) {
                lo = std::max(lo, 0.0f);
                hi = std::min(hi, destinationEnd);
            }
            for (auto k = static_cast<std::int64_t>(std::floor(lo)); static_cast<double>(k) < hi; ++k) {
                const std::int64_t u = k < 0 ? k + size : (k < size ? k : k - size);
                if (u != current) {
                    flush();
                    current = u;
                }
                const float a = std::max(static_cast<float>(k), lo);
                const float b = std::min(static_cast<float>(k + 1), hi);
                float e = (a + b) * halfInv - t;
                if (!wrap && t < 0.0f)
                    e = 1.0f;  // the rising half of the first texel stands in for its mirror image
                else if (!wrap && t + 1.0f >= sourceEnd)
                    e = 0.0f;  // and the falling half of the last one
                if (half == 1)
                    e = 1.0f - e;
                weight += (b - a) * e;
            }
        }
        flush();
    }
}

}  // namespace

bool TriangleAxis::Build(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap)
{
    if (sourceSize == 0 || destinationSize == 0)
        return false;
    m_first = NewArray<std::size_t>(std::size_t{sourceSize} + 1);
    if (!m_first)
        return false;
    std::fill_n(m_first.get(), std::size_t{sourceSize} + 1, 0);
    WalkTents(sourceSize, destinationSize, wrap,
              [&](std::uint32_t source, std::int32_t, float) { ++m_first[source + 1]; });
    for (std::uint32_t i = 0; i < sourceSize; ++i)
        m_first[i + 1] += m_first[i];

    m_pairs = NewArray<TrianglePair>(std::max<std::size_t>(m_first[sourceSize], 1));
    if (!m_pairs)
        return false;
    std::size_t next = 0;
    WalkTents(sourceSize, destinationSize, wrap, [&](std::uint32_t, std::int32_t destination, float weight) {
        m_pairs[next++] = {destination, weight};
    });
    m_sourceSize = sourceSize;
    return true;
}

bool GatheredTriangleAxis::Build(const TriangleAxis& axis, std::uint32_t destinationSize)
{
    m_first = NewArray<std::size_t>(std::size_t{destinationSize} + 1);
    if (!m_first)
        return false;
    std::fill_n(m_first.get(), std::size_t{destinationSize} + 1, 0);
    for (const TrianglePair& pair : axis.AllPairs())
        ++m_first[pair.destination + 1];
    for (std::uint32_t u = 0; u < destinationSize; ++u)
        m_first[u + 1] += m_first[u];

    m_taps = NewArray<GatheredTap>(std::max<std::size_t>(m_first[destinationSize], 1));
    const auto next = NewArray<std::size_t>(std::max<std::uint32_t>(destinationSize, 1));
    if (!m_taps || !next)
        return false;
    std::copy_n(m_first.get(), destinationSize, next.get());
    for (std::uint32_t i = 0; i < axis.SourceSize(); ++i)
        for (const TrianglePair& pair : axis.PairsOf(i))
            m_taps[next[pair.destination]++] = {i, pair.weight};
    m_destinationSize = destinationSize;
    return true;
}

}  // namespace zolk
