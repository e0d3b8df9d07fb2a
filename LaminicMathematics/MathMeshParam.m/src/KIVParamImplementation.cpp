// Construction, the setters, and Run.
#include "KIVParamImplementation.h"

#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVParamDbgFunctions.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <algorithm>
#include <new>
#include <optional>

using kiv::kFailure;

namespace {

constexpr std::string_view kWrongLevel = " Not  supported by The  current  level of  operator ";
constexpr std::string_view kIncoherentLists = " *** number of constrained vertices and values not coherent *** ";
constexpr std::string_view kUnknownVertex = " *** Invalid vtx Position *** ";

// The share of the Newton method in the progress.
constexpr double kNewtonStart = 1;
// Percent of a bar whose total is 100: RunStages reports 0 on entry and 100 at the end, so system
// building gets the first percent, and reconstruction and post-processing the last two.
constexpr double kNewtonEnd = 98;

} // namespace

// The configuration and the level are stored first because Init reads both, and the mesh is set
// before Init so that its trace shows the real counts.
KIVParamImplementation::KIVParamImplementation(const int* triangles, const int* neighbours, const double* coordinates,
                                               int nbTriangles, int nbVertices, KIVSoftwareConfiguration* configuration,
                                               int level)
    : _Configuration(configuration), _CodeLevel(level) {
    _Mesh.SetMesh(triangles, neighbours, coordinates, nbTriangles, nbVertices);
    Init();
}

KIVParamImplementation::KIVParamImplementation(const int* triangles, const int* neighbours, const float* coordinates,
                                               int nbTriangles, int nbVertices, int level)
    : _CodeLevel(level) {
    // The returned code is dropped, so the report does not stop the construction.
    KIV_REPORT(" Deprecated Constructor!!! Use with  double * ", kFailure);
    // Widens three floats per vertex into a member that lives as long as the mesh does. The
    // product is taken in ptrdiff_t so that a large vertex count does not overflow an int. With a
    // null pointer or no vertices the list stays empty.
    if (coordinates && nbVertices >= 1) _FloatCoords.assign(coordinates, coordinates + std::ptrdiff_t{3} * nbVertices);
    _Mesh.SetMesh(triangles, neighbours, _FloatCoords.data(), nbTriangles, nbVertices);
    Init();
}

KIVParamImplementation::KIVParamImplementation(KIVSoftwareConfiguration* configuration)
    : _Configuration(configuration) {
    Init();
}

void KIVParamImplementation::Init() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    _DebugLevel = KIVMathDebug::GetSwitch("LNQ_DebugParamOp");
    // A negative level asks for the full one, and from this version on the caller's level is
    // ignored: a passed 1 survives only under an older version.
    if (_CodeLevel < 0 || GetVersion() >= KIVZMDVersionLevel_ParameterizeOperatorLevel1) _CodeLevel = kFullLevel;
    _SolveWithRatio = GetVersion() < KIVZMDVersionLevel_ParamOpDontSolveWithRatio &&
                      KIVMathDebug::GetSwitch("LNQ_ParamOpDontSolveWithRatio") <= 0;
    if (_DebugLevel != 0) {
        if (_Configuration) out << " oooooooo ZMDLevel : " << GetVersion() << '\n';
        if (!_SolveWithRatio) out << " +++ Dont solve with ratio \n";
        out << "+++ Param level " << _CodeLevel << '\n';
        TraceMeshSize();
    }
    // Read last so that it overrides both the caller and the version. As 0 means "not forced",
    // level 0 is forced with a negative value: -1 becomes max(-1, 0) = 0.
    if (const int forced = KIVMathDebug::GetSwitch("LNQ_ParamOpLevelToTest")) {
        _CodeLevel = std::max(forced, 0);
        if (_DebugLevel != 0) out << "+++ Param Force level " << _CodeLevel << '\n';
    }
}

void KIVParamImplementation::TraceMeshSize() const {
    KIVZMDOutput::GetOut() << " +++ Triangles : " << _Mesh.GetNbTriangles() << '\n'
                           << " +++ Vertecies : " << _Mesh.GetNbVertices() << '\n';
}

bool KIVParamImplementation::HasWeakConvergence() const {
    const int version = GetVersion();
    // Two separate ranges qualify: one open-ended, one closed with both ends included.
    return version >= KIVZMDVersionLevel_ParamOpWeakConvergence ||
           (version >= KIVZMDVersionLevel_ZMDL31GAHF1 && version <= KIVZMDVersionLevel_ZMDL31GAHF10);
}

