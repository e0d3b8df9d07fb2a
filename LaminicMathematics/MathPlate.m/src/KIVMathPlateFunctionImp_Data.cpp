// The stored form of a plate function.
//   ints:    a header, then the orders in u and the orders in v of the centres
//   doubles: the two scale tables, then x, y, z of each coefficient and u, v of each centre
// The arrays follow only when the function is done.

#include "KIVMathPlateFunctionImp.h"

#include "KIVMathReport.h"

#include <algorithm>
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
    return IsFinite();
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
