/*
 * Holds the constraints that callers hand to the solvers, in arrays of fixed size whose entries
 * start out unset. One template does the range checks and the storage, and three classes add the
 * checks and getters of their kind. Linear entries share ownership of their member array and keep
 * their own copy of the coefficients.
 */
#include "KIVIMathMarshLSCArray.h"
#include "KIVIMathMarshLXYZCArray.h"
#include "KIVRef.h"
#include "MarshCodes.h"

#include <new>
#include <optional>
#include <vector>

namespace {

using Members = KIVRef<KIVIMathMarshPPCArray>;

/// An array of entries that are either set or missing.
template <class Interface, class Entry>
class ConstraintArray : public Interface {
public:
    // The name is kept as a bare pointer, so it must outlive the array; the classes below pass
    // literals.
    ConstraintArray(int size, const char* interfaceName) : _entries(size), _interfaceName(interfaceName) {}

    bool IsAKindOf(const char* className) const override {
        return kiv::IsOneOf(className, {_interfaceName}) || Interface::IsAKindOf(className);
    }

    int GetNbConstraints() const override { return static_cast<int>(_entries.size()); }

protected:
    // An index out of range and an unset entry both give null, so the getters need no checks of
    // their own. The pointer refers to the stored entry, which a later Store at that index
    // overwrites.
    const Entry* Find(int index) const { return InRange(index) && _entries[index] ? &*_entries[index] : nullptr; }

    // Replaces an earlier entry; a bad index is reported and changes nothing.
    int Store(int index, Entry entry) {
        if (!InRange(index)) return KIV_REPORT_NULL(kiv::kNullInput);
        _entries[index] = std::move(entry);
        return 0;
    }

private:
    bool InRange(int index) const { return index >= 0 && index < GetNbConstraints(); }

    std::vector<std::optional<Entry>> _entries;
    const char* _interfaceName;
};

class PinpointArray final : public ConstraintArray<KIVIMathMarshPPCArray, KIVMathMarshPinpointConstraint> {
public:
    explicit PinpointArray(int size) : ConstraintArray(size, "KIVIMathMarshPPCArray") {}

    const KIVMathMarshPinpointConstraint* GetConstraint(int index) const override { return Find(index); }
    int SetConstraint(int index, const KIVMathMarshPinpointConstraint& constraint) override {
        return Store(index, constraint);
    }
};

struct LinearXYZ {
    Members members;
    KIVMathMxNMatrix coefficients;
};

class LinearXYZArray final : public ConstraintArray<KIVIMathMarshLXYZCArray, LinearXYZ> {
public:
    explicit LinearXYZArray(int size) : ConstraintArray(size, "KIVIMathMarshLXYZCArray") {}

    KIVIMathMarshPPCArray* GetMembers(int index) const override {
        return Find(index) ? Find(index)->members.Get() : nullptr;
    }
    const KIVMathMxNMatrix* GetCoefficients(int index) const override {
        return Find(index) ? &Find(index)->coefficients : nullptr;
    }

    int SetConstraint(int index, KIVIMathMarshPPCArray* members, const KIVMathMxNMatrix& coefficients) override {
        // Adopting before the checks means that the caller's reference is taken over even when the
        // constraint is refused.
        const Members adopted = Members::Adopt(members);
        // Each member needs its own column, so three members go with exactly three columns.
        if (!members || members->GetNbConstraints() < 1 || coefficients.GetNbColumns() != members->GetNbConstraints())
            return KIV_REPORT_NULL(kiv::kNullInput);
        return Store(index, {adopted, coefficients});
    }
};

struct LinearScalar {
    Members members;
    std::vector<KIVMathVector> coefficients;
    int equationCount;
};

class LinearScalarArray final : public ConstraintArray<KIVIMathMarshLSCArray, LinearScalar> {
public:
    explicit LinearScalarArray(int size) : ConstraintArray(size, "KIVIMathMarshLSCArray") {}

    KIVIMathMarshPPCArray* GetMembers(int index) const override {
        return Find(index) ? Find(index)->members.Get() : nullptr;
    }
    const KIVMathVector* GetCoefficients(int index) const override {
        return Find(index) ? Find(index)->coefficients.data() : nullptr;
    }
    int GetNbEquations(int index) const override { return Find(index) ? Find(index)->equationCount : 0; }

    int SetConstraint(int index, KIVIMathMarshPPCArray* members, const KIVMathVector* coefficients,
                      int equationCount) override {
        const Members adopted = Members::Adopt(members);
        if (!members || members->GetNbConstraints() < 1 || !coefficients || equationCount < 1)
            return KIV_REPORT_NULL(kiv::kNullInput);
        // Each equation has one vector per member: 2 equations on 3 members read 6 vectors from
        // the caller. Widening before the product matters, as 50000 * 50000 overflows a 32-bit
        // int.
        const std::ptrdiff_t count = std::ptrdiff_t{equationCount} * members->GetNbConstraints();
        return Store(index, {adopted, {coefficients, coefficients + count}, equationCount});
    }
};

// The try block covers the whole function, so running out of memory for the object or for its
// entries gives null instead of an exception.
template <class Array>
Array* Create(int size) try {
    // A negative size would turn into a huge unsigned one in the vector, so it is refused first.
    return size < 0 ? nullptr : new Array(size);
} catch (const std::bad_alloc&) {
    return nullptr;
}

} // namespace

KIVIMathMarshPPCArray* CreateMarshPPCArray(int size) {
    return Create<PinpointArray>(size);
}

KIVIMathMarshLXYZCArray* CreateMarshLXYZCArray(int size) {
    return Create<LinearXYZArray>(size);
}

KIVIMathMarshLSCArray* CreateMarshLSCArray(int size) {
    return Create<LinearScalarArray>(size);
}