void KIVParamImplementation::SetMesh(const int* triangles, const int* neighbours, const double* coordinates,
                                     int nbTriangles, int nbVertices) {
    // The constraint lists are kept; Run checks their vertices against the mesh that is set by
    // then.
    _Mesh.SetMesh(triangles, neighbours, coordinates, nbTriangles, nbVertices);
    if (_DebugLevel != 0) TraceMeshSize();
}

int KIVParamImplementation::SetUVToInertiaPlane() {
    // Only a request: PostProcess hands it on, and does so only when no positions were prescribed.
    _OnlyPCAAxis = true;
    return 0;
}

int KIVParamImplementation::SetWeights(const double* weights, int edgeMode, int scaleMode) {
    // One weight is read for each corner, so the mesh must be set beforehand; the null and empty
    // tests come before AllFinite touches the array.
    if (!weights || _Mesh.IsEmpty() || !kiv::AllFinite(weights, _Mesh.GetNbCorners())) return KIV_REPORT_NULL(kFailure);
    _UserWeights.assign(weights, weights + _Mesh.GetNbCorners());
    _WeightsEdgeMode = edgeMode;
    _WeightsScaleMode = scaleMode;

    const auto heaviest = std::ranges::max_element(_UserWeights);
    // The reference vertex is the one at the corner with the largest weight, the first such corner
    // on a tie: weights 0, 2, 5, 5 give corner 2. When no weight is positive, corner 1 is taken.
    _RefVertex = _Mesh.GetVertex(*heaviest > 0 ? static_cast<int>(heaviest - _UserWeights.begin()) : 1);
    const KIVMathPoint p = _Mesh.GetPoint(_RefVertex);
    KIVZMDOutput::GetOut() << " Ref point idx " << _RefVertex << " Position xyz " << p.x << "  " << p.y << "  " << p.z
                           << '\n';
    return 0;
}

/// Before the mesh is set only the sign can be checked; Run checks again.
bool KIVParamImplementation::AreVertices(std::span<const int> vertices) const {
    // An empty list passes, so a run without constraints is accepted.
    return std::ranges::all_of(vertices, [&](int v) { return _Mesh.IsEmpty() ? v >= 0 : _Mesh.HasVertex(v); });
}

int KIVParamImplementation::CheckConstraintLists(const KIVRawCollint& vertices, const KIVRawColldouble& values,
                                                 int valuesPerVertex) const {
    const bool isEmptyRefused = _CodeLevel >= kFullLevel;
    // Three vertices with two values each need exactly six values. Below the full level an empty
    // vertex list is accepted, provided the values are empty too.
    if ((isEmptyRefused && vertices.Size() < 1) || values.Size() != valuesPerVertex * vertices.Size())
        return KIV_REPORT(kIncoherentLists, kFailure);
    if (!AreVertices(vertices.Items())) return KIV_REPORT(kUnknownVertex, kFailure);
    return kiv::AllFinite(values.Items().data(), values.Size()) ? 0 : KIV_REPORT_NULL(kFailure);
}

// Adds to the earlier positions, so a caller that wants to replace them must clear both lists
// first. The collections count from 1: vertex 2 takes items 3 and 4.
void KIVParamImplementation::AppendPositions(const KIVRawCollint& vertices, const KIVRawColldouble& uv) {
    _FixVertices.insert(_FixVertices.end(), vertices.begin(), vertices.end());
    for (int i = 1; i <= vertices.Size(); ++i) _FixUV.emplace_back(uv[2 * i - 1], uv[2 * i]);
    _UserPositions = true;
}

int KIVParamImplementation::SetConstrainedUV(const KIVRawCollint* vertices, const KIVRawColldouble* uv,
                                             const KIVRawColldouble* values) {
    if (_CodeLevel < kFullLevel) return KIV_REPORT(kWrongLevel, kFailure);
    if (!vertices || !uv || !values) return KIV_REPORT_NULL(kFailure);
    if (CheckConstraintLists(*vertices, *uv, 2) != 0 || CheckConstraintLists(*vertices, *values, 1) != 0)
        return kFailure;
    // Cleared only once all three lists have passed, so a refused call leaves the previous
    // constraints intact.
    _FixVertices.clear();
    _FixUV.clear();
    AppendPositions(*vertices, *uv);
    _FixValues.assign(values->begin(), values->end());
    if (_DebugLevel != 0 && !_Mesh.IsEmpty()) DumpUserPositions();
    return 0;
}

