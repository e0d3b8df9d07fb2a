/*
 * Implements the one-variable basis: tabulated Gauss data, error estimates, degree reduction and
 * conversion to powers. Coefficients are stored member by member with the components of a member
 * side by side, so component d of member n is at n * dimension + d. The tables cover the Jacobi
 * part only and start at member FirstJacobi, which is why that index is subtracted on access.
 * ReduceDegree first drops Jacobi terms and turns to HermiteDegree once none is left.
 */
#include "KIVMathJacobiPolynomialX.h"

#include "KIVLaminicMathStaticMethods.h"
#include "KIVMathJacobiPolynomialXWeights.h"
#include "KIVPLib.h"
#include "KIVmath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Tables = KIVMathJacobiPolynomialXWeights;

constexpr int kMaxJacobiDegree = 30;
constexpr double kNoRoot = -999; // an even rule has no root at 0
constexpr double kNegligibleCoefficient = 1e-9;

// The binary search relies on kGaussCounts being in increasing order.
bool IsGaussCount(int nbGauss) {
    return std::ranges::binary_search(Tables::kGaussCounts, nbGauss);
}

} // namespace

KIVMathJacobiPolynomialX::KIVMathJacobiPolynomialX(int workDegree, int constraintCode)
    : _workDegree(workDegree), _constraintOrder(constraintCode / 2) {
    // The code is checked as well as halved, since 3 / 2 would otherwise pass for order 1.
    const bool isKnown =
        constraintCode == KIVGeomAbs_C0 || constraintCode == KIVGeomAbs_C1 || constraintCode == KIVGeomAbs_C2;
    if (!isKnown || JacobiDegree() > kMaxJacobiDegree) KIVLaminicMathStaticMethods::ThrowInternalError();
}

const KIVStandard_Type& KIVMathJacobiPolynomialX::DynamicType() const {
    static const KIVStandard_Type type("KIVMathJacobiPolynomialX", sizeof(*this), {&KIVMathPolynomialBase_Type_()});
    return type;
}

KIVTColStd_Array1OfReal KIVMathJacobiPolynomialX::Points(int nbGauss) const {
    if (!IsGaussCount(nbGauss) || nbGauss <= JacobiDegree()) KIVLaminicMathStaticMethods::ThrowInternalError();
    KIVmath_Vector points(1, nbGauss);
    KIVmath::GaussPoints(nbGauss, points);

    // The roots are symmetric about 0, so half of them suffice. They are copied in reverse to make
    // them increase: with 10 points, roots(1) is points(5) and roots(5) is points(1).
    KIVTColStd_Array1OfReal roots(0, nbGauss / 2);
    roots(0) = nbGauss % 2 == 1 ? 0 : kNoRoot;
    for (int i = 1; i <= roots.Upper(); ++i) roots(i) = points(roots.Upper() + 1 - i);
    return roots;
}

KIVTColStd_Array2OfReal KIVMathJacobiPolynomialX::Weights(int nbGauss) const {
    if (nbGauss % 2 != 0 || !IsGaussCount(nbGauss) || nbGauss <= _workDegree)
        KIVLaminicMathStaticMethods::ThrowInternalError();
    const double* stored = Tables::GetWeightsDB(_constraintOrder);
    // The blocks of one constraint order follow each other by increasing Gauss count, so those of
    // the smaller counts are skipped.
    for (const int count : Tables::kGaussCounts)
        if (count < nbGauss) stored += Tables::BlockSize(_constraintOrder, count);

    KIVTColStd_Array2OfReal table(0, nbGauss / 2, 0, JacobiDegree(), kNoRoot);
    // The loop order is that of the stored block, all roots of member 0, then of member 1;
    // swapping the loops would scramble the table. Row 0 keeps kNoRoot.
    for (int j = 0; j <= table.UpperCol(); ++j)
        for (int i = 1; i <= table.UpperRow(); ++i) table(i, j) = *stored++;
    return table;
}

