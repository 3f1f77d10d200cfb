// Plain samplers for cube and volume textures, written from the platform's rules rather than from
// the rasteriser's code, and the screen-filling quads the tests draw them with: every coordinate
// is a small binary fraction, so the value at each pixel centre is known exactly.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster::testing {

// One level of one cube face, or one volume level: texels as 0xAARRGGBB, x fastest, then y, then z.
struct ReferenceImage {
    int width = 1, height = 1, depth = 1;
    std::vector<DWORD> texels;

    DWORD At(int x, int y, int z = 0) const { return texels[(size_t(z) * height + y) * width + x]; }
};

// A texel value that differs between neighbours in every channel.
inline DWORD Scrambled(DWORD seed) { return (seed + 1) * 0x9E3779B9u ^ (seed * 0x85EBCA6Bu >> 7); }

inline ReferenceImage ScrambledImage(int width, int height, int depth, DWORD seed)
{
    ReferenceImage image{width, height, depth, {}};
    image.texels.resize(size_t(width) * height * depth);
    for (size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = Scrambled(seed * 7919u + DWORD(i));
    return image;
}

// Where the platform puts a direction on the cube: the face whose axis is largest (x before y
// before z on ties, zero counted as positive), and on that face s and t from the two other axes,
// each divided by the major one. These are the directions of the texel centres of a cube map
// filled face by face, turned around.
struct FaceAxes {
    int major;
    int sAxis;
    float sSign;
    int tAxis;
    float tSign;
};
constexpr FaceAxes kFaceAxes[6] = {
    {0, 2, -1.0f, 1, -1.0f},  // +x
    {0, 2, +1.0f, 1, -1.0f},  // -x
    {1, 0, +1.0f, 2, +1.0f},  // +y
    {1, 0, +1.0f, 2, -1.0f},  // -y
    {2, 0, +1.0f, 1, -1.0f},  // +z
    {2, 0, -1.0f, 1, -1.0f},  // -z
};

struct FacePosition {
    int face;
    float s, t;
};

inline FacePosition ReferenceFace(const float d[3])
{
    int major = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(d[k]) > std::fabs(d[major]))
            major = k;
    const int face = 2 * major + (d[major] >= 0.0f ? 0 : 1);
    const FaceAxes& axes = kFaceAxes[face];
    const float m = std::fabs(d[major]);
    return {face, (axes.sSign * d[axes.sAxis] / m + 1.0f) / 2.0f, (axes.tSign * d[axes.tAxis] / m + 1.0f) / 2.0f};
}

// Filtering weighs in 1/256 steps and rounds after each axis.
inline DWORD Mix256(DWORD a, DWORD b, DWORD weight)
{
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - weight) + cb * weight + 128) / 256) << shift;
    }
    return out;
}

// The texel below a coordinate and the weight of the next one, for linear filtering.
struct LinearTap {
    int index;
    DWORD weight;
};
inline LinearTap Tap(float coordinate, int size)
{
    const float f = coordinate * float(size) - 0.5f;
    const float below = std::floor(f);
    return {int(below), DWORD((f - below) * 256.0f)};
}

// Cube faces clamp at their edges.
inline int ClampTo(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

inline DWORD ReferenceCube(const std::array<ReferenceImage, 6>& faces, bool linear, const float d[3])
{
    const FacePosition p = ReferenceFace(d);
    const ReferenceImage& face = faces[size_t(p.face)];
    const int size = face.width;
    if (!linear)
        return face.At(ClampTo(int(std::floor(p.s * float(size))), size),
                       ClampTo(int(std::floor(p.t * float(size))), size));
    const LinearTap u = Tap(p.s, size), v = Tap(p.t, size);
    const int x0 = ClampTo(u.index, size), x1 = ClampTo(u.index + 1, size);
    const int y0 = ClampTo(v.index, size), y1 = ClampTo(v.index + 1, size);
    return Mix256(Mix256(face.At(x0, y0), face.At(x1, y0), u.weight),
                  Mix256(face.At(x0, y1), face.At(x1, y1), u.weight), v.weight);
}

constexpr int kOutside = -1;  // the border colour

inline int AddressOf(int i, int size, DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
        return ((i % size) + size) % size;
    case D3DTADDRESS_MIRROR: {
        const int period = ((i % (2 * size)) + 2 * size) % (2 * size);
        return period < size ? period : 2 * size - 1 - period;
    }
    case D3DTADDRESS_CLAMP:
        return ClampTo(i, size);
    case D3DTADDRESS_BORDER:
        return i < 0 || i >= size ? kOutside : i;
    case D3DTADDRESS_MIRRORONCE:
        return ClampTo(i < 0 ? -1 - i : i, size);
    }
    return kOutside;
}

struct VolumeAddressing {
    DWORD u, v, w;
    DWORD border;
};

inline DWORD ReferenceVolume(const ReferenceImage& volume, const VolumeAddressing& mode, bool linear, const float c[3])
{
    const auto texel = [&](int x, int y, int z) {
        x = AddressOf(x, volume.width, mode.u);
        y = AddressOf(y, volume.height, mode.v);
        z = AddressOf(z, volume.depth, mode.w);
        return x == kOutside || y == kOutside || z == kOutside ? mode.border : volume.At(x, y, z);
    };
    if (!linear)
        return texel(int(std::floor(c[0] * float(volume.width))), int(std::floor(c[1] * float(volume.height))),
                     int(std::floor(c[2] * float(volume.depth))));
    const LinearTap u = Tap(c[0], volume.width), v = Tap(c[1], volume.height), w = Tap(c[2], volume.depth);
    const auto slice = [&](int z) {
        return Mix256(Mix256(texel(u.index, v.index, z), texel(u.index + 1, v.index, z), u.weight),
                      Mix256(texel(u.index, v.index + 1, z), texel(u.index + 1, v.index + 1, z), u.weight), v.weight);
    };
    return Mix256(slice(w.index), slice(w.index + 1), w.weight);
}

// Three texture coordinates that change linearly over the screen: at screen position (x, y) they
// are origin + (x + 0.5) perPixelX + (y + 0.5) perPixelY, so `origin` at the target's top-left
// corner (-0.5, -0.5) and pixel (x, y) is sampled at its centre (x, y).
struct CoordinateRamp {
    float origin[3];
    float perPixelX[3];
    float perPixelY[3];

    void At(float x, float y, float out[3]) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = origin[k] + (x + 0.5f) * perPixelX[k] + (y + 0.5f) * perPixelY[k];
    }
};

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0).
struct TLVertex3 {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v, w;
};
constexpr DWORD kTLVertex3Format = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// A fan of two triangles covering a width x height target, its corners carrying the ramp.
inline std::vector<TLVertex3> RampQuad(UINT width, UINT height, const CoordinateRamp& ramp)
{
    std::vector<TLVertex3> quad;
    const float corners[4][2] = {{-0.5f, -0.5f},
                                 {float(width) - 0.5f, -0.5f},
                                 {float(width) - 0.5f, float(height) - 0.5f},
                                 {-0.5f, float(height) - 0.5f}};
    for (const auto& corner : corners) {
        float c[3];
        ramp.At(corner[0], corner[1], c);
        quad.push_back({corner[0], corner[1], 0.5f, 1.0f, 0xFFFFFFFF, c[0], c[1], c[2]});
    }
    return quad;
}

}  // namespace zolk::platform::raster::testing