int KIVParamImplementation::SetConstrainedUV(const KIVRawCollint* vertices, const KIVRawColldouble* uv) {
    if (_CodeLevel != 1 && _CodeLevel != 2) return KIV_REPORT(kWrongLevel, kFailure);
    if (!vertices || !uv) return KIV_REPORT_NULL(kFailure);
    if (const int code = CheckConstraintLists(*vertices, *uv, 2)) return code;
    // Unlike the overload with values, repeated calls accumulate here, and _FixValues is left
    // alone.
    AppendPositions(*vertices, *uv);
    return 0;
}

int KIVParamImplementation::SetAngleAroundVtx(const KIVRawCollint& vertices, const KIVRawColldouble& angles) {
    if (_CodeLevel < kFullLevel) return KIV_REPORT(kWrongLevel, kFailure);
    if (const int code = CheckConstraintLists(vertices, angles, 1)) return code;
    // Replaces the previous angles. _UserPositions is not set, so angles alone do not switch off
    // the post-processing.
    _AngleVtxList.assign(vertices.begin(), vertices.end());
    _AngleValueList.assign(angles.begin(), angles.end());
    return 0;
}

int KIVParamImplementation::ConstrainBorderExtremities(double delta) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(delta >= 0 && delta <= KIVPI)) return KIV_REPORT("ERROR : Invalid delta angle value given.", kFailure);
    // A closed surface has no border to constrain: 0 is returned and the earlier constraints stay.
    if (_Mesh.GetNbBoundaries() == 0) return 0;
    if (_Mesh.GetNbBoundaries() < 0) return KIV_REPORT_NULL(kFailure);
    std::vector<double> angles;
    if (const int code = _Mesh.ComputeAngles(angles)) return code;

    std::vector<int> extremities;
    for (const int vertex : GetLoopOfLargestPerimeter()) {
        const double sum = _Mesh.GetSumOfAngles(vertex, angles);
        // Keeps the vertices where the border departs from a straight angle by at least delta.
        // With delta = pi/6, a 90 degree corner is kept and a sum of 170 degrees is not; with
        // delta = 0 even a straight vertex is kept.
        if (sum >= KIVPI + delta || sum <= KIVPI - delta) extremities.push_back(vertex);
    }
    ConstrainAtXYPositions(std::move(extremities), angles);
    return 1; // success, unlike the other setters: callers test for it
}

const std::vector<int>& KIVParamImplementation::GetLoopOfLargestPerimeter() const {
    // Needs at least one boundary. The last loop is the fallback when no perimeter is above zero.
    int best = _Mesh.GetNbBoundaries();
    double largest = 0;
    for (int rank = 1; rank <= _Mesh.GetNbBoundaries(); ++rank) {
        const std::vector<int>& loop = _Mesh.GetNthBoundary(rank);
        double perimeter = 0;
        // The modulo closes the loop: with four vertices, the last pass measures from vertex 3
        // back to vertex 0.
        for (std::size_t i = 0; i < loop.size(); ++i)
            perimeter += _Mesh.GetLength(loop[i], loop[(i + 1) % loop.size()]);
        // On equal perimeters the earlier loop wins.
        if (perimeter <= largest) continue;
        largest = perimeter;
        best = rank;
    }
    return _Mesh.GetNthBoundary(best);
}

// Replaces all positional constraints, even by an empty list. Each vertex is pinned at its own x
// and y, dropping z, with its present sum of angles as the value.
void KIVParamImplementation::ConstrainAtXYPositions(std::vector<int> vertices, std::span<const double> angles) {
    _FixVertices = std::move(vertices);
    _FixUV.clear();
    _FixValues.clear();
    for (const int vertex : _FixVertices) {
        _FixUV.emplace_back(_Mesh.GetPoint(vertex).x, _Mesh.GetPoint(vertex).y);
        _FixValues.push_back(_Mesh.GetSumOfAngles(vertex, angles));
    }
    _UserPositions = true;
}

bool KIVParamImplementation::IsInterrupted(KIVZMDProgressBar* bar, double progress) {
    // Without a bar nothing can interrupt. Otherwise both calls must return true for the run to go
    // on.
    if (!bar || (bar->SetProgress(progress, 100.0) && bar->SetProgress(0.0, 0.0))) return false;
    KIVZMDOutput::GetOut() << "*** WARNING : Interrupt in " << __FILE__ << " at line " << __LINE__ << '\n';
    return true;
}

