#include "zolk/math/mmx.h"

#include <mmintrin.h>

#include "zolk/core/cpu.h"
#include "zolk/math/mmx_state.h"

namespace zolk {

namespace {
// -1 until first asked. Racing threads all store the same answer, so no lock is needed.
LONG g_mmxAnswer = -1;
}  // namespace

BOOL IsMmxAvailable()
{
    if (MmxDisabledBySwitch()) {
        g_mmxAnswer = 0;
        return 0;
    }
    if (g_mmxAnswer < 0) {
        g_mmxAnswer = 0;
        if (QueryCpuFeatures().mmx) {
            // Leave the x87 register stack usable for whoever asked.
            _mm_empty();
            g_mmxAnswer = 1;
        }
    }
    return g_mmxAnswer;
}

void ResetMmxAnswerForTesting() { g_mmxAnswer = -1; }

}  // namespace zolk
