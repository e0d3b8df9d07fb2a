// From the flattened angles to (u, v).
#include "InertialAxis.h"
#include "KIVConformalDeformation2D.h"
#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVMathSortedArray.h"
#include "KIVParamBlocReconstruction.h"
#include "KIVParamImplementation.h"
#include "KIVParamLSCMReconstruction.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <numeric>

using kiv::kFailure;

namespace {

constexpr double kAngleToleranceDegrees = 0.01;
constexpr double kPositionTolerance = 1e-9; // times the SQUARE of the diagonal
constexpr double kFlatWeightRatio = 0.99;   // of the largest weight

int InitNoCorrectionRatioFlag() {
    return KIVMathDebug::GetSwitch("_KIVParamImplementation_NoCorrectionRatio");
}

const int NoCorrectionRatioFlag = InitNoCorrectionRatioFlag(); // read when the library is loaded

/// The mean of at least three values, without about the lowest and the highest tenth of them.
double TrimmedMean(std::span<const double> values, const KIVMathSortedArray& order) {
    const int first = (order.Size() + 9) / 10, end = (9 * order.Size() + 9) / 10 - 1;
    double sum = 0;
    for (int rank = first; rank < end; ++rank) sum += values[order[rank]];
    return sum / (end - first);
}

} // namespace

int KIVParamImplementation::ReconstructUV(const double* limits) {
    TakeFlattenedAngles();
    if (_CodeLevel == 0)
        return KIVParamBlocReconstruction(_Mesh, _OptimalAngles, _DivisionTol).Run(limits, _UV, _UVLimits);

    bool ratioFailed = false;
    if (_UserPositions && !_SolveWithRatio && CheckUnsolvedRatios(ratioFailed) != 0) return kFailure;
    if (const int code = SolveWithFixedPoints(ratioFailed)) return code;
    if (!_UserPositions) {
        DumpUV("BeforeAxisRotate");
        Rotate2DPointsToInertialAxisBis(_UV, _Mesh.GetTriangles(), _OnlyPCAAxis);
    } else if (_CodeLevel >= kFullLevel) {
        if (const int code = ratioFailed ? SolveByDeformation() : ComputeCorrection()) return code;
    }
    ComputeUVLimits();
    return limits ? 0 : CorrectScale();
}

/// Tells whether the angles, which were solved without the ratio constraints, miss them.
int KIVParamImplementation::CheckUnsolvedRatios(bool& ratioFailed) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_DebugLevel != 0) out << " ------ solve without ratios context :  try global ??\n";
    double deviation = 0;
    if (const int code = ComputeMaxAngleDeviation(_OptimalAngles, deviation)) return code;
    const bool anglesHold = deviation <= kAngleToleranceDegrees;
    if (_DebugLevel != 0) out << "\t--> Angle Csts ..... " << (anglesHold ? "ok" : "KO") << '\n';
    if (!anglesHold) {
        out << "\t---> strange !! try global solve and stop!! \n";
        return 0;
    }
    if (const int code = ComputeMaxRatioDeviation(_OptimalAngles, deviation)) return code;
    ratioFailed = deviation > kSineLawTolerance;
    if (_DebugLevel != 0) out << " \t--> Ratio Csts ..... " << (ratioFailed ? "KO" : "ok") << '\n';
    return 0;
}

/// Holds all the caller's positions when the angles agree with them, else only two vertices.
int KIVParamImplementation::SolveWithFixedPoints(bool ratioFailed) {
    std::vector<int> vertices = _FixVertices;
    std::vector<KIVMathPoint2D> uv = _FixUV;
    if ((vertices.size() < 2 || ratioFailed) && FindFixedPoints(vertices, uv) != 0) return kFailure;
    for (int i = 0; i < 2 && _DebugLevel != 0; ++i) {
        const KIVMathPoint p = _Mesh.GetPoint(vertices[i]);
        KIVZMDOutput::GetOut() << (i == 0 ? " \t--> fixed v0 : " : " \t--> fixed v1 : ") << vertices[i] << '(' << p.x
                               << ", " << p.y << ", " << p.z << ") --> (" << uv[i].x << ", " << uv[i].y << ")\n";
    }
    if (const int code = SolveLSCM(vertices, uv)) return code;
    if (_DebugLevel != 0) CheckLSCM();
    return 0;
}

