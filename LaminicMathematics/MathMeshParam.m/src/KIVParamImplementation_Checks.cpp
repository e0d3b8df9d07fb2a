// How well a set of angles meets the constraints.
#include "KIVMathReport.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"

#include <algorithm>

using kiv::kFailure;

namespace {

constexpr double kAngleToleranceRatio = 0.005; // of the smallest optimal angle
// In radians. It only decides which vertices ComputeMaxAngleDeviation prints; smaller deviations
// still enter the maximum.
constexpr double kTracedAngleDeviation = 1e-6;

/// The deviations of one family of constraints.
class Deviations {
public:
    explicit Deviations(double threshold) : _threshold(threshold) {}

    // The first deviation is taken as the worst whatever its value, so _place names a constraint
    // of the family even when every deviation is 0. Among equal deviations the earliest keeps the
    // place.
    void Add(double deviation, int place) {
        ++_size;
        // Written as a negation so that a NaN deviation counts as above the threshold instead of
        // passing.
        if (!(deviation <= _threshold)) ++_nbAbove;
        if (_size > 1 && !(deviation > _largest)) return;
        _largest = deviation;
        _place = place;
    }

    bool IsEmpty() const { return _size == 0; }
    bool IsOk() const { return _nbAbove == 0; }
    int GetWorstPlace() const { return _place; }

    // Leaves the line open: the caller appends the place and the end of line. The unit converts
    // only the printed maximum. The percentage divides by _size, so the family must not be empty.
    KIVZMDOutput& Trace(std::string_view label, double unit) const {
        return KIVZMDOutput::GetOut() << label << (IsOk() ? "ok" : "KO!!!") << "  nb devi=" << _nbAbove << '('
                                      << _nbAbove * 100.0 / _size << "%) "
                                      << "  max dev =" << _largest * unit;
    }

private:
    double _threshold;
    int _size = 0;
    int _nbAbove = 0;
    double _largest = 0;
    int _place = 0;
};

/// By how much the lengths around a vertex miss their ratio, relatively.
double LengthMismatch(double sineLawSum, double rate) {
    // Both arguments are logarithms, so the exponential is the actual ratio over the wanted one.
    // With a sum of 0.05 and a rate of 0 the mismatch is |1 - exp(0.05)|, about 0.051.
    return std::abs(1 - std::exp(sineLawSum - rate));
}

} // namespace

/// Checks the current angles against each family of constraints.
int KIVParamImplementation::CheckNewtonConstraints(int iteration, bool* allOk) const {
    // Cleared first, so that a return on failure cannot leave the flag set. The return code tells
    // whether the checks could be computed; unmet constraints still return 0 and show only in the
    // flag.
    if (allOk) *allOk = false;
    if (_DebugLevel >= 2) {
        KIVZMDOutput::GetOut() << " ITER : " << iteration << '\n';
        DumpAngleDeviation();
    }
    bool ok = true;
    CheckTriangleConstraints(ok);
    // A family that is not met does not stop the next ones, so the trace covers them too; only a
    // non-zero code cuts the chain short.
    if (CheckPlanarityConstraints(ok) != 0 || CheckReconstructionConstraints(ok) != 0 ||
        CheckAnglesConstraints(ok) != 0 || CheckRatioConstraints(ok) != 0)
        return kFailure;
    if (allOk) *allOk = ok;
    return 0;
}

/// Like the checks that follow, clears the flag when a constraint is not met.
void KIVParamImplementation::CheckTriangleConstraints(bool& ok) const {
    Deviations deviations(kAngleToleranceRatio * _MinOptimalAngle);
    // Triangle t owns the corners 3t, 3t + 1 and 3t + 2: corner 6 starts triangle 2, and corner /
    // 3 is the place that DumpTriangle takes.
    for (int corner = 0; corner < _NbAngles; corner += 3)
        deviations.Add(std::abs(_X[corner] + _X[corner + 1] + _X[corner + 2] - KIVPI), corner / 3);
    ok = ok && deviations.IsOk();
    if (_DebugLevel < 2) return;
    deviations.Trace(" - Triangle Constraints ", KIVRadianToDegree) << " in ";
    _Mesh.DumpTriangle(deviations.GetWorstPlace());
}

int KIVParamImplementation::CheckPlanarityConstraints(bool& ok) const {
    return CheckVertexConstraints(" - Planarity Constraints ", {.isInterior = true, .isSineLaw = false}, ok);
}

int KIVParamImplementation::CheckReconstructionConstraints(bool& ok) const {
    return CheckVertexConstraints(" - Reconstruction Constraints ", {.isInterior = true, .isSineLaw = true}, ok);
}

int KIVParamImplementation::CheckAnglesConstraints(bool& ok) const {
    return CheckVertexConstraints(" - Angles Constraints ", {.isInterior = false, .isSineLaw = false}, ok);
}

int KIVParamImplementation::CheckRatioConstraints(bool& ok) const {
    return CheckVertexConstraints(" - Ratio Constraints ", {.isInterior = false, .isSineLaw = true}, ok);
}