int KIVParamImplementation::Run(const double* limits) {
    try {
        return RunStages(limits);
    } catch (const std::bad_alloc&) {
        // An allocation may fail in the middle of any stage, so partly filled results are dropped
        // before the failure is returned.
        ClearResult();
        return KIV_REPORT(" *** Insufficient memory *** ", kFailure);
    }
}

int KIVParamImplementation::RunStages(const double* limits) {
    // Comes before every early return, so that a stopped or refused run does not leave the
    // previous result behind.
    ClearResult();
    if (IsInterrupted(_ProgressBar.Get(), 0)) return kStopped;
    // The setters may have been called before the mesh was set, when only the sign of an index
    // could be checked.
    if (!AreVertices(_FixVertices) || !AreVertices(_AngleVtxList)) return KIV_REPORT(kUnknownVertex, kFailure);
    if (limits && !KIVParamUVBox::FromLimits(limits).IsFinite()) return KIV_REPORT_NULL(kFailure);
    // Declared at function scope so that the number lasts until the run returns and its files
    // share it.
    std::optional<KIVParamRunNumber> number; // of the files of this run
    if (_DebugLevel != 0) {
        number.emplace();
        DumpInput(limits);
    }

    if (const int code = Validate()) return code;
    if (const int code = Flatten()) return code;
    if (const int code = ReconstructUV(limits)) return code;
    // A failure is not returned at once: the final progress call is still made, and a stop there
    // takes precedence over the failure code.
    const int code = PostProcess(limits);
    if (code == 0) {
        ClearNewtonSystem();
        if (_DebugLevel != 0 && DumpResult(limits) != 0) return kFailure;
    }
    if (IsInterrupted(_ProgressBar.Get(), 100)) return kStopped;
    // Built last, from the post-processed coordinates, and only when everything before it
    // succeeded.
    return code == 0 && _ResultAsFunction ? CreateMeshMappingFunction(_MappingFunction) : code;
}

// Drops what a run produces but keeps the mesh, options and constraints, so Run can be called
// again.
void KIVParamImplementation::ClearResult() {
    ClearNewtonSystem();
    ClearPixelGrid();
    ClearDistortion();
    _UV.clear();
    _UVLimits = {};
    _AnglesFromPositions = false;
    _MappingFunction = nullptr;
}

int KIVParamImplementation::Validate() {
    // Gives all refusals the same return code, whatever the failed check returned.
    const auto refuse = [](std::string_view reason) {
        KIV_REPORT(reason, 0);
        return kFailure;
    };
    if (_Mesh.ValidateTriangles(_WithHoles)) return refuse(" Invalid Triangles found ");
    if (_Mesh.ValidateVertices()) return refuse(" Non Manifold Vertices found ");
    RankFixVertices();
    if (HasWeakConvergence() && CheckPositionConstraints() != 0) return refuse(" PositionConstraints are degenerate");
    return 0;
}

int KIVParamImplementation::Flatten() {
    if (const int code = BuildSystem()) return code;
    if (const int code = InitOptimalAngles(false)) return code;
    if (IsInterrupted(_ProgressBar.Get(), kNewtonStart)) return kStopped;
    // _Reduced is null when there is no constraint row, as for a single free triangle with no
    // interior vertex. Newer versions then skip the iteration and keep the initial angles; older
    // ones iterate anyway.
    if (_Reduced || GetVersion() < KIVZMDVersionLevel_ParamOpStabilitySolve4NoIntVtx) {
        const auto child = KIVRef<KIVZMDProgressBar>::Adopt(
            _ProgressBar ? new KIVZMDProgressBar(_ProgressBar.Get(), kNewtonStart, kNewtonEnd) : nullptr);
        if (const int code = NewtonMethod(child.Get())) return code;
    }
    return IsInterrupted(_ProgressBar.Get(), kNewtonEnd) ? kStopped : 0;
}

int KIVParamImplementation::PostProcess(const double* limits) {
    DumpUV("Before_userOpt_PostProc");
    int code = 0;
    // Prescribed positions must stay where the caller put them, so the post-processing, limits
    // included, is skipped and 0 is returned.
    if (!_UserPositions) {
        if (_DebugLevel != 0 && limits) KIVZMDOutput::GetOut() << " ------  obsolete limits definition ?\n";
        _PostProc.Init(*this, _UV, _UVLimits);
        _PostProc.SetExchangeRequest(_OnlyPCAAxis);
        code = _PostProc.Apply(limits);
    }
    if (_DebugLevel != 0) TraceLimits("After PostProc", _UVLimits);
    return code;
}
