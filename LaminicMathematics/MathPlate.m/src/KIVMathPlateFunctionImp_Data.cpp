// The stored form of a plate function.
//   ints:    a header, then the orders in u and the orders in v of the centres
//   doubles: the two scale tables, then x, y, z of each coefficient and u, v of each centre
// The arrays follow only when the function is done.

#include "KIVMathPlateFunctionImp.h"

#include "KIVMathPlateKernel.h"
#include "KIVMathReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

enum HeaderField {
    kVersion,
    kOrder,
    kNbCentres,
    kNbCoefs,
    kIsDone,
    kMaxDerivOrder,
    kHasCoefs,
    kHasCentres,
    kHasIdu,
    kHasIdv,
    kHeaderSize
};

constexpr int kFormatVersion = 1;
constexpr int kDoneMask = 0xFF;
constexpr int kMaxPower = KIVMathPlateBasis::kMaxPower;
constexpr std::size_t kTableSize = kMaxPower + 1;

constexpr double kReach = 10;             // in multiples of the farthest scaled centre coordinate, and at least this
constexpr double kMaxFactorials = 362880; // 9!, at least a! b! for the exponents of a monomial
using Powers = KIVMathPlateBasis::Powers;

template <class T>
std::unique_ptr<T[]> NewArray(const std::vector<T>& values) {
    auto array = std::make_unique<T[]>(values.size());
    std::ranges::copy(values, array.get());
    return array;
}

KIVMathPlateBasis::Powers ReadTable(std::span<const double> doubles) {
    KIVMathPlateBasis::Powers table;
    std::copy_n(doubles.begin(), table.size(), table.begin());
    return table;
}

bool IsValidHeader(std::span<const int> header) {
    return header[kVersion] == kFormatVersion && header[kOrder] >= 0 && header[kOrder] <= kMaxPower + 1 &&
           header[kNbCentres] >= 0 && header[kNbCoefs] >= 0 && header[kMaxDerivOrder] >= 0;
}

bool HasNeededArrays(std::span<const int> header) {
    return (header[kNbCoefs] == 0 || header[kHasCoefs]) &&
           (header[kNbCentres] == 0 || (header[kHasCentres] && header[kHasIdu] && header[kHasIdv]));
}

// Beyond the first power, a table underflows to 0 for boxes some 1e36 wide.
bool HasPositiveScales(const Powers& powers) {
    return powers[0] > 0 && powers[1] > 0 && std::ranges::all_of(powers, [](double power) { return power >= 0; });
}

/// The largest of entries 0 to `last`, and at least 1.
double LargestPower(const Powers& powers, int last) {
    return std::max(1.0, *std::max_element(powers.begin(), powers.begin() + std::clamp(last, 0, kMaxPower) + 1));
}

double SumOfLargestComponents(std::span<const KIVgp_XYZ> coefficients) {
    double sum = 0;
    for (const KIVgp_XYZ& c : coefficients) sum += std::max({std::abs(c.x), std::abs(c.y), std::abs(c.z)});
    return sum;
}

} // namespace

bool KIVMathPlateFunctionImp::GetData(int& nInts, int& nDoubles, int*& ints, double*& doubles) const {
    std::vector<int> integers(kHeaderSize);
    integers[kVersion] = kFormatVersion;
    integers[kOrder] = _basis.Order();
    integers[kNbCentres] = _myNbCentres;
    integers[kNbCoefs] = _myNbCoefs;
    integers[kIsDone] = _myIsDone;
    integers[kMaxDerivOrder] = _myMaxDerivOrder;
    integers[kHasCoefs] = !_myCoefs.empty();
    integers[kHasCentres] = integers[kHasIdu] = integers[kHasIdv] = !_myCentres.empty();

    std::vector<double> numbers(2 * kTableSize);
    std::ranges::copy(_basis.UPow(), numbers.begin());
    std::ranges::copy(_basis.VPow(), numbers.begin() + kTableSize);
    if (_myIsDone) {
        integers.insert(integers.end(), _myIdu.begin(), _myIdu.end());
        integers.insert(integers.end(), _myIdv.begin(), _myIdv.end());
        for (const KIVgp_XYZ& c : _myCoefs) numbers.insert(numbers.end(), {c.x, c.y, c.z});
        for (const KIVgp_XY& centre : _myCentres) numbers.insert(numbers.end(), {centre.x, centre.y});
    }

    auto newInts = NewArray(integers);
    doubles = NewArray(numbers).release();
    ints = newInts.release();
    nInts = static_cast<int>(integers.size());
    nDoubles = static_cast<int>(numbers.size());
    return true;
}

