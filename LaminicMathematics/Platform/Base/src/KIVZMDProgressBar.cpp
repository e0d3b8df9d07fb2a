/*
 * Scales a step's progress into its parent's range, up to the root bar, whose callback decides
 * whether to go on.
 */
#include "KIVZMDProgressBar.h"

#include <algorithm>
#include <utility>

KIVZMDProgressBar::KIVZMDProgressBar(KIVMathProgressCallback callback) : _callback(std::move(callback)) {}

KIVZMDProgressBar::KIVZMDProgressBar(KIVZMDProgressBar* parent, double start, double end)
    : _parent(parent), _start(start), _end(end) {}

bool KIVZMDProgressBar::SetProgress(double value, double total, bool redraw, const char* text) {
    const bool moves = total > 0;
    // In a bar from 20 to 60, value 1 of total 4 gives 30.
    if (moves) _percent = _start + (_end - _start) * std::clamp(value, 0.0, total) / total;
    // A total of 0 is passed on as 0, so the parents only poll too.
    if (_parent) return _parent->SetProgress(moves ? _percent : 0, moves ? 100 : 0, redraw, text);
    return !(_callback && _callback(_percent));
}
