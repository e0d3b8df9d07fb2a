// The Newton method on the Lagrangian of the flattening.
//
// A step solves [M J^T; J 0] (dx, dl) = (F1, F2). M has one 4 x 4 block for each triangle, its three angles and its
// multiplier, which is inverted in closed form; what remains is J M^-1 J^T dl = J M^-1 F1 - F2.
#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <algorithm>
#include <array>

using kiv::kFailure;

namespace {

constexpr std::string_view kDivisionByZero = " *** Division by 0 *** ";
constexpr std::array kUserWeightShares{0.0, 0.2, 1.0}; // in each pass
constexpr double kSmallAngleRatio = 0.5;               // of the smallest optimal angle
constexpr double kSmallAnglePenalty = 4;
constexpr double kProgressPerIteration = 10;

/// The relative tolerance of the reduced solve, which is loose far from the solution.
double ReducedTolerance(double residualNorm) {
    return residualNorm < 1e-4 ? 1e-5 : 1e-3;
}

/// Watches the norm of the residual, over all passes.
class ConvergenceTest {
public:
    ConvergenceTest(int codeLevel, int debugLevel) : _codeLevel(codeLevel), _debugLevel(debugLevel) {}

    bool IsMet(double norm) {
        KIVZMDOutput& out = KIVZMDOutput::GetOut();
        if (_debugLevel >= 2) out << " Fonction a minimiser " << norm << '\n';
        if (_codeLevel < 2) return norm < kCoarseEpsilon;
        if (norm < kEpsilon) return Accept(" _fNorm < AbsoluteEpsNormF ==> Ok ! ");
        if (_previousNorm > norm) {
            if (_debugLevel >= 2) out << "  dfnornm " << _previousNorm - norm << '\n';
            if (_previousNorm - norm < _relativeEpsilon) return Accept(" dfnornm<RelativeEpsNormF  ==> Ok !");
        }
        _previousNorm = norm;
        if (_relativeEpsilon < 0) {
            _relativeEpsilon = kEpsilon * norm;
            if (_debugLevel >= 2) out << " RelativeEpsNormF  : " << _relativeEpsilon << '\n';
        }
        return false;
    }

    /// After a rejected step the norm hardly changes, however far the solution is: that must not pass for convergence.
    void ForgetPreviousNorm() { _previousNorm = -1; }

private:
    static constexpr double kCoarseEpsilon = 1e-8;
    static constexpr double kEpsilon = 1e-12;

    bool Accept(std::string_view reason) const {
        if (_debugLevel != 0) KIVZMDOutput::GetOut() << reason;
        return true;
    }

    int _codeLevel;
    int _debugLevel;
    double _previousNorm = -1;
    double _relativeEpsilon = -1;
};

/// The inverse of [diag(d) 1; 1^T 0] applied to (x, y): the part of the angles.
KIVMathVector SolveAngles(const double* d, double scale, const KIVMathVector& x, double y) {
    return scale * KIVMathVector((d[1] + d[2]) * x[0] - d[2] * x[1] - d[1] * x[2] + d[1] * d[2] * y,
                                 (d[0] + d[2]) * x[1] - d[2] * x[0] - d[0] * x[2] + d[0] * d[2] * y,
                                 (d[0] + d[1]) * x[2] - d[1] * x[0] - d[0] * x[1] + d[0] * d[1] * y);
}

/// The part of the multiplier.
double SolveMultiplier(const double* d, double scale, const KIVMathVector& x, double y) {
    return scale * (d[1] * d[2] * x[0] + d[0] * d[2] * x[1] + d[0] * d[1] * x[2] - d[0] * d[1] * d[2] * y);
}

} // namespace

int KIVParamImplementation::NewtonMethod(KIVZMDProgressBar* bar) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (IsInterrupted(bar, 0)) return kStopped;
    const int maxIterations = GetMaxIterations();
    const int nbPasses = _UserWeights.empty() ? 1 : static_cast<int>(kUserWeightShares.size());
    ConvergenceTest convergence(_CodeLevel, _DebugLevel);
    int iteration = 0; // one count over all passes
    for (int pass = 0; pass < nbPasses; ++pass) {
        out << "\n Convergence numero :" << pass << '\n';
        if (const int code = ComputeWeights(pass)) return code;
        for (;;) {
            out << '<';
            if (_DebugLevel >= 2 && CheckNewtonConstraints(iteration, nullptr) != 0) return kFailure;
            if (const int code = ComputeSystem()) return code;
            _fNorm = std::sqrt(kiv::Dot(_F.data(), _F.data(), std::ssize(_F)));
            if (convergence.IsMet(_fNorm)) break;

            if (const int code = ComputeStep()) return code;
            ++iteration;
            if (IsInterrupted(bar, std::min(kProgressPerIteration * iteration, 100.0))) return kStopped;
            if (!AcceptOrRejectStep()) convergence.ForgetPreviousNorm();
            if (iteration >= maxIterations) return EndWithoutConvergence(iteration);
        }
        out << '\n';
    }
    out << "KIVParamImplementation::NewtonMethod Convergence OK\n";
    return 0;
}

