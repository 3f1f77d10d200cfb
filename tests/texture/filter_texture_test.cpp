#include "texture_test_support.h"
