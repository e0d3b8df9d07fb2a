/*
 * Checks the containers for their index rules, ownership and address stability. Bounds are given
 * as first and last index, both included, and misuse is expected to throw KIVStandard_Error rather
 * than touch memory.
 */
#include "KIVRawColl.h"
#include "KIVTColStd.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

TEST(BoundedArrays, CheckEveryIndexAndSize) {
    // A last index one below the first is the valid empty array; 5 to 3 further down is refused.
    KIVTColStd_Array1OfReal row(-2, 1), empty(5, 4);
    KIVTColStd_Array2OfReal table(0, 1, 3, 5);
    table(1, 3) = 7;
    // Rows are stored one after the other: (1, 3) lies at (1 - 0) * 3 + (3 - 3) = 3.
    EXPECT_THAT(table.Items(), ElementsAre(0, 0, 0, 7, 0, 0));

    // The extreme values catch a check that subtracts the lower bound first, as INT_MAX + 2
    // overflows.
    for (const int index : {INT_MIN, -3, 2, INT_MAX}) EXPECT_THROW(row(index), KIVStandard_Error);
    EXPECT_THROW(empty(5), KIVStandard_Error);
    EXPECT_THROW(table(0, 6), KIVStandard_Error);
    EXPECT_THROW(row.Assign(empty), KIVStandard_Error);
    EXPECT_THROW(KIVTColStd_Array1OfReal(5, 3), KIVStandard_Error);
    // 65536 * 65536 is 2^32, which a 32-bit count would wrap to 0.
    EXPECT_THROW(KIVTColStd_Array2OfReal(1, 65536, 1, 65536), KIVStandard_Error);
    EXPECT_THROW(KIVRawCollint({4, 5})[0], KIVStandard_Error);
}

TEST(BoundedArrays, AViewWritesThroughAndItsCopyDoesNot) {
    double storage[] = {1, 2};
    auto view = KIVTColStd_Array1OfReal::Wrap(storage[0], 10, 11);
    KIVTColStd_Array1OfReal copy = view;
    view(11) = 3;
    copy(10) = 4;
    EXPECT_THAT(storage, ElementsAre(1, 3));
}

TEST(Handles, TheLastOneDeletesTheObject) {
    using Shared = KIVSharedArray<KIVBoundedArray1<std::shared_ptr<int>>>;
    const auto witness = std::make_shared<int>();
    KIVRef<Shared> first = new Shared(1, 1, witness);
    Handle_KIVMMgt_TShared second = first;
    EXPECT_TRUE(second->IsKind(KIVStandard_Transient_Type_()));
    first = nullptr;
    // One count is the witness itself, the other the copy inside the array, which the second
    // handle still keeps alive.
    EXPECT_EQ(witness.use_count(), 2);
    second = nullptr;
    EXPECT_EQ(witness.use_count(), 1);
}

TEST(Sequence, InsertionKeepsAddresses) {
    KIVTColStd_SequenceOfReal sequence;
    sequence.Append(1);
    const double* first = &sequence(1);
    for (int i = 0; i < 100; ++i) sequence.InsertAfter(0, i);
    // A hundred insertions at the front move the first element to index 101, yet it must stay at
    // the same address.
    EXPECT_EQ(&sequence(101), first);
    EXPECT_EQ(sequence(1), 99);
}

} // namespace
