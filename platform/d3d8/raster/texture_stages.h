// The fixed-function texture stages: each stage combines two arguments (diffuse, current, its
// texture, the texture factor) with one operation, for colour and for alpha separately, over a run
// of pixels at a time. The operation is chosen per stage and draw, never per pixel.
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

constexpr int kSpanChunk = 64;

struct StageInputs {
    const DWORD* diffuse;
    const DWORD* textures[kMaxTextureStages];  // null where the stage samples nothing (reads as white)
    DWORD textureFactor;
};

using ColumnOperation = void (*)(const DWORD* arg1, const DWORD* arg2, const DWORD* blend, int count, DWORD* out);

struct CompiledStage {
    ColumnOperation colorOp;  // null: the stage passes current on
    ColumnOperation alphaOp;
    DWORD colorArgs[2];
    DWORD alphaArgs[2];
    DWORD colorBlendSource;  // for the BLEND...ALPHA operations: which value's alpha weighs the arguments
    DWORD alphaBlendSource;
    bool sameForAlpha;  // the alpha half would repeat the colour half exactly
};

class TextureStages {
public:
    // Stages run up to the first whose colour operation is D3DTOP_DISABLE.
    explicit TextureStages(const RasterState& state);

    UINT ActiveStages() const { return m_count; }
    bool UsesTexture(UINT stage) const;
    // One stage computing texture times diffuse for colour and alpha: white diffuse leaves the texture.
    bool ModulatesOnlyByDiffuse() const;

    // Combines `count` (at most kSpanChunk) pixels into `out`.
    void Combine(const StageInputs& inputs, int count, DWORD* out) const;

private:
    CompiledStage m_stages[kMaxTextureStages];
    UINT m_count = 0;
};

}  // namespace zolk::platform::raster
