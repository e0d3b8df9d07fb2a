// What a run tells at a non-zero debug level: reports, dumps and the record.
#include "KIVMathReport.h"
#include "KIVMathStream.h"
#include "KIVParamDbgFunctions.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>

using kiv::kFailure;

namespace {

// Corners that deviate by more than this count as faulty in CheckLSCM and have their vertices
// dumped.
constexpr double kTracedDeviationDegrees = 5e-6;
constexpr int kOpenLevel = -1; // recorded for a configuration that follows the newest release

const char* YesOrNo(bool flag) {
    return flag ? "yes\n" : "no\n";
}

void WriteVersions(KIVMathStream& stream) {
    // Both versions are settled at compile time. Only the local one goes into the stream; the
    // other is just printed.
    constexpr int kVersion = KIVZMDStreamVersionOfKIVPartSaved() >= 1700 ? 1700 : 1696;
    constexpr int kLocalVersion = kVersion == 1700 ? 2 : 1;
    KIVZMDOutput::GetOut() << " current version : " << kVersion << "\n LocalStreamVrs version : " << kLocalVersion
                           << '\n';
    stream.WriteLong(kLocalVersion);
}

void WriteCoordinates(KIVMathStream& stream, const KIVMathPoint& point) {
    // The temporary array lives until the end of the full expression, so its data stays valid
    // during the call.
    stream.WriteDouble(std::array{point.x, point.y, point.z}.data(), 3);
}

} // namespace

void KIVParamImplementation::DumpInput(const double* limits) const {
    DumpParameters(limits);
    Record("TestParamRecordIn", limits);
    WriteSTL(_Mesh.GetPoints(), _Mesh.GetTriangles(), "Input");
}

/// Fails only when the overlaps cannot be checked.
int KIVParamImplementation::DumpResult(const double* limits) {
    // Relative change of the total area: 102 in the plane for 100 in space gives 0.02, and a
    // negative value means that the flattening has shrunk the mesh.
    const double areaDistortion = _Mesh.GetArea2D(_UV) / _Mesh.GetArea3D() - 1;
    for (KIVZMDOutput* out : {&KIVZMDOutput::GetOut(), &KIVZMDOutput::GetStatus()})
        *out << (_IsRegular ? "WhithoutInScaling" : "WhithInScaling") << " Area distorsion : " << areaDistortion
             << '\n';
    Record("TestParamRecordInOut", limits);
    WriteSTL(LiftToSpace(_UV), _Mesh.GetTriangles(), "Res");
    // The overlap check is run only from debug level 2 on. Overlaps that are found are dumped but
    // do not change the return code.
    if (_DebugLevel < 2) return 0;

    unsigned char found = false;
    KIVRawCollint boundary, inner;
    if (CheckOverlap(KIVParamOperator::InnerAndBoundaryOverlap, found, &boundary, &inner) != 0) return kFailure;
    if (!found) return 0;
    KIVZMDOutput::GetOut() << " InnerOverlap : " << inner.Size() << "\n BoundaryOverlap : " << boundary.Size() / 4
                           << '\n';
    DumpOverlaps(_UV, true, inner.Items());
    DumpOverlaps(_UV, false, boundary.Items());
    return 0;
}

/// From debug level 2 on.
void KIVParamImplementation::DumpUV(std::string_view name) const {
    if (_DebugLevel >= 2) WriteSTL(LiftToSpace(_UV), _Mesh.GetTriangles(), name);
}

/// From debug level 2 on.
void KIVParamImplementation::DumpDistortion(std::string_view name) const {
    if (_DebugLevel >= 2) WritePLY(_Mesh, _UV, _VertexRatios, _Distortion.minimum, _Distortion.maximum, name);
}

