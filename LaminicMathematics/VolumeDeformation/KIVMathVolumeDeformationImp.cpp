#include "KIVMathVolumeDeformationImp.h"

#include "KIVMathBox.h"
#include "KIVMathReport.h"
#include "KIVWorkers.h"
#include "VoxelLinkAssembler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

using kiv::kFailure;

namespace {

constexpr double kSolveTolerance = 0.01;
constexpr int kMaxIterations = 50;
constexpr double kRelaxation = 0.95;
constexpr const char* kSolveType = "ConjugateGradientSSOR";
constexpr int kUnknownsPerVoxel = VoxelLinkAssembler::kUnknownsPerVoxel;

} // namespace

KIVMathVolumeDeformation* KIVMathVolumeDeformation::Create(const KIVMVDPoints& points, int maxPointsPerLeaf, int depth,
                                                           bool refine, int threadCount) {
    return new KIVMathVolumeDeformationImp(points, maxPointsPerLeaf, depth, refine, threadCount);
}

KIVMathVolumeDeformationImp::KIVMathVolumeDeformationImp(const KIVMVDPoints& points, int maxPointsPerLeaf, int depth,
                                                         bool refine, int threadCount)
    : _points(points), _maxPointsPerLeaf(maxPointsPerLeaf), _depth(depth), _refine(refine),
      _threadCount(std::max(threadCount, 1)) {}

void KIVMathVolumeDeformationImp::SetDualPts(const KIVMVDPointMap* targets, const std::vector<int>* labels) {
    _targets = targets;
    _labels = labels;
    _bounce = true;
}

void KIVMathVolumeDeformationImp::Initialize(KIVMathMarshFunction** implicitFunction, const KIVMathBox* box,
                                             double lowValue, double highValue, const std::vector<bool>* mask) {
    if (_state != State::Created) return;
    _state = State::Failed; // unless the end is reached
    KIVZMDOutput::GetOut() << " \n";
    Trace("Initialize") << " Start " << '\n';
    if (!HasSoundInput(box)) {
        Trace("Initialize") << " No box, no points, or coordinates that are not finite " << '\n';
        return;
    }
    if (!HasCarriedExtent()) {
        Trace("Initialize") << " Points too close together: the squares of their distances vanish " << '\n';
        return;
    }

    const std::vector<bool> all(_points.size(), true);
    _tree.Build(&_points, _maxPointsPerLeaf, 0.0, _depth, true, mask ? mask : &all);
    if (_tree.CreateVoxels(implicitFunction, box, lowValue, highValue) != 0) return;
    if (_targets) _tree.SetDualPts(_targets, _labels);
    for (const auto& voxel : _tree.GetVoxels()) _voxels.push_back(voxel.get());
    _activeCount = static_cast<int>(_voxels.size());
    _system.SetParameters(kSolveTolerance, kMaxIterations, kRelaxation);

    Trace("Initialize") << " End " << '\n';
    _state = State::Initialized;
}

bool KIVMathVolumeDeformationImp::HasSoundInput(const KIVMathBox* box) const {
    // The bound keeps every sum and difference of coordinates finite.
    const auto isSound = [](const KIVMVDPoint& point) {
        return std::ranges::all_of(point, [](double x) { return std::abs(x) < KIVMathInfinite; });
    };
    return box && !_points.empty() && std::ranges::all_of(_points, isSound) &&
           (!_targets || std::ranges::all_of(*_targets, [&](const auto& entry) { return isSound(entry.second); }));
}

