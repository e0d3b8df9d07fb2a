/*
 * Runs work on short-lived threads and brings exceptions back to the caller. ShareTasks has its
 * workers draw task numbers from one atomic counter, so a quick worker takes more tasks.
 */
#include "KIVWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

void kiv::RunOnWorkers(int count, const std::function<void(int)>& work) {
    if (count < 1) return;
    std::vector<std::exception_ptr> errors(count);
    std::vector<std::jthread> threads; // declared last, so that unwinding joins them first
    threads.reserve(count);
    for (int worker = 0; worker < count; ++worker) {
        threads.emplace_back([&, worker] {
            try {
                work(worker);
            } catch (...) {
                // Each worker writes only its own slot, so no lock is needed. An exception that
                // left the thread would end the process.
                errors[worker] = std::current_exception();
            }
        });
    }
    // Joins every thread, so the slots are final before they are read; the lowest-numbered
    // worker's error wins.
    threads.clear();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

void kiv::ShareTasks(int threadCount, int taskCount, const std::function<void(int)>& work) {
    static const int kProcessors = static_cast<int>(std::thread::hardware_concurrency());
    std::atomic<int> next = 0;
    const auto takeTasks = [&](int /*worker*/) {
        for (int task = next++; task < taskCount; task = next++) work(task);
    };
    // With 8 threads asked for, 3 tasks and 4 processors, 3 workers start. An unknown processor
    // count is reported as 0, which leaves the work to the caller's thread.
    const int workers = std::min({threadCount, taskCount, kProcessors});
    if (workers < 2) return takeTasks(0);
    RunOnWorkers(workers, takeTasks);
}
