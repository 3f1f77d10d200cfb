// Zolk: a graphics utility library for Direct3D 8, with its platform stand-in.
// The one header a user includes: the library's public entry points, types and interfaces, and the
// platform types and interfaces they take and return. Every header it brings in is installed;
// nothing else of the source tree is.
#pragma once

// Platform: Win32 base types, and the Direct3D 8 interfaces, records and constants.
#include "platform/d3d8/d3d8.h"
#include "platform/win32/types.h"

// The mark of an entry point and ZOLK_DEFAULT; result codes, their names, and muting the debug runtime.
#include "zolk/api.h"
#include "zolk/result.h"

// Filter arguments of the entry points that resample.
#include "zolk/filter.h"

// Image files: what a file holds, without decoding it.
#include "zolk/image_info.h"

// Vector, matrix, quaternion, plane and colour mathematics.
#include "zolk/math.h"
#include "zolk/math_types.h"

// Surfaces and textures: loading, requirements and creation, textures from files, mip chains,
// fills, normal maps and saving.
#include "zolk/texture.h"

// Sprites: textured screen-space quads.
#include "zolk/sprite.h"

// Text: strings in GDI fonts drawn on a device.
#include "zolk/font.h"

// Render targets: scenes rendered into surfaces, and environment maps from six rendered faces.
#include "zolk/render.h"

// Shader assembly: source text to token streams, and the buffers the results come in.
#include "zolk/shader.h"
