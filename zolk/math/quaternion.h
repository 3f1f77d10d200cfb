// The quaternion functions are declared in the public maths header.
#pragma once

#include "zolk/core/api.h"
#include "zolk/math.h"
