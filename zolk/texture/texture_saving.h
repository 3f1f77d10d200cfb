// Declared in the public texture header.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/image/image_info.h"
#include "zolk/texture.h"
