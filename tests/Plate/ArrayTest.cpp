/*
 * Checks the plate's constraint arrays and its list of double pointers. For the arrays, the tests
 * follow change counters, reference counts and the copying of coefficients. For the list, random
 * edits run in step with a std::vector, which serves as the model; list positions start at 1 and
 * vector indices at 0, hence the + 1 in the calls.
 */
#include "KIVListOfDoubleArray.h"
#include "PlateChecks.h"

using namespace support;

namespace {

TEST(PlateArrays, PinpointArrayCountsItsChanges) {
    EXPECT_FALSE(CreatePPCArray(0) || CreateLScalarCArray(-3) || CreateLXYZCArray(0));
    const auto array = Own(CreatePPCArray(5));
    array->SetPPC(4, {{1, 2}, {3, 4, 5}, 1, 2});
    for (int i = 0; i < 3; ++i) array->SetValue(4, {6, 7, 8});
    EXPECT_THAT([&] { array->SetPPC(5, {}); }, ThrowsInputError(6));
    EXPECT_THAT([&] { array->SetValue(-1, {}); }, ThrowsInputError(6));
    // One accepted SetPPC and three accepted SetValue calls; the two refused calls leave both
    // counters alone.
    EXPECT_EQ(Read(array, &KIVIMathPlatePPCArray::GetValueCounter), 3);
    EXPECT_EQ(Read(array, &KIVIMathPlatePPCArray::GetStructureCounter), 1);

    KIVMathPlatePinpointConstraint* ppc = nullptr;
    ASSERT_EQ(array->GetPPC(4, ppc), 0);
    EXPECT_EQ(ppc->Value(), KIVMathVector(6, 7, 8));
    EXPECT_EQ(ppc->Idv(), 2);
}

TEST(PlateArrays, LinearElementHoldsAReferenceAndItsOwnCoefficients) {
    const auto ppcs = Own(CreatePPCArray(1));
    // Release returns the count that remains, so the pair reads it without changing it.
    const auto references = [&] {
        ppcs->AddRef();
        return ppcs->Release();
    };
    auto array = Own(CreateLScalarCArray(2));
    KIVMathGridOfPoints grid(2, 1), *held = nullptr;
    grid.SetPoint(1, 2, 3, 1, 0);
    array->SetConstraint(1, ppcs.Get(), grid);
    grid.SetPoint({}, 1, 0);
    array->GetCoefficients(1, held);
    // The element gets its own grid back as input, so it must not free or clear its coefficients
    // before copying them.
    array->SetConstraint(1, ppcs.Get(), *held);
    array->GetCoefficients(1, held);
    EXPECT_EQ(held->GetPoint(1, 0), KIVMathPoint(1, 2, 3));
    EXPECT_THROW(held->GetPoint(0, 1), KIVStandard_Error);
    EXPECT_EQ(Read(array, &KIVIMathPlateLScalarCArray::GetStructureCounter), 2);
    // One reference is the test's own and one the element's: setting the same array twice must not
    // add a third.
    EXPECT_EQ(references(), 2);
    array = nullptr;
    EXPECT_EQ(references(), 1);
}

TEST(DoubleArrayList, FollowsAVectorThroughRandomEdits) {
    double targets[4] = {};
    Random random;
    KIVListPtrDoubleArray list;
    std::vector<double*> model;
    for (int step = 0; step < 500; ++step) {
        double* const pointer = targets + random.Index(4);
        const int size = list.Size(), place = random.Index(size + 1);
        // Appending the list to itself doubles it, so beyond 40 items the list is emptied to keep
        // the run short. The draws 5 and 6 both insert, which makes insertion the most frequent
        // edit.
        switch (size > 40 ? 0 : random.Index(7)) {
        case 0:
            list.RemoveAll(step % 2 ? KIVCollec::KeepStorage : KIVCollec::ReleaseStorage);
            model.clear();
            break;
        case 1:
            list.Append(list);
            for (int i = 0; i < size; ++i) model.push_back(model[i]);
            break;
        case 2:
            // Growth has to fill with null pointers, as resize does in the model.
            list.Size(2 * place);
            model.resize(2 * place);
            break;
        case 3:
            if (place == size) break;
            list.RemovePosition(place + 1);
            model.erase(model.begin() + place);
            break;
        case 4:
            list.Append(pointer);
            model.push_back(pointer);
            break;
        default: list.InsertAt(place + 1, pointer); model.insert(model.begin() + place, pointer);
        }
        // The copy already holds an item when it is assigned to, so leftovers would show in the
        // comparison.
        KIVListPtrDoubleArray copy(step % 5);
        copy.Append(pointer);
        copy = KIVListPtrDoubleArray(list);
        ASSERT_TRUE(copy == list);
        ASSERT_EQ(copy.Size(), std::ssize(model));
        for (int i = 0; i < copy.Size(); ++i) ASSERT_EQ(copy[i + 1], model[i]);
    }
}

TEST(DoubleArrayList, SearchesAndChecksPositions) {
    double a = 0, b = 0;
    KIVListPtrDoubleArray list;
    for (double* pointer : {&a, &b, &a}) list.Append(pointer);
    EXPECT_EQ(list.Locate(&a, 2), 3);
    EXPECT_EQ(list.Locate(&b, 3), 0);
    KIVListPtrDoubleArray swapped = list;
    std::swap(swapped[1], swapped[2]);
    EXPECT_TRUE(swapped != list);
    EXPECT_THAT([&] { list[0]; }, FailsAssertion("iPos > 0 && iPos <= _Size"));
    EXPECT_THAT([&] { list.RemovePosition(4); }, FailsAssertion("iPos > 0 && iPos <= _Size"));
    // With three items, 4 is still a valid place to insert, at the end; 5 is the first refused.
    EXPECT_THAT([&] { list.InsertAt(5, &a); }, FailsAssertion("iPos >= 1 && iPos <= _Size+1"));
}

} // namespace
