// The weights of the triangle filter along one axis: for every source coordinate, the destination
// coordinates its tent covers and how much of it each receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zolk {

struct TrianglePair {
    std::int32_t destination;
    float weight;
};

class TriangleAxis {
public:
    // False when either size is 0 or memory runs out. `wrap` lets the tents of the edge texels
    // spill onto the opposite side; otherwise the edge halves are clamped and count double.
    [[nodiscard]] bool Build(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap);

    std::uint32_t SourceSize() const { return m_sourceSize; }
    std::span<const TrianglePair> PairsOf(std::uint32_t source) const
    {
        return {m_pairs.get() + m_first[source], m_first[source + 1] - m_first[source]};
    }
    std::span<const TrianglePair> AllPairs() const { return {m_pairs.get(), m_first[m_sourceSize]}; }

private:
    std::uint32_t m_sourceSize = 0;
    std::unique_ptr<std::size_t[]> m_first;  // m_sourceSize + 1 offsets into m_pairs
    std::unique_ptr<TrianglePair[]> m_pairs;
};

// The same pairs seen from the destination: for each destination coordinate, the source
// coordinates that reach it, in source order (and in list order within one source coordinate), so
// that a destination texel can be summed in a register in exactly the order the scatter adds.
struct GatheredTap {
    std::uint32_t source;
    float weight;
};

class GatheredTriangleAxis {
public:
    // False when memory runs out.
    [[nodiscard]] bool Build(const TriangleAxis& axis, std::uint32_t destinationSize);

    std::uint32_t DestinationSize() const { return m_destinationSize; }
    std::span<const GatheredTap> TapsOf(std::uint32_t destination) const
    {
        return {m_taps.get() + m_first[destination], m_first[destination + 1] - m_first[destination]};
    }

private:
    std::uint32_t m_destinationSize = 0;
    std::unique_ptr<std::size_t[]> m_first;  // m_destinationSize + 1 offsets into m_taps
    std::unique_ptr<GatheredTap[]> m_taps;
};

}  // namespace zolk
