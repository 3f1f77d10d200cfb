// The vector, plane and colour functions are declared in the public maths header.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/core/api.h"
#include "zolk/math.h"
