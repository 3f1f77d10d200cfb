// The end of the pixel pipeline: comparisons (alpha and depth test), blending with the render
// target and the colour write mask. Routines are chosen once per draw.
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/target_formats.h"

namespace zolk::platform::raster {

// Clears mask[i] where !(value[i] func reference).
using CompareColumn = void (*)(const DWORD* values, DWORD reference, int count, BYTE* mask);
// As above, per pixel against stored values: keeps mask[i] where value[i] func stored[i].
using CompareColumns = void (*)(const DWORD* values, const DWORD* stored, int count, BYTE* mask);

CompareColumn FindCompareWithReference(DWORD func);
CompareColumns FindCompareColumns(DWORD func);

// Blends `source` over `destination` in place (destination becomes the result).
using BlendColumn = void (*)(const DWORD* source, DWORD* destination, int count);

class Blender {
public:
    explicit Blender(const RasterState& state);
    bool ReadsDestination() const { return m_readsDestination; }
    // Whether the result is the source itself, or source over destination by source alpha, in
    // every channel.
    bool Replaces() const { return m_replaces; }
    bool BlendsBySourceAlpha() const { return m_blendsBySourceAlpha; }
    // source over destination into destination, then the write mask keeps the channels not written.
    void Blend(const DWORD* source, DWORD* destination, int count) const;

private:
    BlendColumn m_column = nullptr;
    DWORD m_source, m_destination, m_op;
    DWORD m_writeMask;
    bool m_enabled;
    bool m_readsDestination;
    bool m_replaces;
    bool m_blendsBySourceAlpha;
    void Generic(const DWORD* source, DWORD* destination, int count) const;
};

}  // namespace zolk::platform::raster
