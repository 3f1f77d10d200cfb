// The stand-in's counterpart of the platform's own <windows.h>, for programs (the demo, examples)
// rather than for the library: modules, the window system and GDI's stock objects, beside the base
// types. A program includes <zolk/zolk.h> for the library and this header for its window; the
// testing hooks of the stand-in (ZolkPlatform*) come with the same declarations.
#pragma once

#include "platform/win32/modules.h"
#include "platform/win32/types.h"
#include "platform/window/stock_objects.h"
#include "platform/window/winuser.h"