std::span<const double> KIVMathJacobiPolynomialX::MaxValue() const {
    return {Tables::GetMaxValuesDB(_constraintOrder), static_cast<std::size_t>(JacobiDegree() + 1)};
}

// Per component, sums each coefficient's magnitude times the peak of its member, which the true
// error cannot exceed. Hermite terms are left out even if newDegree is lower, and newDegree >=
// _workDegree gives 0.
double KIVMathJacobiPolynomialX::MaxError(int dimension, std::span<const double> coefficients, int newDegree) const {
    const auto maxValue = MaxValue();
    return kiv::Norm([&](const auto& add) {
        for (int d = 0; d < dimension; ++d) {
            double sum = 0;
            for (int n = _workDegree; n >= std::max(FirstJacobi(), newDegree + 1); --n)
                sum += std::abs(coefficients[n * dimension + d]) * maxValue[n - FirstJacobi()];
            add(sum);
        }
    });
}

double KIVMathJacobiPolynomialX::AverageError(int dimension, std::span<const double> coefficients,
                                              int newDegree) const {
    // For orthonormal members the squared coefficients add up to the integral of the squared
    // error; the length 2 of [-1, 1] makes it a mean.
    constexpr double kShare = 2;
    return kiv::Norm(
        [&](const auto& add) {
            for (int i = (std::max(FirstJacobi(), newDegree) + 1) * dimension; i < (JacobiDegree() + 1) * dimension;
                 ++i)
                add(coefficients[i]);
        },
        kShare);
}

// Terms above maxDegree go whatever they cost, so maxError may exceed the tolerance. With
// maxDegree 4, tolerance 0.01 and accumulated errors 0.004, 0.02 and 0.03 at degrees 6, 5 and 4,
// the result is degree 4 with maxError 0.02.
void KIVMathJacobiPolynomialX::ReduceDegree(int dimension, int maxDegree, double tolerance,
                                            std::span<const double> coefficients, int& newDegree,
                                            double& maxError) const {
    const auto maxValue = MaxValue();
    std::vector<double> sums(dimension);
    maxError = 0;
    for (newDegree = _workDegree; newDegree >= FirstJacobi(); --newDegree) {
        for (int d = 0; d < dimension; ++d)
            sums[d] += std::abs(coefficients[newDegree * dimension + d]) * maxValue[newDegree - FirstJacobi()];
        const double error = kiv::Norm([&sums](const auto& add) { std::ranges::for_each(sums, add); });
        if (error > tolerance && newDegree <= maxDegree) return;
        maxError = error;
    }
    newDegree = HermiteDegree(dimension, coefficients);
}

// Magnitudes are added over the components: three of 4e-10 make 1.2e-9 and keep the degree. The
// constant term stays even when it is zero.
int KIVMathJacobiPolynomialX::HermiteDegree(int dimension, std::span<const double> coefficients) const {
    for (int degree = FirstJacobi() - 1; degree > 0; --degree) {
        double sum = 0;
        for (const double coefficient : coefficients.subspan(degree * dimension, dimension))
            sum += std::abs(coefficient);
        if (sum > kNegligibleCoefficient) return degree;
    }
    return 0;
}

// The two spans must not overlap, as each target is cleared before the coefficients of the same
// index are read.
void KIVMathJacobiPolynomialX::ToCoefficients(int dimension, int degree, std::span<const double> coefficients,
                                              std::span<double> powers) const {
    const double* matrix = Tables::GetTransMatrix(_constraintOrder);
    for (int power = 0; power <= degree; ++power) {
        const auto target = powers.subspan(power * dimension, dimension);
        std::ranges::fill(target, 0.0);
        // A member holds only powers of its own parity, none above its index: with degree 5, power
        // 2 draws on members 2 and 4.
        for (int member = power; member <= degree; member += 2) {
            const double share = matrix[Tables::TransIndex(power, member)];
            const auto source = coefficients.subspan(member * dimension, dimension);
            for (int d = 0; d < dimension; ++d) target[d] += share * source[d];
        }
    }
}
