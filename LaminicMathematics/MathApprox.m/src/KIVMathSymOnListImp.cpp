/*
 * Searches a closed ring of values for the axis about which it reads most nearly the same both
 * ways. Compute tries the positions in turn and keeps the best axis of each kind, and _kind then
 * decides which of them the getters and Dump report. The list is not copied, so it must outlive
 * the object, and Compute must run before the results mean anything.
 */
#include "KIVMathSymOnList.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 0.001;
constexpr double kNoError = 1.347e38;
constexpr double kInvalidAxisError = 6.66e35;
constexpr int kNoIndex = -66;
// In a longer list only the first 500 positions are tried, though each error still covers the
// whole ring.
constexpr int kMaxAxes = 500;
constexpr int kValuesPerLine = 10;

class KIVMathSymOnListImp final : public KIVMathSymOnList {
public:
    KIVMathSymOnListImp(const double* values, int count, short flag) : _values(values), _count(count), _flag(flag) {}

    int Compute() override;
    short IsSym() const override { return _symmetric; }
    double GetError() const override { return Chosen().error; }
    int GetAxis(int& index, short& kind) const override;
    int Dump() const override;

private:
    enum Kind : short { kArc = 0, kVertex = 1 };
    struct Axis {
        double error = kNoError;
        int index = kNoIndex;
    };

    bool HasValues() const { return _values && _count >= 1; }
    const Axis& Chosen() const { return _kind == kVertex ? _bestVertex : _bestArc; }
    double SymError(int k, Kind kind) const;
    void TryArcAxis(int k);

    const double* _values;
    int _count;
    short _flag;
    Axis _bestVertex;
    Axis _bestArc;
    // The list value at the best arc axis, which settles ties between arcs.
    double _bestArcValue = kNoError;
    Kind _kind = kArc;
    bool _symmetric = false;
};

double KIVMathSymOnListImp::SymError(int k, Kind kind) const {
    if (!_values || k < 0 || k >= _count) return kInvalidAxisError;
    double error = 0;
    // A vertex axis k lies between values k - 1 and k, while an arc axis passes through value k.
    // In 1, 2, 2, 1 vertex 0 compares 1 with 1 and 2 with 2; in 1, 2, 3, 2 arc 0 compares 2 with 2
    // and then 3 with itself. Both errors are 0.
    int forward = kind == kVertex ? k : k + 1, backward = k - 1;
    for (int step = 0; step < _count / 2; ++step) {
        // Wrapping comes before the access because the starting indexes can already be _count or
        // -1.
        if (forward == _count) forward = 0;
        if (backward < 0) backward = _count - 1;
        error += std::abs(_values[forward++] - _values[backward--]);
    }
    return error;
}

void KIVMathSymOnListImp::TryArcAxis(int k) {
    const double error = SymError(k, kArc);
    const bool better = error < _bestArc.error - kTolerance;
    // Among arcs with equal errors the smaller value wins: in 3, 2, 1, 2 both arc 0 and arc 2 have
    // error 0, and arc 2 replaces arc 0 because 1 is less than 3.
    const bool asGoodAndSmaller = error < _bestArc.error + kTolerance && _bestArcValue >= _values[k] + kTolerance;
    if (!better && !asGoodAndSmaller) return;
    _bestArc = {error, k};
    _bestArcValue = _values[k];
}

int KIVMathSymOnListImp::Compute() {
    if (!HasValues() || !_flag) return kiv::kNullInput;
    if (_count == 1) {
        _bestArc = {0, 0};
        _symmetric = true;
        return 0;
    }

    // In a list of odd length every arc axis is also a vertex axis.
    const bool even = _count % 2 == 0;
    for (int k = 0; k < std::min(_count, kMaxAxes); ++k) {
        const double vertexError = SymError(k, kVertex);
        if (vertexError < _bestVertex.error - kTolerance) _bestVertex = {vertexError, k};
        if (even) TryArcAxis(k);
        // A tie goes to the vertex; the arc must be better by more than the tolerance.
        _kind = even && _bestVertex.error > _bestArc.error + kTolerance ? kArc : kVertex;
        if (GetError() < kTolerance) _symmetric = true;
        // An exact arc axis does not stop the search, since a later arc may have a smaller value
        // or a later vertex may match it.
        if (vertexError < kTolerance) break;
    }
    return 0;
}

int KIVMathSymOnListImp::GetAxis(int& index, short& kind) const {
    index = Chosen().index;
    kind = _kind;
    return 0;
}

int KIVMathSymOnListImp::Dump() const {
    if (!HasValues()) return kiv::kNullInput;
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "[ " << _values[0];
    for (int i = 1; i < _count; ++i) out << ", " << _values[i] << (i % kValuesPerLine == 0 ? "\n" : "");
    out << " ]  " << (_symmetric ? "  IS_SYM " : "  IS_NOT_SYM ")
        << (_kind == kVertex ? " / Vertex num " : " / arc num ") << Chosen().index << " SymErr = " << GetError()
        << '\n';
    return 0;
}

} // namespace

// The caller owns the returned object.
KIVMathSymOnList* KIVCreateKIVMathSymOnList(const double* values, int n, short flag) {
    return new KIVMathSymOnListImp(values, n, flag);
}
