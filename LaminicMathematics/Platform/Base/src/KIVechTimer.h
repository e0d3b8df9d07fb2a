#pragma once

#include <chrono>

/// A stopwatch for the figures that traces quote.
class KIVechTimer {
public:
    void _Start() {
        _start = Clock::now();
        _running = true;
    }

    void _Stop() {
        _stop = Clock::now();
        _running = false;
    }

    /// Milliseconds from the last start to the last stop, or to now while it runs.
    double _GetElapsed() const {
        return std::chrono::duration<double, std::milli>((_running ? Clock::now() : _stop) - _start).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point _start;
    Clock::time_point _stop;
    bool _running = false;
};