int KIVParamImplementation::GetMaxIterations() const {
    const int version = GetZMDLevel(_Configuration.Get(), "ZMD_Versionning_KIVParamImplementation_NewtonMethod_nbIter");
    const int usual = version >= KIVZMDVersionLevel_KIVParamImplementation_NewtonMethod_nbIter ? 25 : 20;
    const int forced = KIVMathDebug::GetSwitch("LNQ_ForceNbIter");
    if (forced > usual) KIVZMDOutput::GetOut() << "NbIter =" << forced << '\n';
    return std::max(usual, forced);
}

/// The passes move from the plain weights, 2 / beta^2, to the caller's.
int KIVParamImplementation::ComputeWeights(int pass) {
    const double share = kUserWeightShares[pass];
    for (int corner = 0; corner < _NbAngles; ++corner) {
        const double square = _OptimalAngles[corner] * _OptimalAngles[corner];
        if (square < _SquareTol) return KIV_REPORT(kDivisionByZero, kFailure);
        _AngleWeights[corner] = (1 - share) * 2 / square;
        if (pass == 0) continue;
        const double length = _WeightsEdgeMode >= 1 ? _Mesh.GetOppositeEdgeLength(corner) : 1.0;
        _AngleWeights[corner] += share * _UserWeights[corner] * _UserWeights[corner] * length / square;
    }
    return 0;
}

/// Evaluates the residual, which is minus the gradient of the Lagrangian, and the matrices at _X.
int KIVParamImplementation::ComputeSystem() {
    for (std::size_t row = 0; row < _Rows.size(); ++row) _F[_NbBlockUnknowns + row] = _Rows[row].target;
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle)
        if (const int code = AddTriangleResiduals(triangle)) return code;
    if (_Reduced) {
        FillJacobian();
        ComputeHessian();
    }
    return 0;
}

int KIVParamImplementation::AddTriangleResiduals(int triangle) {
    const int first = 3 * triangle;
    const double* angle = &_X[first];
    const auto multiplier = [&](int row) { return row == kNone ? 0.0 : _X[_NbBlockUnknowns + row]; };
    std::array<VertexRows, 3> rows;
    std::array<double, 3> sine{};
    for (int k = 0; k < 3; ++k) {
        rows[k] = _RowsOfVertex[_Mesh.GetVertex(first + k)];
        sine[k] = std::sin(angle[k]);
        if (!(std::abs(sine[k]) >= _DivisionTol)) return KIV_REPORT(kDivisionByZero, kFailure);
    }

    _F[_NbAngles + triangle] = KIVPI - (angle[0] + angle[1] + angle[2]);
    for (int k = 0; k < 3; ++k) {
        const int corner = first + k, next = KIVParamMesh::Next(k), previous = KIVParamMesh::Previous(k);
        if (rows[k].angleSum != kNone) _F[_NbBlockUnknowns + rows[k].angleSum] -= angle[k];
        if (rows[k].sineLaw != kNone) {
            if (sine[next] < 0 || sine[previous] < 0) return KIV_REPORT(kDivisionByZero, kFailure);
            _F[_NbBlockUnknowns + rows[k].sineLaw] -= std::log(sine[next] / sine[previous]);
        }
        const double pull = multiplier(rows[next].sineLaw) - multiplier(rows[previous].sineLaw);
        _Cotangents[corner] = std::cos(angle[k]) / sine[k];
        _HessianDiag[corner] = pull / (sine[k] * sine[k]) + _AngleWeights[corner];
        _F[corner] = _Cotangents[corner] * pull - multiplier(rows[k].angleSum) -
                     _AngleWeights[corner] * (angle[k] - _OptimalAngles[corner]) - _X[_NbAngles + triangle];
    }

    const double* d = &_HessianDiag[first];
    const double determinant = d[0] * d[1] + d[1] * d[2] + d[0] * d[2];
    if (!(std::abs(determinant) >= _SquareTol)) return KIV_REPORT(kDivisionByZero, kFailure);
    _BlockScale[triangle] = 1 / determinant;
    return 0;
}