// The field is fitted in the frame where the voxel centre farthest from the middle of them all lies at distance 1, a
// distance found from its square. Once the root is divided, the voxels that hold the points at the two ends of the
// longest extent have centres half of it apart or more, so one of them lies a quarter of it or more from the middle.
// Where even the square of that quarter rounds to zero, no frame is found, every centre merges into one and the targets
// are missed by their own size; above it the frame is found, if roughly, and the fit holds. An undivided root is one
// voxel, whose field is constant.
bool KIVMathVolumeDeformationImp::HasCarriedExtent() const {
    KIVMathBox bounds;
    for (const KIVMVDPoint& point : _points) bounds.AddInside(kiv::FromArray(point));
    const KIVMathVector extent = bounds.GetExtent();
    const double quarter = std::max({extent.x, extent.y, extent.z}) / 4;
    return quarter == 0 || quarter * quarter > 0;
}

int KIVMathVolumeDeformationImp::Run() {
    if (_state != State::Initialized) {
        Trace("Run") << " Not initialized, or run already " << '\n';
        return kFailure;
    }
    _state = State::Failed; // unless the end is reached
    ComputeBounc();
    const int code = SequentialSolve();
    if (code == 0) _state = State::Solved;
    return code;
}

std::vector<Voxel*> KIVMathVolumeDeformationImp::GetLeaves() const {
    std::vector<Voxel*> leaves;
    std::ranges::copy_if(_voxels, std::back_inserter(leaves), [](const Voxel* voxel) { return voxel->leaf; });
    return leaves;
}

int KIVMathVolumeDeformationImp::GetNbSlices() const {
    return std::min(_threadCount, static_cast<int>(_voxels.size()));
}

/// Calls work(voxels, number) for each slice of the voxel list, on a thread of its own.
template <class Work>
void KIVMathVolumeDeformationImp::ForEachSlice(Work work) const {
    const double length = static_cast<double>(_voxels.size()) / GetNbSlices();
    const auto start = [&](int slice) {
        return _voxels.begin() + std::min(static_cast<std::ptrdiff_t>(slice * length + 0.5), std::ssize(_voxels));
    };
    kiv::RunOnWorkers(GetNbSlices(), [&](int slice) { work(Slice(start(slice), start(slice + 1)), slice); });
}

void KIVMathVolumeDeformationImp::ComputeBounc() {
    Trace("ComputeBounc") << " MultiPopulate with " << GetNbSlices() << " threads." << '\n';
    std::vector<int> counts(GetNbSlices());
    ForEachSlice([&](Slice voxels, int slice) { counts[slice] = ComputeVoxelBounc(voxels); });
    _bouncedCount = std::accumulate(counts.begin(), counts.end(), 0);
}

int KIVMathVolumeDeformationImp::ComputeVoxelBounc(Slice voxels) const {
    int count = 0;
    for (Voxel* voxel : voxels) {
        if (!_bounce || !voxel->ComputeBounc(false)) continue;
        voxel->SetBounced(1);
        ++count;
    }
    return count;
}

// The whole load goes in one increment.
int KIVMathVolumeDeformationImp::SequentialSolve() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " \n"
        << "< < < < < VolumeDeformation Start - Solve > > > > >" << '\n';
    BuildLinks(); // refinement looks at the neighbours, which the workers may not search for
    if (IncrementUpdate(1.0)) BuildLinks();
    InitSystem();
    out << " Solve Increment " << 0 << '\n';
    if (const int code = Solve()) {
        Trace("SequentialSolve") << " Failed at inc " << 0 << " over a total of " << 1 << '\n';
        return code;
    }
    out << "< < < < < VolumeDeformation End - Solve > > > > >"
        << "\n \n";
    return 0;
}

/// Refines, sets the increments of the bounced voxels and numbers the leaves. True when any voxel was refined.
bool KIVMathVolumeDeformationImp::IncrementUpdate(double fraction) {
    Trace("IncrementUpdate") << " MultiPopulate with " << GetNbSlices() << " threads." << '\n';
    std::vector<IncrUpdateResult> results(GetNbSlices());
    ForEachSlice([&](Slice voxels, int slice) { results[slice] = IncrUpdateVoxels(voxels, fraction); });

    _bouncedCount = _activeCount = 0;
    std::size_t nbChildren = 0;
    for (const IncrUpdateResult& result : results) {
        _bouncedCount += result.bounced;
        _activeCount += result.active;
        _voxels.insert(_voxels.end(), result.children.begin(), result.children.end());
        nbChildren += result.children.size();
    }
    if (nbChildren > 0)
        Trace("IncrementUpdate") << " Refinement created " << nbChildren << " " << _bouncedCount << '\n';
    RenumberLeaves();
    return nbChildren > 0;
}