// Picks from _Rows the rows of one kind of sum and one kind of vertex, then compares the sum
// around each vertex with the row's target. Angle sums are compared in radians, sine-law sums as
// logarithms through LengthMismatch.
int KIVParamImplementation::CheckVertexConstraints(std::string_view label, RowFamily family, bool& ok) const {
    const bool isSineLaw = family.isSineLaw;
    Deviations deviations(isSineLaw ? kSineLawTolerance : kAngleToleranceRatio * _MinOptimalAngle);
    for (const ConstraintRow& row : _Rows) {
        if (row.isSineLaw != isSineLaw || _Mesh.IsInterior(row.vertex) != family.isInterior) continue;
        double sum = 0;
        if (isSineLaw) {
            if (const int code = RatioAroundVertex(row.vertex, GetAngles(), sum)) return code;
        } else {
            sum = _Mesh.GetSumOfAngles(row.vertex, GetAngles());
            if (sum <= 0) return KIV_REPORT(" *** SumAngles<=0 *** ", kFailure);
        }
        deviations.Add(isSineLaw ? LengthMismatch(sum, row.target) : std::abs(sum - row.target), row.vertex);
    }
    ok = ok && deviations.IsOk();
    // Returning on an empty family also keeps Trace from dividing by zero.
    if (_DebugLevel < 2 || deviations.IsEmpty()) return 0;
    const KIVMathPoint p = _Mesh.GetPoint(deviations.GetWorstPlace());
    deviations.Trace(label, isSineLaw ? 100 : KIVRadianToDegree)
        << (isSineLaw ? "% at vertex " : " at vertex ") << deviations.GetWorstPlace() << '(' << p.x << ", " << p.y
        << ',' << p.z << ")\n";
    return 0;
}

// By the law of sines, sin(next) / sin(previous) is the edge towards the previous corner over the
// edge towards the next one. Around the vertex the shared edges cancel, which leaves the ratio of
// the two border edges at a boundary vertex, and a ratio of 1, so a sum of 0, at an interior
// vertex of a flat mesh.
int KIVParamImplementation::RatioAroundVertex(int vertex, std::span<const double> angles, double& sum) const {
    sum = 0;
    for (const int corner : _Mesh.GetCornersOfVertex(vertex)) {
        const double next = std::sin(angles[KIVParamMesh::Next(corner)]);
        const double previous = std::sin(angles[KIVParamMesh::Previous(corner)]);
        // Angles close to 0 or pi have a sine that can serve neither as divisor nor as argument of
        // the logarithm, so both sines are tested.
        if (next < _DivisionTol || previous < _DivisionTol) return KIV_REPORT(" *** Division by 0 *** ", kFailure);
        sum += std::log(next / previous);
    }
    return 0;
}

int KIVParamImplementation::ComputeMaxAngleDeviation(std::span<const double> angles, double& maxDegrees) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    // Preset to 180 so that a failure below does not look like a small deviation. Without angle
    // constraints there is nothing to miss, hence 0.
    maxDegrees = _AngleCstVertex.empty() ? 0 : 180;
    if (_AngleCstVertex.empty()) return 0;
    double largest = 0;
    for (std::size_t i = 0; i < _AngleCstVertex.size(); ++i) {
        const int vertex = _AngleCstVertex[i];
        const double sum = _Mesh.GetSumOfAngles(vertex, angles), deviation = std::abs(sum - _AngleTargets[i]);
        if (sum <= 0) return KIV_REPORT(" *** SumAngles <=0 *** ", kFailure);
        largest = std::max(largest, deviation);
        if (_DebugLevel == 0 || deviation <= kTracedAngleDeviation) continue;
        const KIVMathPoint p = _Mesh.GetPoint(vertex);
        out << " ..... Vtx " << vertex << ", Dev " << deviation * KIVRadianToDegree
            << " expected: " << _AngleTargets[i] * KIVRadianToDegree << ", res: " << sum * KIVRadianToDegree << ", p "
            << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    maxDegrees = largest * KIVRadianToDegree;
    if (_DebugLevel != 0) out << " +++ Angle Dev : " << maxDegrees << '\n';
    return 0;
}

int KIVParamImplementation::ComputeMaxRatioDeviation(std::span<const double> angles, double& deviation) const {
    deviation = 0;
    for (std::size_t i = 0; i < _RatioCstVertex.size(); ++i) {
        double sum = 0;
        if (const int code = RatioAroundVertex(_RatioCstVertex[i], angles, sum)) return code;
        deviation = std::max(deviation, LengthMismatch(sum, _RatioRates[i]));
    }
    if (_DebugLevel != 0 && !_RatioCstVertex.empty())
        KIVZMDOutput::GetOut() << " +++ Ratio Dev : " << deviation << " -- >% " << 100 * deviation << '\n';
    return 0;
}

double KIVParamImplementation::ComputeMaxUVDeviation() const {
    double largest = 0;
    // _FixUV runs parallel to _FixVertices, whereas _UV is indexed by vertex.
    for (std::size_t i = 0; i < _FixVertices.size(); ++i)
        largest = std::max(largest, _UV[_FixVertices[i]].DistanceTo(_FixUV[i]));
    if (_DebugLevel != 0) KIVZMDOutput::GetOut() << " ++++ check uv fixed MaxDev " << largest << '\n';
    return largest;
}
