// The row loops of the blit engine, one per step of a BlitPlan. Each runs only where the plan
// chose it, so none declines: it does the whole job (S_OK) or fails (E_OUTOFMEMORY, a codec's
// error), after which the engine runs the plan's next step.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

class Blitter;

using TransferPath = HRESULT (*)(Blitter& blitter);

HRESULT CopyBytes(Blitter& blitter);
HRESULT CopyCompressedBlocks(Blitter& blitter);
HRESULT ConvertFusedRows(Blitter& blitter);
HRESULT ConvertCodecRows(Blitter& blitter);
HRESULT FilterNone(Blitter& blitter);
HRESULT FilterPoint(Blitter& blitter);
HRESULT HalveIntegers(Blitter& blitter);
HRESULT BoxFilter2D(Blitter& blitter);
HRESULT BoxFilter3D(Blitter& blitter);
HRESULT LinearFilter2D(Blitter& blitter);
HRESULT LinearFilter3D(Blitter& blitter);
HRESULT TriangleFilter2D(Blitter& blitter);
HRESULT TriangleFilter3D(Blitter& blitter);

}  // namespace zolk