/// The two ends of an edge: one from the first positioned vertex to another, or else one that keeps its length.
int KIVParamImplementation::FindFixedPoints(std::vector<int>& vertices, std::vector<KIVMathPoint2D>& uv) const {
    if (_FixVertices.empty()) {
        // The reference vertex serves as a triangle number while it can: stored results depend on this edge.
        const bool isTriangle = _RefVertex < _Mesh.GetNbTriangles();
        int corner = 3 * (isTriangle ? _RefVertex : _Mesh.GetCornersOfVertex(_RefVertex).front() / 3);
        if (_IsRegular) GetLongBoundEdge(corner);
        vertices = {_Mesh.GetVertex(corner), _Mesh.GetVertex(KIVParamMesh::Next(corner))};
        uv = {{0, 0}, {0, _Mesh.GetLength(vertices[0], vertices[1])}};
        return 0;
    }
    if (_SolveWithRatio) return KIV_REPORT(" Wrong routing  ", kFailure);
    for (const int corner : _Mesh.GetCornersOfVertex(_FixVertices.front())) {
        for (const int other : {KIVParamMesh::Next(corner), KIVParamMesh::Previous(corner)}) {
            const int rank = _FixRanks[_Mesh.GetVertex(other)];
            if (rank == kNone) continue;
            vertices = {_FixVertices.front(), _FixVertices[rank]};
            uv = {_FixUV.front(), _FixUV[rank]};
            return 0;
        }
    }
    return KIV_REPORT(" WRONG FIX POINTS ", kFailure);
}

/// The corner of the longest edge between two boundary vertices; untouched on failure.
int KIVParamImplementation::GetLongBoundEdge(int& corner) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_Mesh.GetNbInteriorVertices() == 0) {
        out << " GetLongBoundEdge to implement for a conf without  interior vertices \n";
        return kFailure;
    }
    double longest = 0;
    for (int candidate = 0; candidate < _Mesh.GetNbCorners(); ++candidate) {
        const int a = _Mesh.GetVertex(candidate), b = _Mesh.GetVertex(KIVParamMesh::Next(candidate));
        if (_Mesh.IsInterior(a) || _Mesh.IsInterior(b) || _Mesh.GetLength(a, b) <= longest) continue;
        longest = _Mesh.GetLength(a, b);
        corner = candidate;
    }
    out << " LongBoundEdge : (" << _Mesh.GetVertex(corner) << ", " << _Mesh.GetVertex(KIVParamMesh::Next(corner)) << ')'
        << " length= " << longest << '\n';
    return 0;
}

int KIVParamImplementation::SolveLSCM(std::span<const int> vertices, KIVParamMesh::UVPoints uv) {
    KIVParamLSCMReconstruction reconstruction(_Mesh, _OptimalAngles, _CodeLevel, _DivisionTol, _DebugLevel);
    return reconstruction.Init(vertices, uv) != 0 ? kFailure : reconstruction.Run(_UV);
}

/// Makes the angles of the result the working ones, and gives their deviation from the angle constraints.
int KIVParamImplementation::MeasureUVAngles(double& maxDegrees) {
    maxDegrees = 180;
    if (const int code = _Mesh.ComputeAngles(_OptimalAngles, _UV)) return code;
    return ComputeMaxAngleDeviation(_OptimalAngles, maxDegrees);
}

/// When holding the positions has spoilt the prescribed angles, flattens once more, starting from the result.
int KIVParamImplementation::ComputeCorrection() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    ComputeUVLimits();
    if (ComputeMaxUVDeviation() > kPositionTolerance * _UVLimits.Extent().SquareNorm())
        return KIV_REPORT(" +++ Big UV deviation ", kFailure);
    double deviation = 0;
    if (const int code = MeasureUVAngles(deviation)) return code;
    if (deviation <= kAngleToleranceDegrees) return 0;

    if (_DebugLevel != 0) out << " Dev before correction : " << deviation << '\n';
    DumpUV("ResBeforeCorr");
    if (const int code = InitOptimalAngles(true)) return code;
    if (const int code = NewtonMethod(nullptr)) return code;
    TakeFlattenedAngles();
    if (const int code = SolveLSCM(_FixVertices, _FixUV)) return code;
    const int code = MeasureUVAngles(deviation);
    if (_DebugLevel != 0) out << " Dev after correction : " << deviation << '\n';
    return code;
}

