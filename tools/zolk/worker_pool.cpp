/*
 * Spreads count tasks over threads that all pull indices from one shared atomic counter, and picks
 * a default thread count from the process's CPU affinity.
 */
#include "worker_pool.h"

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace zolk::tool {

void RunOnWorkers(std::size_t count, unsigned workers, const std::function<void(std::size_t, unsigned)>& task)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&](unsigned worker) {
        // Each next++ hands out a distinct index, and a thread stops once the counter passes
        // count, so every index runs exactly once.
        for (std::size_t index = next++; index < count; index = next++)
            task(index, worker);
    };
    if (workers <= 1) {
        work(0);
        return;
    }
    std::vector<std::jthread> threads;
    threads.reserve(workers - 1);
    // The calling thread acts as worker 0. The jthreads join when the vector is destroyed on
    // return, so every task has finished before RunOnWorkers returns.
    for (unsigned worker = 1; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    work(0);
}

unsigned DefaultWorkerCount()
{
    cpu_set_t set;
    // The affinity mask can allow fewer processors than the machine has; hardware_concurrency may
    // return 0 when the number is unknown.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

}  // namespace zolk::tool