KIVMathVolumeDeformationImp::IncrUpdateResult KIVMathVolumeDeformationImp::IncrUpdateVoxels(Slice voxels,
                                                                                            double fraction) const {
    IncrUpdateResult result;
    const auto updateLeaf = [&](Voxel& leaf) {
        ++result.active;
        if (!leaf.IsBounced()) return;
        ++result.bounced;
        leaf.BlendToTarget(fraction);
    };
    for (Voxel* voxel : voxels) {
        if (!_refine || !voxel->Refine()) {
            updateLeaf(*voxel);
            continue;
        }
        for (int child = 0; child < 8; ++child) {
            result.children.push_back(voxel->GetRefinedChild(child));
            updateLeaf(*result.children.back());
        }
    }
    return result;
}

/// The free leaves first, so that their indices number the unknowns.
void KIVMathVolumeDeformationImp::RenumberLeaves() {
    int nextFree = 0, nextBounced = _activeCount - _bouncedCount;
    for (Voxel* voxel : GetLeaves()) voxel->SetIndex(voxel->IsBounced() ? nextBounced++ : nextFree++);
}

// Each pair of neighbours is linked from both sides, and so counts twice.
void KIVMathVolumeDeformationImp::BuildLinks() {
    _links.clear();
    for (Voxel* voxel : GetLeaves())
        for (const Voxel* neighbour : voxel->FindNeighbours()) _links.emplace_back(voxel, neighbour);
}

void KIVMathVolumeDeformationImp::InitSystem() {
    Trace("InitSystem") << " Active voxels " << _activeCount << " Bounced voxels " << _bouncedCount << '\n';
    const int dimension = kUnknownsPerVoxel * (_activeCount - _bouncedCount);
    _rightHandSide.assign(dimension, 0);
    _solution.assign(dimension, 0);
    _system.Reset();
    _system.Resize(dimension);
}

// To stop at the iteration limit is no failure; to overflow is.
int KIVMathVolumeDeformationImp::Solve() {
    const double previous = _energy;
    _energy += VoxelLinkAssembler(_system, _rightHandSide).AssembleSystem(_links);
    _system.BuildChains();
    const int iterations = _system.SolveCGSSOR(_solution, _rightHandSide, _solution);
    Trace("Solve") << " Energy " << _energy << " Prev " << previous << " NewT it " << 0 << '\n';
    Trace("Solve") << " " << kSolveType << " Finished after " << iterations << " iterations " << '\n';
    if (!std::isfinite(std::accumulate(_solution.begin(), _solution.end(), _energy))) return kFailure;
    UpdateVoxelsPositions();
    return 0;
}

void KIVMathVolumeDeformationImp::UpdateVoxelsPositions() {
    Trace("UpdateVoxelsPositions") << " with " << GetNbSlices() << " threads" << '\n';
    ForEachSlice([&](Slice voxels, int) { UpdateVoxelsPositionsRange(voxels); });
}

void KIVMathVolumeDeformationImp::UpdateVoxelsPositionsRange(Slice voxels) const {
    for (Voxel* voxel : voxels) {
        if (!voxel->leaf) continue;
        if (voxel->IsBounced()) {
            voxel->UpdatePosition({}, {});
        } else {
            const double* x = &_solution[static_cast<std::size_t>(kUnknownsPerVoxel) * voxel->GetIndex()];
            voxel->UpdatePosition({x[0], x[1], x[2]}, {x[3], x[4], x[5]});
        }
    }
}
