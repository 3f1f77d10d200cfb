// The render-to-surface and environment-map interfaces and their factories are public.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/render.h"
