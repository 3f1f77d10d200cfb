// The row arithmetic of the normal map: heights from decoded texels, and one row of normals from
// three rows of heights.
#pragma once

#include "platform/win32/types.h"
#include "zolk/core/color.h"

namespace zolk {

// A row of heights holds width + 2 entries: entry 0 is the neighbour left of texel 0, entries 1 to
// width the texels, entry width + 1 the neighbour right of the last texel.
enum class EdgeMode {
    Wrap,  // the neighbours beyond an edge are the texels of the opposite edge
    // Beyond an edge the heights continue in a straight line from the two texels inside it, so the
    // central difference there equals the one-sided difference toward the inside; a single texel
    // continues flat.
    Extend,
};

// Reads `channel` (a ZOLK_CHANNEL_* value) of each texel into entries 1 to width and fills the two
// edge entries.
void ReadHeightRow(const ZolkColor* texels, UINT width, DWORD channel, EdgeMode edges, float* heights);

// The row beyond the first or last row under EdgeMode::Extend: 2 * edge - inside, entry by entry.
void ExtendHeightRow(const float* edge, const float* inside, UINT width, float* beyond);

struct NormalRowOptions {
    float amplitude;
    bool invertSign;
    bool occlusion;
    // Normalise four texels at a time with the arithmetic of the SSE sets' ZolkVec3Normalize; only
    // where PackedNormaliseIsBound says that is the routine the entry point calls.
    bool packed = false;
};

// Whether ZolkVec3Normalize is bound to the SSE or SSE2 set's routine (binding it if need be).
bool PackedNormaliseIsBound();

// The normal-map texels of the current row, as (n + 1) / 2 (or (1 - n) / 2 with invertSign) in
// red, green and blue and the occlusion term (or 1) in alpha.
void ComputeNormalRow(const float* above, const float* current, const float* below, UINT width,
                      const NormalRowOptions& options, ZolkColor* out);
// The same row, one ZolkVec3Normalize call per texel whatever `packed` says: the plain statement of
// the arithmetic that the packed rows must match bit for bit.
void ComputeNormalRowPerTexel(const float* above, const float* current, const float* below, UINT width,
                              const NormalRowOptions& options, ZolkColor* out);

}  // namespace zolk
