#pragma once

#include "KIVRef.h"
#include "KIVRefCounted.h"

#include <atomic>
#include <functional>
#include <mutex>

/// Told how far a computation has come; returns true to stop it. It may be called from a worker thread, one call at a
/// time, and its values never decrease during one computation.
using KIVMathProgressCallback = std::function<bool(double progress)>;

/// Reports the progress of a computation to its caller, and carries a request to stop back. The count starts at 0.
class KIV_EXPORT KIVMathProgressContext : public KIVRefCounted {
public:
    /// The callback, which may be empty, sees values from start to end.
    KIVMathProgressContext(KIVMathProgressCallback callback, double start, double end);
    /// The context of a step that spans the fractions start to end of its parent, on which it holds a reference.
    KIVMathProgressContext(KIVMathProgressContext* parent, double start, double end);

    /// Reports a fraction from 0 to 1; one below the progress already reached only polls. True means stop, and from
    /// then on every context of the same callback answers true without calling it.
    bool SetProgressValue(double fraction);

    /// Whether a stop has been requested; does not call the callback.
    bool IsInterrupted() const { return _parent ? _parent->IsInterrupted() : _stopped.load(); }

    /// Forgets the progress reached and the request to stop, before another computation.
    void Restart();

private:
    KIVMathProgressCallback _callback;
    KIVRef<KIVMathProgressContext> _parent;
    double _start;
    double _end;
    std::mutex _callbackLock;
    double _reached = 0;
    std::atomic<bool> _stopped = false;
};
