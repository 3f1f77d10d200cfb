// Span routines for volume textures, one pair per texel format.
#pragma once

#include <cstddef>

#include "platform/d3d8/raster/sampler_kernels.h"

namespace zolk::platform::raster::sampling {

// Volume textures: point sampling picks one texel of one slice; linear filtering filters the two
// nearest slices as a two-dimensional texture is filtered and then mixes them in 1/256 steps.
template <TexelFetch Fetch>
inline DWORD VolumeTexel(const Sampler& s, int x, int y, int z)
{
    if (x == kBorder || y == kBorder || z == kBorder)
        return s.border;
    return Fetch(s.level.bits + std::ptrdiff_t(z) * s.level.slicePitch, s.level.pitch, UINT(x), UINT(y));
}

// Corners of the near slice then of the far one, each top left, top right, bottom left, bottom right.
inline DWORD Trilinear(const DWORD (&t)[8], DWORD fu, DWORD fv, DWORD fw)
{
    const __m128i nearSlice = BilinearWords(t[0], t[1], t[2], t[3], fu, fv);
    const __m128i farSlice = BilinearWords(t[4], t[5], t[6], t[7], fu, fv);
    const __m128i mixed = Lerp256Words(nearSlice, farSlice, _mm_set1_epi16(short(fw)));
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

template <TexelFetch Fetch, bool Linear>
void SampleVolume(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    const float width = float(s.width), height = float(s.height), depth = float(s.depth);
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int x0[kChunk], y0[kChunk], z0[kChunk];
        if constexpr (!Linear) {
            for (int i = 0; i < n; ++i) {
                x0[i] = FloorToInt(Limit(u[start + i] * width));
                y0[i] = FloorToInt(Limit(v[start + i] * height));
                z0[i] = FloorToInt(Limit(w[start + i] * depth));
            }
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            for (int i = 0; i < n; ++i)
                out[start + i] = VolumeTexel<Fetch>(s, x0[i], y0[i], z0[i]);
        } else {
            int x1[kChunk], y1[kChunk], z1[kChunk];
            DWORD wu[kChunk], wv[kChunk], ww[kChunk];
            for (int i = 0; i < n; ++i) {
                const float fu = Limit(u[start + i] * width - 0.5f);
                const float fv = Limit(v[start + i] * height - 0.5f);
                const float fw = Limit(w[start + i] * depth - 0.5f);
                x0[i] = FloorToInt(fu);
                y0[i] = FloorToInt(fv);
                z0[i] = FloorToInt(fw);
                wu[i] = DWORD((fu - float(x0[i])) * 256.0f);
                wv[i] = DWORD((fv - float(y0[i])) * 256.0f);
                ww[i] = DWORD((fw - float(z0[i])) * 256.0f);
                x1[i] = x0[i] + 1;
                y1[i] = y0[i] + 1;
                z1[i] = z0[i] + 1;
            }
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(x1, n, s.width, s.addressU, x1);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(y1, n, s.height, s.addressV, y1);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            AddressColumn(z1, n, s.depth, s.addressW, z1);
            for (int i = 0; i < n; ++i) {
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

}  // namespace zolk::platform::raster::sampling