/// Brings every positioned vertex to its place, when only two were held.
int KIVParamImplementation::SolveByDeformation() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    DumpUV("SolveByDeformation_Init");
    if (_DebugLevel != 0) out << "+++ conformal Deformation \n";
    if (const int code = _Mesh.ComputeAngles(_OptimalAngles, _UV)) return code;
    KIVConformalDeformation2D deformation(_Mesh, _OptimalAngles, _DebugLevel);
    if (const int code = deformation.Run(_FixVertices, _FixUV, _UV)) return code;

    double angleDeviation = 0;
    MeasureUVAngles(angleDeviation);
    if (_DebugLevel == 0) return 0;
    const double uvDeviation = ComputeMaxUVDeviation();
    const auto verdict = [](double deviation) { return deviation <= 0.01 ? "\tOk\n" : "\tKO\n"; };
    out << " +++ Final Result \n";
    out << "     - AngleMaxDev " << angleDeviation << verdict(angleDeviation);
    out << "     - UV   MaxDev " << uvDeviation << verdict(uvDeviation);
    out << "     - IsTwisted  :" << (deformation.IsTwisted() ? "YES" : "NO") << '\n';
    return 0;
}

/// Scales the result so that the typical ratio of its lengths to those in space is 1.
int KIVParamImplementation::CorrectScale() {
    const auto isDivisor = [&](double value) { return std::abs(value) >= _DivisionTol; };
    DistortionSummary summary;
    const bool measured = ComputeDistortion(kLengths, summary.minimum, summary.maximum, summary.middle) == 1;
    if (!isDivisor(summary.middle)) return KIV_REPORT("division par 0 ", kFailure);
    DumpDistortion("globaldistorsionsBeforeC");

    double reference = summary.middle;
    if (_WeightsScaleMode > 0) reference = measured ? ComputeFlatZoneDistortion(summary.middle) : 0;
    if (!isDivisor(reference) || !isDivisor(1 / reference)) return KIV_REPORT("division par 0 ", kFailure);
    if (_IsRegular || _UserPositions || NoCorrectionRatioFlag != 0) return 0;
    ApplyCorrectionRatio(1 / reference, summary.minimum, summary.maximum, summary.middle);
    DumpDistortion("globaldistorsionsAfterC");
    return 0;
}

/// The typical distortion at the corners that the caller weighted most, if there are at least three.
double KIVParamImplementation::ComputeFlatZoneDistortion(double fallback) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    const double heaviest = std::max(std::ranges::max(_UserWeights), 0.0), threshold = kFlatWeightRatio * heaviest;
    out << "SeuilPlat " << threshold << "   maxstrain" << heaviest << '\n';
    std::vector<int> vertices;
    std::vector<double> ratios;
    for (int corner = 0; corner < _Mesh.GetNbCorners(); ++corner) {
        if (_UserWeights[corner] <= threshold) continue;
        vertices.push_back(_Mesh.GetVertex(corner));
        ratios.push_back(_VertexRatios[vertices.back()]);
    }
    const int count = static_cast<int>(ratios.size());
    if (count < 3) return fallback;

    const KIVMathSortedArray order(ratios.data(), count);
    const double typical = TrimmedMean(ratios, order);
    _RefVertex = vertices[order[count / 2]];
    out << "KIVParamImplementation dist = " << _VertexRatios[_RefVertex] << ' '
        << std::accumulate(ratios.begin(), ratios.end(), 0.0) / count << ' ' << typical << '\n';
    out << "KIVParamImplementation angle nbPlat '/ NbTriangles  = " << count << " '/ " << _Mesh.GetNbCorners() << '\n';
    out << "KIVParamImplementation Min/Max distortion on Flat= " << ratios[order[0]] << " / "
        << ratios[order[count - 1]] << '\n';
    return typical;
}
