#pragma once

#include <functional>

namespace kiv {

/// Runs work(0) to work(count - 1), each on a thread of its own, and returns when all have ended.
/// What a worker throws, or the failure to start a thread, is rethrown here once all are joined.
void RunOnWorkers(int count, const std::function<void(int worker)>& work);

/// Runs work(0) to work(taskCount - 1), in any order, on at most that many threads and no more than the processor has.
/// With fewer than two, the caller's thread does it all.
void ShareTasks(int threadCount, int taskCount, const std::function<void(int task)>& work);

} // namespace kiv
