// The transfer paths of the blit engine, in the order it tries them. Each does the whole job
// (S_OK) or declines (E_FAIL) or fails (E_OUTOFMEMORY), after which the engine tries the next.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

class Blitter;

using TransferPath = HRESULT (*)(Blitter& blitter);

HRESULT RawCopy(Blitter& blitter);
HRESULT ConvertRows(Blitter& blitter);
HRESULT FilterNone(Blitter& blitter);
HRESULT FilterPoint(Blitter& blitter);
HRESULT BoxFilter2D(Blitter& blitter);
HRESULT BoxFilter3D(Blitter& blitter);
HRESULT LinearFilter2D(Blitter& blitter);
HRESULT LinearFilter3D(Blitter& blitter);
HRESULT TriangleFilter2D(Blitter& blitter);
HRESULT TriangleFilter3D(Blitter& blitter);

}  // namespace zolk
