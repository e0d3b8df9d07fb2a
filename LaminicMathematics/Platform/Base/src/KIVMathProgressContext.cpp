/*
 * Maps a step's fraction through its parents up to the root, whose lock, progress and stop flag
 * serve the whole chain.
 */
#include "KIVMathProgressContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

KIVMathProgressContext::KIVMathProgressContext(KIVMathProgressCallback callback, double start, double end)
    : _callback(std::move(callback)), _start(start), _end(end) {}

KIVMathProgressContext::KIVMathProgressContext(KIVMathProgressContext* parent, double start, double end)
    : _parent(parent), _start(start), _end(end) {}

bool KIVMathProgressContext::SetProgressValue(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // A step from 0.5 to 1 that reports 0.5 passes 0.75 to its parent.
    if (_parent) return _parent->SetProgressValue(std::lerp(_start, _end, fraction));

    const std::lock_guard lock(_callbackLock);
    _reached = std::max(_reached, fraction);
    // Runs with the lock held, and std::mutex is not recursive: the callback must not report to
    // this chain itself.
    if (!_stopped && _callback) _stopped = _callback(std::lerp(_start, _end, _reached));
    return _stopped;
}

void KIVMathProgressContext::Restart() {
    if (_parent) return _parent->Restart();

    const std::lock_guard lock(_callbackLock);
    _reached = 0;
    _stopped = false;
}
