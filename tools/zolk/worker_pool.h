// Runs a batch of independent tasks on a number of threads: each thread takes the next task in
// order until none is left, so one slow file does not hold up the others.
#pragma once

#include <cstddef>
#include <functional>

namespace zolk::tool {

// `task(index, worker)` runs once for every index below `count`; `worker` (below `workers`) says
// which thread runs it, so that each can use things of its own. With one worker everything runs
// on the calling thread.
void RunOnWorkers(std::size_t count, unsigned workers, const std::function<void(std::size_t, unsigned)>& task);

// What --jobs means without a number: every processor the process may use.
unsigned DefaultWorkerCount();

}  // namespace zolk::tool
