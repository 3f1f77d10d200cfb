// The mark of a public entry point and ZOLK_DEFAULT live in the public header.
#pragma once

#include "zolk/api.h"
