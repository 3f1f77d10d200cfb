// The image description and its entry points are public.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/core/api.h"
#include "zolk/image_info.h"
