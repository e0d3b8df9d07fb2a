#include "KIVWorkers.h"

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
                errors[worker] = std::current_exception();
            }
        });
    }
    threads.clear();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}