bool KIVMathPlateFunctionImp::SetData(int nInts, int nDoubles, const int* ints, const double* doubles) {
    if (!ints || !doubles) {
        KIV_WARN_NULL();
        return false;
    }
    Reset();
    KIVMathPlateFunctionImp read;
    if (!read.ReadData({ints, ints + std::max(nInts, 0)}, {doubles, doubles + std::max(nDoubles, 0)})) return false;
    *this = std::move(read);
    return true;
}

bool KIVMathPlateFunctionImp::ReadData(std::span<const int> ints, std::span<const double> doubles) {
    if (ints.size() < kHeaderSize || doubles.size() < 2 * kTableSize || !IsValidHeader(ints)) return false;
    _basis = {ints[kOrder], ReadTable(doubles), ReadTable(doubles.subspan(kTableSize))};
    _myNbCentres = ints[kNbCentres];
    _myNbCoefs = ints[kNbCoefs];
    _myIsDone = (ints[kIsDone] & kDoneMask) != 0;
    _myMaxDerivOrder = ints[kMaxDerivOrder];
    if (_myIsDone && !(HasNeededArrays(ints) && ReadArrays(ints.subspan(kHeaderSize), doubles.subspan(2 * kTableSize))))
        return false;
    return IsFinite() && (!HasSolution() || IsEvaluable());
}

bool KIVMathPlateFunctionImp::ReadArrays(std::span<const int> orders, std::span<const double> numbers) {
    const std::int64_t n = _myNbCentres, nc = _myNbCoefs;
    if (nc < n + _basis.NbMonomials() || std::ssize(orders) < 2 * n || std::ssize(numbers) < 3 * nc + 2 * n)
        return false;
    if (std::ranges::any_of(orders.first(2 * n), [](int order) { return order < 0 || order > kMaxPower; }))
        return false;

    _myIdu.assign(orders.begin(), orders.begin() + n);
    _myIdv.assign(orders.begin() + n, orders.begin() + 2 * n);
    const double* next = numbers.data();
    for (int i = 0; i < nc; ++i, next += 3) _myCoefs.emplace_back(next[0], next[1], next[2]);
    for (int i = 0; i < n; ++i, next += 2) _myCentres.emplace_back(next[0], next[1]);
    return true;
}

bool KIVMathPlateFunctionImp::IsEvaluable() const {
    const auto isEvaluable = [](int order) { return order <= KIVMathPlateKernel::kMaxDerivative; };
    if (!std::ranges::all_of(_myIdu, isEvaluable) || !std::ranges::all_of(_myIdv, isEvaluable)) return false;
    // The continuity comes from the highest constraint order: a centre above it could not be derived below it.
    for (int i = 0; i < _myNbCentres; ++i)
        if (_myIdu[i] + _myIdv[i] > _myMaxDerivOrder) return false;
    return HasPositiveScales(_basis.UPow()) && HasPositiveScales(_basis.VPow()) && std::isfinite(EvaluationBound());
}

// At each point of the reach, for each pair of derivative orders below the continuity, a bound on the terms and sums
// of EvalDerivative: the kernel's bound times the scales of the derivative, and for the monomials a! b! |u|^a |v|^b
// (unscaled) times the tables.
double KIVMathPlateFunctionImp::EvaluationBound() const {
    const Powers &uPow = _basis.UPow(), &vPow = _basis.VPow();
    const int order = _basis.Order(), derivativeOrders = std::max(GetContinuity() - 1, 0);
    double farthest = 1;
    int highestCentreOrder = 0;
    for (int i = 0; i < _myNbCentres; ++i) {
        farthest = std::max({farthest, std::abs(_myCentres[i].x), std::abs(_myCentres[i].y)});
        highestCentreOrder = std::max(highestCentreOrder, _myIdu[i] + _myIdv[i]);
    }
    const double reach = kReach * farthest;

    const std::span<const KIVgp_XYZ> coefficients(_myCoefs);
    double bound = 0;
    if (_myNbCentres > 0) {
        const double square = 8 * reach * reach; // of a difference between a point of the reach and a centre
        bound = SumOfLargestComponents(coefficients.first(_myNbCentres)) *
                KIVMathPlateKernel(order).Bound(square, highestCentreOrder + derivativeOrders) *
                LargestPower(uPow, derivativeOrders) * LargestPower(vPow, derivativeOrders);
    }
    if (_basis.NbMonomials() > 0) {
        const double unscaled = std::max({1.0, reach / uPow[1], reach / vPow[1]});
        const double monomial = kMaxFactorials * std::pow(unscaled, order - 1) * LargestPower(uPow, order - 1) *
                                LargestPower(vPow, order - 1);
        bound += SumOfLargestComponents(coefficients.subspan(_myNbCentres, _basis.NbMonomials())) * monomial;
    }
    return bound;
}
