// GDI stock objects, of which the window system needs the brushes for window backgrounds.
#pragma once

#include "platform/win32/types.h"

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;

// Stock objects live as long as the process; deleting one is harmless and does nothing.
HGDIOBJ WINAPI GetStockObject(int i);
