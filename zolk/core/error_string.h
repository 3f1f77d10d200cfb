// ZolkGetErrorStringA/W are declared with the result codes in the public header.
#pragma once

#include "zolk/core/api.h"
#include "zolk/result.h"