// The limits are laid out as low u, low v, high u, high v, hence the pairs 0 with 2 and 1 with 3.
// A null pointer means that the user gave no box.
void KIVParamImplementation::DumpParameters(const double* limits) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "-------------------- Parameters ------------------------\n";
    out << "  -CodeLevel : " << _CodeLevel << '\n';
    _Mesh.Dump();
    if (limits)
        out << " - user2dBox : [" << limits[0] << ", " << limits[2] << "] x [" << limits[1] << ", " << limits[3]
            << "]\n";
    if (!_AngleVtxList.empty()) out << " - Angles csts : " << _AngleVtxList.size() << '\n';
    if (!_FixValues.empty())
        out << " - Fix csts : " << _FixValues.size() << '\n';
    else if (!_FixUV.empty())
        out << " - OldFix csts : " << 2 * _FixUV.size() << '\n';
    _PostProc.Dump();
    out << " - WithHoles : " << YesOrNo(_WithHoles) << " - OnlyPCAAxis : " << YesOrNo(_OnlyPCAAxis);
    out << " - IsRegular : " << YesOrNo(_IsRegular) << " - ResultAsFunction : " << YesOrNo(_ResultAsFunction);
    out << "--------------------------------------------------------\n";
}

/// The energy of the current angles, and the corner that has most of it.
void KIVParamImplementation::DumpAngleDeviation() const {
    double energy = 0, largest = 0;
    int nbLarge = 0, worst = 0;
    for (int corner = 0; corner < _NbAngles; ++corner) {
        const double difference = _X[corner] - _OptimalAngles[corner];
        // Squared difference in radians times the weight of the corner, so the maximum printed
        // below is a weighted deviation and not an angle.
        const double term = difference * difference * _AngleWeights[corner];
        energy += term;
        if (term > 1.0) ++nbLarge;
        // Ties keep the first corner. When the angles all equal their optimum, worst stays 0,
        // which still names a corner to dump.
        if (term <= largest) continue;
        largest = term;
        worst = corner;
    }
    KIVZMDOutput::GetOut() << " - AngleDev2 = " << energy << " nb greater than one =" << nbLarge << '('
                           << 100.0 * nbLarge / _NbAngles << "%)   MaxDev = " << std::sqrt(largest)
                           << "  Expected_angle " << _OptimalAngles[worst] * KIVRadianToDegree << "  on angle "
                           << worst % 3 << " in ";
    // Corner 7, for instance, is angle 1 of triangle 2: the remainder by 3 gives the angle and the
    // quotient the triangle.
    _Mesh.DumpTriangle(worst / 3);
}

// Draws the positions in the order of the boundary loop, which need not be the order in which the
// caller gave them. That takes a single boundary; with none or several it fails after the angles
// have been dumped.
int KIVParamImplementation::DumpUserPositions() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    DumpAngles(_Mesh, _FixVertices, _FixUV, _FixValues, "UserPositionCsts");
    const int nbBoundaries = _Mesh.GetNbBoundaries();
    out << "Nbboundries : " << nbBoundaries << '\n';
    if (nbBoundaries != 1) return KIV_REPORT(" *** dump ambigu *** ", kFailure);
    const std::vector<int>& loop = _Mesh.GetNthBoundary(1);
    if (loop.size() != _FixVertices.size()) out << " warning ,  all bounds are not fixed\n";

    // Ranked here so that the dump does not depend on an earlier ranking. This changes _FixRanks,
    // which is why the method is not const.
    RankFixVertices();
    std::vector<KIVMathPoint2D> outline;
    for (const int vertex : loop)
        if (_FixRanks[vertex] != kNone) outline.push_back(_FixUV[_FixRanks[vertex]]);
    out << " fixed " << outline.size() << " / " << _FixVertices.size() << '\n';
    // Closes the outline on its first point. The test on the first vertex of the loop also
    // guarantees that the outline is not empty when front() is read.
    outline.push_back(_FixRanks[loop.front()] != kNone ? outline.front() : KIVMathPoint2D(-0.0, 0));
    WriteScans(std::array{LiftToSpace(outline)}, "Fixedscans");
    return 0;
}