void KIVParamImplementation::FillJacobian() {
    const int *starts = _Jacobian->GetRowStarts(), *columns = _Jacobian->GetColumnIndexes();
    double* values = _Jacobian->GetValues();
    for (std::size_t row = 0; row < _Rows.size(); ++row) {
        double sign = 1; // the next and the previous corners alternate
        for (int entry = starts[row]; entry < starts[row + 1]; ++entry, sign = -sign)
            values[entry] = _Rows[row].isSineLaw ? sign * _Cotangents[columns[entry]] : 1.0;
    }
}

/// The reduced matrix J M^-1 J^T, summed over the triangles. Each meets at most two rows of each of its vertices.
void KIVParamImplementation::ComputeHessian() {
    struct Gradient {
        int row = kNone;
        KIVMathVector values; // with respect to the three angles
    };
    _Reduced->Reset();
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle) {
        const int first = 3 * triangle;
        std::array<Gradient, 6> gradients;
        for (int k = 0; k < 3; ++k) {
            const VertexRows rows = _RowsOfVertex[_Mesh.GetVertex(first + k)];
            const int next = KIVParamMesh::Next(k), previous = KIVParamMesh::Previous(k);
            Gradient &angleSum = gradients[2 * k], &sineLaw = gradients[2 * k + 1];
            angleSum.row = rows.angleSum;
            angleSum.values[k] = 1;
            sineLaw.row = rows.sineLaw;
            sineLaw.values[next] = _Cotangents[first + next];
            sineLaw.values[previous] = -_Cotangents[first + previous];
        }
        for (const Gradient& g : gradients) {
            const KIVMathVector solved = SolveAngles(&_HessianDiag[first], _BlockScale[triangle], g.values, 0);
            for (const Gradient& h : gradients)
                if (h.row != kNone && h.row <= g.row) _Reduced->At(g.row, h.row) += h.values.Dot(solved);
        }
    }
}

/// Replaces the residual in _F by the step.
int KIVParamImplementation::ComputeStep() {
    LinearSolveBlocks(_F);
    if (!_Reduced) return 0;
    double* rowPart = &_F[_NbBlockUnknowns];
    _Jacobian->Multiply(_F.data(), _ReducedWork.data());
    kiv::AddScaled(rowPart, -1, _ReducedWork.data(), std::ssize(_ReducedWork));
    if (const int code = _Reduced->SolveMinRes(_ReducedWork.data(), rowPart, ReducedTolerance(_fNorm))) return code;
    LinearSolveMultipliers(rowPart, _BlockWork);
    kiv::AddScaled(_BlockWork.data(), -1, _F.data(), _NbBlockUnknowns);
    return 0;
}

/// Applies M^-1 to the entries of the angles and of the triangles.
void KIVParamImplementation::LinearSolveBlocks(std::span<double> values) const {
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle) {
        double *angles = &values[3 * triangle], &multiplier = values[_NbAngles + triangle];
        const double* d = &_HessianDiag[3 * triangle];
        const KIVMathVector x(angles[0], angles[1], angles[2]);
        const KIVMathVector solved = SolveAngles(d, _BlockScale[triangle], x, multiplier);
        multiplier = SolveMultiplier(d, _BlockScale[triangle], x, multiplier);
        for (int k = 0; k < 3; ++k) angles[k] = solved[k];
    }
}

/// out = M^-1 J^T multiplierStep.
void KIVParamImplementation::LinearSolveMultipliers(const double* multiplierStep, std::span<double> out) const {
    _Jacobian->MultiplyByTranspose(multiplierStep, out.data(), 1);
    LinearSolveBlocks(out);
}

/// A step that makes some angles too small is not taken; those angles are held more firmly instead.
bool KIVParamImplementation::AcceptOrRejectStep() {
    bool accepted = true;
    for (int corner = 0; corner < _NbAngles; ++corner) {
        const double candidate = _X[corner] + _F[corner];
        if (candidate >= kSmallAngleRatio * _MinOptimalAngle) continue;
        accepted = false;
        _AngleWeights[corner] *= kSmallAnglePenalty;
        if (_DebugLevel >= 2) KIVZMDOutput::GetOut() << " Angle petit : " << corner << ", " << candidate << '\n';
    }
    if (accepted) kiv::AddScaled(_F.data(), 1, _X.data(), std::ssize(_X));
    return accepted;
}

/// Angles that are not optimal will do if they meet the constraints.
int KIVParamImplementation::EndWithoutConvergence(int iteration) const {
    KIVZMDOutput::GetOut() << '\n';
    bool usable = false;
    if (HasWeakConvergence()) CheckNewtonConstraints(iteration, &usable);
    if (usable || KIVMathDebug::GetSwitch("LNQ_ParamOpForceReconstruct") != 0)
        return KIV_REPORT(" More than max number of iterations But force Reconstruction", 0);
    return KIV_REPORT(" More than max number of iterations ", kFailure);
}
