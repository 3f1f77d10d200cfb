// The filter argument of every entry point that resamples: one code in the low 16 bits, optionally
// combined with the flags above it.
#pragma once

#include "zolk/api.h"

#define ZOLK_FILTER_NONE 1u
#define ZOLK_FILTER_POINT 2u
#define ZOLK_FILTER_LINEAR 3u
#define ZOLK_FILTER_TRIANGLE 4u
#define ZOLK_FILTER_BOX 5u

#define ZOLK_FILTER_MIRROR_U 0x10000u
#define ZOLK_FILTER_MIRROR_V 0x20000u
#define ZOLK_FILTER_MIRROR_W 0x40000u
#define ZOLK_FILTER_DITHER 0x80000u
