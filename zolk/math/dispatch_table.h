// The process-wide table through which every dispatched maths entry point calls.
#pragma once

#include <atomic>

#include "zolk/math/dispatch.h"

namespace zolk {

// Every value a slot ever holds is a complete implementation of its function or its first-call stub,
// so a call racing with a binding always reaches a working function. Relaxed atomic loads compile to
// plain moves: a bound call is one load and one indirect jump.
struct MathDispatchTable {
#define ZOLK_MATH_TABLE_MEMBER(slot, Name) std::atomic<decltype(&::Zolk##Name)> Name;
    ZOLK_MATH_SLOTS(ZOLK_MATH_TABLE_MEMBER)
#undef ZOLK_MATH_TABLE_MEMBER
};

// Hidden, so that an entry point reaches its slot relative to its own address: one indirect jump.
extern __attribute__((visibility("hidden"))) MathDispatchTable g_mathDispatchTable;

}  // namespace zolk

// The implementation a dispatched entry point calls now.
#define ZOLK_MATH_BOUND(Name) ::zolk::g_mathDispatchTable.Name.load(std::memory_order_relaxed)
