/*
 * Builds the two preconditioners on demand and applies them to residuals. ComputeSubSets picks the
 * neighbours of each centre as a sparse pattern, KIVFMMMultiSolve fills in the weights, and
 * InvertDiagonal prepares the scaling between the two sparse products of Apply. PreparePreCond
 * keeps the result for the attempt under way and remembers a failed build for Solve. ApplyPreCond
 * falls back to the plain residual when nothing is built or the descent asks for it.
 */
#include "KIVFMMFindClosestPoints.h"
#include "KIVFMMMultiSolve.h"
#include "KIVFMMSolveWithoutMatrix.h"
#include "KIVZMDOutput.h"
#include "KIVechTimer.h"
#include "MarshCodes.h"
#include "VectorKernels.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr int kMinSubsetSize = 7;
constexpr double kMinRelativeDiagonal = 1e-9;
constexpr double kStagePercentage = 0.5;

/// Entries that are negative or negligible become 1.
void InvertDiagonal(std::vector<double>& diagonal) {
    const auto negatives = std::count_if(diagonal.begin(), diagonal.end(), [](double entry) { return entry < 0; });
    if (negatives != 0) KIVZMDOutput::GetOut() << negatives << " Di are negative " << '\n';
    const double threshold = *std::max_element(diagonal.begin(), diagonal.end()) * kMinRelativeDiagonal;
    // Every entry ends up positive, which keeps S^T D S free of negative directions, as the
    // conjugate gradient requires. With a largest entry of 2, anything under 2e-9 becomes 1, and
    // 0.5 becomes 2.
    for (double& entry : diagonal) entry = entry <= 0 || entry < threshold ? 1.0 : 1 / entry;
}

} // namespace

// Neighbours and local systems are taken in the function's frame, where the kernel measures its distances.
int KIVFMMSolveWithoutMatrix::ComputeSubSets(KIVRawCollint& columns, KIVRawCollint& rowStarts, const Recipe& recipe) {
    // A subset takes at most a quarter of the centres, but no fewer than 7 if there are that many.
    // For a recipe of 50, 1000 centres give 50, 40 give 10, 20 give 7 and 5 give 5.
    int size = std::min(recipe.size, _dimension / 4);
    if (size < kMinSubsetSize) size = std::min(kMinSubsetSize, _dimension);
    // The pattern holds about centres times size entries, and its row starts are of type int, so
    // the product must fit one.
    if (_dimension > std::numeric_limits<int>::max() / size) return KIV_REPORT_NULL(kiv::kNullInput);

    KIVFMMFindClosestPoints finder(_function->GetScaledCenters(), recipe.seed, recipe.reorder);
    finder.SetProgressContext(_progress.Get());
    finder.SetSubSetSize(size);
    const int code = finder.FindAllClosest();
    columns.RemoveAll();
    // Row i runs from entry i to entry i + 1 of this list, hence the leading 0: two subsets of 50
    // give 0, 50, 100.
    rowStarts = {0};
    for (int centre = 0; centre < _dimension; ++centre) {
        finder.GetSubSet(centre, columns);
        rowStarts.Append(columns.Size());
    }
    return code;
}

int KIVFMMSolveWithoutMatrix::PreparePreCond() {
    // Without recipes, as after Init, the conjugate gradient runs unpreconditioned; that is no
    // error.
    if (!_recipes || _preConditioners[_currentPreConditioner]) return 0;
    return _buildFailure = BuildPreCond(_currentPreConditioner, (*_recipes)[_currentPreConditioner]);
}

int KIVFMMSolveWithoutMatrix::BuildPreCond(int which, const Recipe& recipe) {
    KIVRawCollint columns, rowStarts;
    int code = ComputeSubSets(columns, rowStarts, recipe);
    if (code == 0) code = AddProgress(kStagePercentage);
    if (code != 0) return KIV_REPORT("Echec of MultiSolve", code);

    KIVechTimer timer;
    timer._Start();
    KIVMathSparseMxNMatrix rows(_dimension, _dimension, columns.Size());
    std::copy(columns.begin(), columns.end(), rows.GetColumnIndexes());
    std::copy(rowStarts.begin(), rowStarts.end(), rows.GetRowStarts());
    std::vector<double> diagonal(_dimension);

    KIVFMMMultiSolve localSolves(*_function, _function->GetScaledCenters(), rows, diagonal);
    // The local solves report from 0 to 1, which is mapped to their own slice of the whole: from
    // 0.005 to 0.01 when 0.5 percent is done.
    if (_progress)
        localSolves.SetProgressContext(new KIVMathProgressContext(_progress.Get(), _percentage / kFullPercentage,
                                                                  (_percentage + kStagePercentage) / kFullPercentage));
    if (const int failure = localSolves.Run()) return KIV_REPORT("Echec of MultiSolve", failure);
    InvertDiagonal(diagonal);
    PreConditioner& built = _preConditioners[which].emplace(PreConditioner{std::move(rows), std::move(diagonal), {}});
    if (const auto& kernel = *_function->GetExternFunction(); kernel.IsCompact() && kernel.GetOrder() < 1) {
        std::vector<double> ones(_dimension, 1.0), w(_dimension), image(_dimension);
        // This call must come while imageOfOne is still empty, so that Apply returns the bare S^T
        // D S 1 without the correction that depends on it.
        built.Apply(ones.data(), w.data(), image.data());
        built.imageOfOne = std::move(image);
    }

    timer._Stop();
    KIVZMDOutput::GetOut() << "BuildPreCond Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    code = AddProgress(kStagePercentage);
    return code == 0 ? 0 : KIV_REPORT("BuildPreCond", code);
}

void KIVFMMSolveWithoutMatrix::PreConditioner::Apply(const double* r, double* w, double* z) const {
    const int count = rows.GetNbRows();
    rows.Multiply(r, w);
    for (int i = 0; i < count; ++i) w[i] *= inverseDiagonal[i];
    rows.MultiplyByTranspose(w, z);
    if (imageOfOne.empty()) return;
    // The function has a constant term that the kernel's local systems lack. Take from r the constant that makes z sum
    // to 0, as the true inverse does: merely subtracting the mean of z diverges on unevenly spread centres.
    const double constant =
        std::accumulate(z, z + count, 0.0) / std::accumulate(imageOfOne.begin(), imageOfOne.end(), 0.0);
    // If z sums to 6 and the image of the ones to 3, the constant is 2, and taking away twice the
    // image brings the sum to 0. Only z is corrected; w remains D S r.
    kiv::AddScaled(imageOfOne.data(), -constant, z, count);
}

int KIVFMMSolveWithoutMatrix::ApplyPreCond(const double* r, double* w, double* z, bool plain) {
    const std::optional<PreConditioner>& preConditioner = _preConditioners[_currentPreConditioner];
    if (preConditioner && !plain) {
        preConditioner->Apply(r, w, z);
    } else {
        std::copy_n(r, _dimension, w);
        std::copy_n(r, _dimension, z);
    }
    return AddProgress(0);
}
