// Test hook for the cached MMX answer, which otherwise lives as long as the process.
#pragma once

namespace zolk {

// Forgets the cached answer, as in a fresh process.
void ResetMmxAnswerForTesting();

}  // namespace zolk
