// Span routines for volume textures, one pair per texel format, and the four-pixel shortcut for
// linear filtering of 32-bit volumes.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/d3d8/raster/sampler_kernels.h"

namespace zolk::platform::raster::sampling {

// Volume textures: point sampling picks one texel of one slice; linear filtering filters the two
// nearest slices as a two-dimensional texture is filtered and then mixes them in 1/256 steps.
template <TexelFetch Fetch>
inline DWORD VolumeTexel(const Sampler& s, int x, int y, int z)
{
    // A coordinate equal to kBorder on any axis yields the sampler's border colour without
    // touching texel memory.
    if (x == kBorder || y == kBorder || z == kBorder)
        return s.border;
    // Slices are slicePitch bytes apart, so the fetch starts at slice z and Fetch places x and y
    // within it by the row pitch. Widening z first keeps the byte offset in pointer-sized
    // arithmetic.
    return Fetch(s.level.bits + std::ptrdiff_t(z) * s.level.slicePitch, s.level.pitch, UINT(x), UINT(y));
}

// Corners of the near slice then of the far one, each top left, top right, bottom left, bottom right.
inline DWORD Trilinear(const DWORD (&t)[8], DWORD fu, DWORD fv, DWORD fw)
{
    // Both slices are filtered with the same fu and fv into 16-bit words, so the two results
    // differ only in depth.
    const __m128i nearSlice = BilinearWords(t[0], t[1], t[2], t[3], fu, fv);
    const __m128i farSlice = BilinearWords(t[4], t[5], t[6], t[7], fu, fv);
    // fw, from a fraction times 256, is broadcast to every word, so each channel moves from near
    // toward far by fw/256.
    const __m128i mixed = Lerp256Words(nearSlice, farSlice, _mm_set1_epi16(short(fw)));
    // The saturating pack turns the words back into bytes, and the low four bytes, one pixel's
    // channels, are the result.
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

// Linear selects point sampling or trilinear filtering at compile time. u, v and w are normalised
// and are scaled by the level's size on each axis.
template <TexelFetch Fetch, bool Linear>
void SampleVolume(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    const float width = float(s.width), height = float(s.height), depth = float(s.depth);
    // Pixels are taken kChunk at a time so the per-axis index arrays fit on the stack, and the
    // last chunk takes the remainder.
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int x0[kChunk], y0[kChunk], z0[kChunk];
        if constexpr (!Linear) {
            for (int i = 0; i < n; ++i) {
                // In scaled coordinates texel i covers [i, i+1), so u = 0.3 on a width of 4 gives
                // 1.2 and texel 1. Each value passes through Limit before the floor.
                x0[i] = FloorToInt(Limit(u[start + i] * width));
                y0[i] = FloorToInt(Limit(v[start + i] * height));
                z0[i] = FloorToInt(Limit(w[start + i] * depth));
            }
            // Each axis's indices are rewritten in place by that axis's size and addressing mode
            // before any fetch.
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            for (int i = 0; i < n; ++i)
                out[start + i] = VolumeTexel<Fetch>(s, x0[i], y0[i], z0[i]);
        } else {
            int x1[kChunk], y1[kChunk], z1[kChunk];
            DWORD wu[kChunk], wv[kChunk], ww[kChunk];
            for (int i = 0; i < n; ++i) {
                // Subtracting 0.5 puts texel centres on integers. For example, u = 0.3 on width 4
                // gives 0.7, so x0 = 0, x1 = 1, and the weight toward x1 is 0.7 * 256, truncated
                // to 179.
                const float fu = Limit(u[start + i] * width - 0.5f);
                const float fv = Limit(v[start + i] * height - 0.5f);
                const float fw = Limit(w[start + i] * depth - 0.5f);
                x0[i] = FloorToInt(fu);
                y0[i] = FloorToInt(fv);
                z0[i] = FloorToInt(fw);
                wu[i] = DWORD((fu - float(x0[i])) * 256.0f);
                wv[i] = DWORD((fv - float(y0[i])) * 256.0f);
                ww[i] = DWORD((fw - float(z0[i])) * 256.0f);
                // The upper neighbours are formed before addressing, so x1 can equal the size
                // until AddressColumn maps it.
                x1[i] = x0[i] + 1;
                y1[i] = y0[i] + 1;
                z1[i] = z0[i] + 1;
            }
            // Lower and upper neighbours are addressed separately, so each is mapped on its own
            // under the axis mode.
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(x1, n, s.width, s.addressU, x1);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(y1, n, s.height, s.addressV, y1);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            AddressColumn(z1, n, s.depth, s.addressW, z1);
            for (int i = 0; i < n; ++i) {
                // The order matches what Trilinear expects: the near slice's four corners, then
                // the far slice's.
                const DWORD corners[8] = {
                    VolumeTexel<Fetch>(s, x0[i], y0[i], z0[i]), VolumeTexel<Fetch>(s, x1[i], y0[i], z0[i]),
                    VolumeTexel<Fetch>(s, x0[i], y1[i], z0[i]), VolumeTexel<Fetch>(s, x1[i], y1[i], z0[i]),
                    VolumeTexel<Fetch>(s, x0[i], y0[i], z1[i]), VolumeTexel<Fetch>(s, x1[i], y0[i], z1[i]),
                    VolumeTexel<Fetch>(s, x0[i], y1[i], z1[i]), VolumeTexel<Fetch>(s, x1[i], y1[i], z1[i])};
                out[start + i] = Trilinear(corners, wu[i], wv[i], ww[i]);
            }
        }
    }
}

// Linear filtering of 32-bit volumes under any addressing but the border, four pixels at a time:
// the coordinates and weights of SampleVolume, both slices filtered as Bilinear4 filters a plane
// and mixed in the same rounded 1/256 steps as Trilinear.
template <TexelFetch Fetch, DWORD AlphaFill>
void SampleVolumeLinear32(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    // Reads a 32-bit texel straight from memory with no kBorder check, since this path serves
    // every addressing mode except border. AlphaFill is ORed into every texel.
    const auto texel = [&s](int x, int y, int z) {
        DWORD t;
        std::memcpy(&t,
                    s.level.bits + std::ptrdiff_t(z) * s.level.slicePitch + std::ptrdiff_t(y) * s.level.pitch +
                        4 * std::ptrdiff_t(x),
                    4);
        return int(t | AlphaFill);
    };
    const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        // whole is n rounded down to a multiple of four. For example, n = 10 gives 8, and the last
        // two pixels go through SampleVolume.
        const int whole = n & ~3;
        alignas(16) int index[6][kChunk];  // x0, x1, y0, y1, z0, z1
        alignas(16) int weight[3][kChunk];
        const float* coordinates[3] = {u + start, v + start, w + start};
        const float sizes[3] = {float(s.width), float(s.height), float(s.depth)};
        // For each axis, TexelCoordinates4 gives four pixels' lower indices and weights at once,
        // and the upper index is the lower one plus one before addressing.
        for (int i = 0; i < whole; i += 4)
            for (int axis = 0; axis < 3; ++axis) {
                __m128i below, fraction;
                TexelCoordinates4(coordinates[axis] + i, sizes[axis], below, fraction);
                _mm_store_si128(reinterpret_cast<__m128i*>(index[2 * axis] + i), below);
                _mm_store_si128(reinterpret_cast<__m128i*>(index[2 * axis + 1] + i), _mm_add_epi32(below, one));
                _mm_store_si128(reinterpret_cast<__m128i*>(weight[axis] + i), fraction);
            }
        const int axisSizes[3] = {s.width, s.height, s.depth};
        const DWORD modes[3] = {s.addressU, s.addressV, s.addressW};
        // column / 2 picks the axis, so columns 0 and 1 use width and addressU, and so on.
        for (int column = 0; column < 6; ++column)
            AddressColumn(index[column], whole, axisSizes[column / 2], modes[column / 2], index[column]);
        for (int i = 0; i < whole; i += 4) {
            // Each row holds one corner for all four pixels, so a whole row loads as one vector
            // for Bilinear4.
            alignas(16) int t[8][4];  // near slice's four corners, then the far slice's; per pixel
            for (int k = 0; k < 4; ++k) {
                const int p = i + k;
                const int x0 = index[0][p], x1 = index[1][p], y0 = index[2][p], y1 = index[3][p];
                const int z0 = index[4][p], z1 = index[5][p];
                t[0][k] = texel(x0, y0, z0);
                t[1][k] = texel(x1, y0, z0);
                t[2][k] = texel(x0, y1, z0);
                t[3][k] = texel(x1, y1, z0);
                t[4][k] = texel(x0, y0, z1);
                t[5][k] = texel(x1, y0, z1);
                t[6][k] = texel(x0, y1, z1);
                t[7][k] = texel(x1, y1, z1);
            }
            const auto corner = [&t](int c) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t[c])); };
            const __m128i wu = _mm_load_si128(reinterpret_cast<const __m128i*>(weight[0] + i));
            const __m128i wv = _mm_load_si128(reinterpret_cast<const __m128i*>(weight[1] + i));
            const __m128i nearSlice = Bilinear4(corner(0), corner(1), corner(2), corner(3), wu, wv);
            const __m128i farSlice = Bilinear4(corner(4), corner(5), corner(6), corner(7), wu, wv);
            __m128i wLow, wHigh;
            // The depth weights must line up with the word lanes unpacked below: pixels 0 and 1 in
            // the low half, pixels 2 and 3 in the high half.
            SpreadWeights(_mm_load_si128(reinterpret_cast<const __m128i*>(weight[2] + i)), wLow, wHigh);
            const __m128i low =
                Lerp256Words(_mm_unpacklo_epi8(nearSlice, zero), _mm_unpacklo_epi8(farSlice, zero), wLow);
            const __m128i high =
                Lerp256Words(_mm_unpackhi_epi8(nearSlice, zero), _mm_unpackhi_epi8(farSlice, zero), wHigh);
            // The pack saturates back to bytes. The store is unaligned because out + start + i has
            // no alignment guarantee.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + start + i), _mm_packus_epi16(low, high));
        }
        // The remaining one to three pixels use the scalar path, which mixes in the same rounded
        // 1/256 steps.
        if (whole < n)
            SampleVolume<Fetch, true>(s, u + start + whole, v + start + whole, w + start + whole, n - whole,
                                      out + start + whole);
    }
}

}  // namespace zolk::platform::raster::sampling
