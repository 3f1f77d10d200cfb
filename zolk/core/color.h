// ZolkColor is public, with the maths records.
#pragma once

#include "zolk/math_types.h"
