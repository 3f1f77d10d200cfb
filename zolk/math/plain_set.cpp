/*
 * Fills PlainMathTable at compile time with the zolk::plain function named by each slot.
 */
#include "zolk/math/plain_set.h"

namespace zolk {

#define ZOLK_PLAIN_SLOT(slot, Name) .Name = &plain::Name,
constinit const MathImplementationSet PlainMathTable = {ZOLK_MATH_SLOTS(ZOLK_PLAIN_SLOT)};
#undef ZOLK_PLAIN_SLOT

}  // namespace zolk
