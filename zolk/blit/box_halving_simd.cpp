// The halving routines for 32-bit texels with four 8-bit channels, on SSE2 (part of every x86-64
// processor) and AVX2. Channels are widened to 16-bit lanes, so the sums cannot carry into a
// neighbour and the results equal the plain A8R8G8B8 routine's, X byte included.
#include <cstddef>
#include <cstring>
#include <immintrin.h>

#include "zolk/blit/box_halving.h"
#include "zolk/core/cpu.h"

namespace zolk {

namespace {

// Four destination texels from eight source texels of each of two rows.
inline __m128i HalveEight(const std::byte* top, const std::byte* bottom)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(2);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
    // Column sums of texels 0-1, 2-3, 4-5, 6-7, one texel per 64-bit half.
    const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i s23 = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(c, zero));
    const __m128i s45 = _mm_add_epi16(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i s67 = _mm_add_epi16(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(d, zero));
    // Even texels beside odd ones, then the pair sums.
    const __m128i q0 = _mm_add_epi16(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
    const __m128i q1 = _mm_add_epi16(_mm_unpacklo_epi64(s45, s67), _mm_unpackhi_epi64(s45, s67));
    const __m128i r0 = _mm_srli_epi16(_mm_add_epi16(q0, bias), 2);
    const __m128i r1 = _mm_srli_epi16(_mm_add_epi16(q1, bias), 2);
    return _mm_packus_epi16(r0, r1);
}

// The same for eight destination texels; the in-lane unpacks leave them in the order 0, 1, 4, 5,
// 2, 3, 6, 7, which one permutation puts right.
__attribute__((target("avx2"))) inline __m256i HalveSixteen(const std::byte* top, const std::byte* bottom)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(2);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 32));
    const __m256i aLo = _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(c, zero));
    const __m256i aHi = _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(c, zero));
    const __m256i bLo = _mm256_add_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i bHi = _mm256_add_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(d, zero));
    const __m256i q0 = _mm256_add_epi16(_mm256_unpacklo_epi64(aLo, aHi), _mm256_unpackhi_epi64(aLo, aHi));
    const __m256i q1 = _mm256_add_epi16(_mm256_unpacklo_epi64(bLo, bHi), _mm256_unpackhi_epi64(bLo, bHi));
    const __m256i r0 = _mm256_srli_epi16(_mm256_add_epi16(q0, bias), 2);
    const __m256i r1 = _mm256_srli_epi16(_mm256_add_epi16(q1, bias), 2);
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8);
}

inline std::uint32_t HalveOne(const std::byte* top, const std::byte* bottom)
{
    std::uint32_t t[4];
    std::memcpy(&t[0], top, 8);
    std::memcpy(&t[2], bottom, 8);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = ((t[0] >> shift) & 0xFF) + ((t[1] >> shift) & 0xFF) + ((t[2] >> shift) & 0xFF) +
            ((t[3] >> shift) & 0xFF) + 2;
        result |= (sum >> 2) << shift;
    }
    return result;
}

// Destination texels from `j` to the end of the row, four at a time and then one by one.
inline void HalveRowTail(std::byte* row, const std::byte* top, const std::byte* bottom, std::uint32_t j,
                         std::uint32_t width)
{
    for (; j + 4 <= width; j += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * j), HalveEight(top + 8 * j, bottom + 8 * j));
    for (; j < width; ++j) {
        const std::uint32_t texel = HalveOne(top + 8 * j, bottom + 8 * j);
        std::memcpy(row + 4 * j, &texel, 4);
    }
}

struct HalvingRows {
    const std::byte* top;
    const std::byte* bottom;
    std::byte* row;
};

inline HalvingRows RowsOf(void* destination, const void* source, std::int32_t sourceRowPitch,
                          std::int32_t destinationRowPitch, std::uint32_t i)
{
    const auto* top = static_cast<const std::byte*>(source) + std::ptrdiff_t{sourceRowPitch} * (2 * i);
    return {top, top + sourceRowPitch, static_cast<std::byte*>(destination) + std::ptrdiff_t{destinationRowPitch} * i};
}

}  // namespace

void HalveRgba32Sse2(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                     std::int32_t sourceRowPitch, std::int32_t destinationRowPitch)
{
    for (std::uint32_t i = 0; i < sourceHeight / 2; ++i) {
        const HalvingRows r = RowsOf(destination, source, sourceRowPitch, destinationRowPitch, i);
        HalveRowTail(r.row, r.top, r.bottom, 0, sourceWidth / 2);
    }
}

__attribute__((target("avx2"))) void HalveRgba32Avx2(void* destination, const void* source, std::uint32_t sourceWidth,
                                                     std::uint32_t sourceHeight, std::int32_t sourceRowPitch,
                                                     std::int32_t destinationRowPitch)
{
    const std::uint32_t width = sourceWidth / 2;
    for (std::uint32_t i = 0; i < sourceHeight / 2; ++i) {
        const HalvingRows r = RowsOf(destination, source, sourceRowPitch, destinationRowPitch, i);
        std::uint32_t j = 0;
        for (; j + 8 <= width; j += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.row + 4 * j),
                                HalveSixteen(r.top + 8 * j, r.bottom + 8 * j));
        HalveRowTail(r.row, r.top, r.bottom, j, width);
    }
}

bool CanHalveWithAvx2() { return UsableRowSimdTier() == RowSimdTier::Avx2; }

}  // namespace zolk
