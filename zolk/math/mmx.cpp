#include "zolk/math/mmx.h"

#include <mmintrin.h>

#include "platform/registry/registry.h"
#include "platform/win32/processor.h"
#include "zolk/math/direct3d_registry.h"
#include "zolk/math/mmx_state.h"

namespace zolk {

namespace {
// -1 until first asked. Racing threads all store the same answer, so no lock is needed.
LONG g_mmxAnswer = -1;
constexpr DWORD kMmxBit = 1u << 23;
}  // namespace

BOOL IsMmxAvailable()
{
    DWORD disabled = 0;
    if (ReadDirect3DDword(REG_DWORD, "DisableMMX", &disabled, sizeof(disabled)) && disabled != 0) {
        g_mmxAnswer = 0;
        return 0;
    }
    if (g_mmxAnswer < 0) {
        g_mmxAnswer = 0;
        DWORD regs[4];
        if (ExecuteCpuid(1, regs) && (regs[3] & kMmxBit) != 0) {
            // Leave the x87 register stack usable for whoever asked.
            _mm_empty();
            g_mmxAnswer = 1;
        }
    }
    return g_mmxAnswer;
}

void ResetMmxAnswerForTesting() { g_mmxAnswer = -1; }

}  // namespace zolk
