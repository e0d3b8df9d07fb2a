#pragma once

#include "KIVBaseUnknown.h"
#include "KIVMathProgressContext.h"

/// Shows how far an operator has come, in percent, and lets the caller stop it. The count starts at 1.
///
/// Unlike a KIVMathProgressContext it serves one thread and remembers no request to stop, so one bar can follow any
/// number of computations.
class KIV_EXPORT KIVZMDProgressBar : public KIVBaseUnknown {
public:
    /// The callback, which may be empty, sees values from 0 to 100 and returns true to stop.
    explicit KIVZMDProgressBar(KIVMathProgressCallback callback = {});
    /// The bar of a step that spans the percentages start to end of its parent, on which it holds a reference.
    KIVZMDProgressBar(KIVZMDProgressBar* parent, double start, double end);

    /// Moves the bar to value / total; a total of 0 leaves it where it is and only polls. False means stop.
    /// The last two arguments are for a derived bar that draws itself.
    virtual bool SetProgress(double value, double total, bool redraw = false, const char* text = nullptr);

private:
    KIVMathProgressCallback _callback;
    KIVRef<KIVZMDProgressBar> _parent;
    double _start = 0;
    double _end = 100;
    double _percent = 0;
};