/// Compares the angles of the reconstruction with those that it was given.
void KIVParamImplementation::CheckLSCM() const {
    std::vector<double> angles;
    // Measures the angles on _UV, to compare them corner by corner with _OptimalAngles; the two
    // arrays must use the same numbering of corners.
    _Mesh.ComputeAngles(angles, _UV);
    double largest = 0, sum = 0, faultySum = 0;
    int nbFaulty = 0;
    std::vector<int> faultyVertices;
    std::vector<bool> isListed(_Mesh.GetNbVertices());
    for (int corner = 0; corner < _NbAngles; ++corner) {
        const double degrees = std::abs(angles[corner] - _OptimalAngles[corner]) * KIVRadianToDegree;
        largest = std::max(largest, degrees);
        sum += degrees;
        if (degrees <= kTracedDeviationDegrees) continue;
        ++nbFaulty;
        faultySum += degrees;
        const int vertex = _Mesh.GetVertex(corner);
        // Several corners share a vertex, and isListed keeps it from being dumped more than once.
        if (!isListed[vertex]) faultyVertices.push_back(vertex);
        isListed[vertex] = true;
    }
    DumpRatios(faultyVertices, {}, LiftToSpace(_UV), "lscmdevvtx");

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "\n ==== check lscm , angular deviation lscm/ abf==============\n";
    out << "\t  - maxDev : " << largest << "\n\t  - meanDev : " << sum / _NbAngles << '\n';
    // The second mean covers the faulty corners only. Dividing by at least 1 makes it 0, not NaN,
    // when there are none.
    out << "\t  - Nb angle defauts  : " << nbFaulty << '/' << _NbAngles << ' ' << 100.0 * nbFaulty / _NbAngles
        << "%  meanDevOutDev " << faultySum / std::max(nbFaulty, 1) << '\n';
    out << " ==== check lscm , angular deviation lscm/ abf End =========\n\n";
}

/// Saves the input of the run, and its result when there is one. The order of the values is a file format.
int KIVParamImplementation::Record(std::string_view name, const double* limits) const {
    KIVRef<KIVPolyMeshMappingFunction> function;
    if (_Mesh.IsEmpty() || CreateMeshMappingFunction(function) != 0) return KIV_REPORT_NULL(kFailure);
    // A negative debug level forces the actual version into the record, whatever the configuration
    // says. Otherwise an open configuration, or none, is recorded as kOpenLevel.
    const bool isClosed = _DebugLevel < 0 || (_Configuration && !_Configuration->IsOpenConfig());
    const int level = isClosed ? GetVersion() : kOpenLevel;

    KIVMathStream stream;
    std::size_t position = 0;
    short depth = 0;
    // Position and depth are handed back to CloseWriteStreamHeader, so everything that belongs to
    // the record has to be written between the two calls.
    stream.OpenWriteStreamHeader(position, depth, 1);
    WriteVersions(stream);
    if (level > 0)
        KIVZMDOutput::GetOut() << "KIVParamImplementation::Record  Closed config detected.  version : " << level
                               << '\n';
    stream.WriteLong(level);
    if (function->Stream(stream) != 0) return KIV_REPORT_NULL(kFailure); // and nothing is saved
    RecordConstraints(stream, limits);
    _PostProc.Record(stream);
    for (const bool flag : {_WithHoles, _OnlyPCAAxis, _IsRegular}) stream.WriteBoolean(flag);
    stream.CloseWriteStreamHeader(position, depth);
    return WriteRecord(stream, name);
}

// Writes the counts before the values, so that a reader knows how much follows. Vertices are saved
// by their coordinates in space and not by their index. Any change of order here must be matched
// by whatever reads the record.
void KIVParamImplementation::RecordConstraints(KIVMathStream& stream, const double* limits) const {
    stream.WriteLong(limits ? 4 : 0);
    for (const std::size_t count : {_AngleVtxList.size(), _FixVertices.size(), _FixValues.size()})
        stream.WriteLong(static_cast<int>(count));
    if (limits) stream.WriteDouble(limits, 4);
    for (std::size_t i = 0; i < _AngleVtxList.size(); ++i) {
        WriteCoordinates(stream, _Mesh.GetPoint(_AngleVtxList[i]));
        stream.WriteDouble(_AngleValueList[i]);
    }
    for (std::size_t i = 0; i < _FixVertices.size(); ++i) {
        WriteCoordinates(stream, _Mesh.GetPoint(_FixVertices[i]));
        // With no angles at all, nothing is written. Otherwise every positioned vertex gets one,
        // filled up with 0: with three vertices and two angles, the third vertex writes 0. Each
        // vertex then takes six doubles instead of five.
        if (!_FixValues.empty()) stream.WriteDouble(i < _FixValues.size() ? _FixValues[i] : 0);
        stream.WriteDouble(_FixUV[i].x);
        stream.WriteDouble(_FixUV[i].y);
    }
}
