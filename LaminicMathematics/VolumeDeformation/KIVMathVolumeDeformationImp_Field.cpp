/*
 * Turns the solved voxel field into one function of space and evaluates it at points.
 * GetDeformation and ApplyDeformation call ComputeDeformation while no function is cached, and
 * that refuses unless Run has succeeded. CollectThinnedField reduces the leaves to pairs of rest
 * and current positions, which FitDeformation loads into a solver as constraints. A clone of the
 * solver's result is kept in _deformation, so later queries skip the fit.
 */
#include "KIVIMathMarshPPCArray.h"
#include "KIVMathDebug.h"
#include "KIVMathMarshSolverFactories.h"
#include "KIVMathReport.h"
#include "KIVMathVolumeDeformationImp.h"
#include "KIVechTimer.h"

using kiv::kFailure;

namespace {

constexpr int kMaxUnsmoothedSize = 2500;
constexpr int kSmoothedSize = 2499;
constexpr double kScaleMaxDim = 37;
constexpr int kOrder = 2;
constexpr double kMergeDistance = 0.001;

// The result may be null: the factory's answer is checked here only before the scale is set, and
// FitDeformation must test it again.
std::unique_ptr<KIVMathMarshBasicSolver> CreateSolver(bool advanced) {
    if (!advanced) return std::unique_ptr<KIVMathMarshBasicSolver>(KIVCreateMathMarshBasicSolver(nullptr));
    std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolver(nullptr, nullptr));
    if (solver) solver->SetScaleMaxDim(kScaleMaxDim);
    return solver;
}

} // namespace

int KIVMathVolumeDeformationImp::GetDeformation(KIVMathMarshFunction** deformation) {
    if (!deformation) return KIV_REPORT_NULL(kFailure);
    // On failure the caller's pointer keeps its old value, since it is written only once a
    // function exists.
    if (!_deformation)
        if (const int code = ComputeDeformation()) return code;
    *deformation = _deformation.Get();
    return 0;
}

int KIVMathVolumeDeformationImp::ApplyDeformation(KIVMVDPointMap& deformed, const KIVMVDPoints* points) {
    const KIVMVDPoints& moved = points ? *points : _points;
    // Emptied before anything can fail, and again when an evaluation fails, so a failure leaves no
    // partial result.
    deformed.clear();
    if (!_deformation && ComputeDeformation() != 0) {
        Trace("ApplyDeformation") << " Deformation rbf computation failed " << '\n';
        return kFailure;
    }
    deformed.reserve(moved.size());
    for (int index = 0; index < std::ssize(moved); ++index) {
        const KIVMathPoint point = kiv::FromArray(moved[index]);
        KIVMathVector displacement;
        if (_deformation->Evaluate(point, displacement) != 0) {
            Trace("ApplyDeformation") << " No finite value at point " << index << '\n';
            deformed.clear();
            return kFailure;
        }
        // The function yields an offset, which is added to the point. The key is the position in
        // the evaluated list, not an index of _points when other points were passed.
        deformed[index] = kiv::ToArray(point + displacement);
    }
    return 0;
}

int KIVMathVolumeDeformationImp::ComputeDeformation() {
    if (_state != State::Solved) {
        Trace("ComputeDeformation") << " No successful Run " << '\n';
        return kFailure;
    }
    // Only the presence of the variable counts, not its text. It switches two things together: the
    // smoothing is left out and the other solver is used.
    const bool advanced = KIVGetEnv("KIVImplicit_AdvancedMVD") != nullptr;
    return FitDeformation(CollectThinnedField(!advanced), advanced);
}

std::vector<VoxelVectorField::Pair> KIVMathVolumeDeformationImp::CollectThinnedField(bool smooth) const {
    VoxelVectorField field(GetLeaves(), _depth);
    const int removed = field.SparsifyVectorField(), remaining = _activeCount - removed;
    if (removed > 0)
        Trace("ComputeDeformation") << " Sparsification desactivated " << removed << " of " << _activeCount
                                    << " initial vectors " << '\n';
    // The test looks at the count after sparsification, which must therefore come first. A field
    // of 2500 vectors is left as it is, while 2501 pass 2501 - 2499 = 2 to SmoothVectorField.
    if (smooth && remaining > kMaxUnsmoothedSize) {
        const int left = remaining - field.SmoothVectorField(remaining - kSmoothedSize);
        Trace("ComputeDeformation") << " Size before SmoothVectorField " << remaining << " after filter " << left
                                    << '\n';
    }
    return field.GetPairs();
}

int KIVMathVolumeDeformationImp::FitDeformation(const std::vector<VoxelVectorField::Pair>& pairs, bool advanced) {
    const auto fail = [](const char* message) {
        Trace("ComputeDeformation") << message << '\n';
        return kFailure;
    };
    const int count = static_cast<int>(pairs.size());
    const std::unique_ptr<KIVMathMarshBasicSolver> solver = CreateSolver(advanced);
    if (!solver) return fail(" MarshOpe create failed ! ");
    const auto constraints = KIVRef<KIVIMathMarshPPCArray>::Adopt(CreateMarshPPCArray(count));
    if (!constraints) return fail(" FixedPPCA create failed ! ");
    for (int k = 0; k < count; ++k)
        constraints->SetConstraint(k, KIVMathMarshPinpointConstraint(pairs[k].rest, pairs[k].current, 0, 0, 0));
    solver->Load(constraints.Get());

    KIVechTimer timer;
    timer._Start();
    Trace("ComputeDeformation") << " Start Solve with " << count << " vectors at order " << kOrder << '\n';
    const int code = solver->SolveTI(kOrder, kMergeDistance);
    timer._Stop();
    Trace("ComputeDeformation") << " End Solve - CPU : " << timer._GetElapsed() << " ms "
                                << "\n \n";

    // A non-zero code discards whatever the solver holds, so a failed solve is not cached.
    const KIVMathMarshFunction* result = code == 0 ? solver->GetResult() : nullptr;
    if (!result) return fail(" Result null ptr ! ");
    KIVMathMarshFunction* copy = nullptr;
    // The solver is destroyed on return, so the member takes a clone rather than the solver's own
    // result.
    result->Clone(copy, false);
    _deformation = copy;
    return _deformation ? 0 : fail(" Deformation null ptr ! ");
}
