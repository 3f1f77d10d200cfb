// The assembly entry points, IZolkBuffer and the assembly flags are public.
#pragma once

#include "zolk/shader.h"
