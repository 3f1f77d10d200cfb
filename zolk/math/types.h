// The maths records are public.
#pragma once

#include "zolk/math_types.h"
