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
    bool ReadsDestination() const { return readsDestination_; }
    // Whether the result is the source itself, or source over destination by source alpha, in
    // every channel.
    bool Replaces() const { return replaces_; }
    bool BlendsBySourceAlpha() const { return blendsBySourceAlpha_; }
    // source over destination into destination, then the write mask keeps the channels not written.
    void Blend(const DWORD* source, DWORD* destination, int count) const;

private:
    BlendColumn column_ = nullptr;
    DWORD source_, destination_, op_;
    DWORD writeMask_;
    bool enabled_;
    bool readsDestination_;
    bool replaces_;
    bool blendsBySourceAlpha_;
    void Generic(const DWORD* source, DWORD* destination, int count) const;
};

}  // namespace zolk::platform::raster
