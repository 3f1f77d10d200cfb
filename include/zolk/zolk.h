// Zolk: a graphics utility library for Direct3D 8, with its platform stand-in.
// The one header a user includes: the library's public entry points, types and interfaces, and the
// platform types and interfaces they take and return.
#pragma once

// Platform: Win32 base types, and the Direct3D 8 interfaces, records and constants.
#include "platform/d3d8/d3d8.h"
#include "platform/win32/types.h"

// Result codes, their names, and muting the debug runtime.
#include "zolk/core/api.h"
#include "zolk/core/debug_mute.h"
#include "zolk/core/error_string.h"
#include "zolk/core/result.h"

// Filter arguments of the entry points that resample.
#include "zolk/blit/filter.h"

// Image files: what a file holds, without decoding it.
#include "zolk/image/image_info.h"

// Vector, matrix, quaternion, plane and colour mathematics.
#include "zolk/math/matrix.h"
#include "zolk/math/quaternion.h"
#include "zolk/math/types.h"
#include "zolk/math/vector.h"

// Surfaces and textures: loading, requirements and creation, textures from files, mip chains.
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_filtering.h"
#include "zolk/texture/texture_from_file.h"
#include "zolk/texture/texture_requirements.h"
#include "zolk/texture/texture_saving.h"
