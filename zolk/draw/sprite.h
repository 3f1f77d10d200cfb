// The sprite interface and its factory are public.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/math/types.h"
#include "zolk/sprite.h"
