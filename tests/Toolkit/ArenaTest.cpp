/*
 * Tests the stack arena behind the memory calls, and the math tables that draw on it. The arena is
 * one shared instance, so the fixture resets it before each test and afterwards checks that the
 * top is back at 0. The tests follow top and capacity through marked frees, growth, a delayed
 * reset, refused sizes and shared tables.
 */
#include "KIVToolkit_Memory.h"
#include "KIVToolkit_StackArena.h"
#include "KIVmath_Matrix.h"
#include "Random.h"
#include "ToolkitTesting.h"

using testing::Each;
using testing::ElementsAre;

namespace {

class Arena : public testing::Test {
protected:
    Arena() { KIVToolkit_MemoryReset(); }
    ~Arena() override { EXPECT_EQ(arena.Top(), 0); }

    KIVToolkit_StackArena& arena = KIVToolkit_StackArena::Instance();
};

TEST_F(Arena, PopsAMarkedBlockWithTheOneAboveIt) {
    // The top moves by 40 bytes plus the size rounded up to 8, so 1 byte takes 48 and 0 bytes take
    // 40.
    void* bottom = KIVToolkit_MemoryAllocate(1);
    EXPECT_EQ(arena.Top(), 48);
    EXPECT_EQ(arena.Capacity(), 100000);
    void* middle = KIVToolkit_MemoryAllocate(0);
    void* top = KIVToolkit_MemoryAllocate(100000);
    EXPECT_EQ(arena.Capacity(), 300040);

    // Freeing a block below the top leaves the top alone; its 40 bytes go when the block above is
    // freed.
    KIVToolkit_MemoryFree(middle);
    EXPECT_EQ(arena.Top(), 48 + 40 + 100040);
    KIVToolkit_MemoryFree(top);
    EXPECT_EQ(arena.Top(), 48);
    KIVToolkit_MemoryFree(bottom);
}

TEST_F(Arena, KeepsContentsThroughGrowthAndFreesInAnyOrder) {
    support::Random random;
    std::vector<std::unique_ptr<KIVmath_IntegerVector>> slots(40);
    for (int step = 0; step < 600; ++step) {
        auto& slot = slots[random.Index(40)];
        if (slot) {
            const auto items = slot->Items();
            // The lower bound doubles as the fill value, so a block damaged by growth or by a
            // neighbour miscounts.
            ASSERT_EQ(std::count(items.begin(), items.end(), slot->Lower()), slot->Length());
            slot.reset();
        } else {
            slot = std::make_unique<KIVmath_IntegerVector>(step, step + random.Index(20 * step + 1), step);
        }
    }
    EXPECT_GT(arena.Capacity(), 1000000);
}

TEST_F(Arena, ResetWaitsForTheLastTable) {
    {
        const KIVmath_Vector kept(1, 100, 7.0);
        KIVToolkit_MemoryReset();
        const KIVmath_Vector later(1, 100, 8.0);
        EXPECT_THAT(Listed(kept), Each(7.0));
    }
    EXPECT_EQ(arena.Capacity(), 0);
}

TEST_F(Arena, RefusesSizesThatAreNegativeOrOverflow) {
    EXPECT_THAT([] { KIVmath_SingleTabOfReal(5, 3); }, Raises(""));
    EXPECT_THAT([] { KIVmath_SingleTabOfReal(1, 1 << 29); }, Raises(""));
    // INT_MAX / 4 integers need 2147483644 bytes, which fit an int only until the header is added.
    EXPECT_THAT([] { KIVmath_SingleTabOfInteger(1, INT_MAX / 4); }, Raises(""));
    EXPECT_THAT([] { KIVmath_DoubleTabOfReal(1, 65536, 1, 65536); }, Raises(""));
    // Both lengths are -1, and their product of 1 would pass a check on the total alone.
    EXPECT_THAT([] { KIVmath_DoubleTabOfReal(3, 1, 3, 1); }, Raises(""));
}

TEST_F(Arena, TablesCopyShareAndRenumber) {
    double storage[] = {1, 2, 3, 4, 5, 6};
    KIVmath_DoubleTabOfReal view(storage[0], -1, 0, 4, 6), copy(view), alias(1, 0, 1, 9);
    alias = copy;
    // Assignment shares the items, while the copy constructor duplicated them: 40 shows up in copy
    // but not in view.
    copy = alias;
    alias(0, 4) = 40;
    alias.Free();
    copy.SetLowerRow(1);
    copy.SetLowerCol(1);
    EXPECT_EQ(copy(2, 1), 40);
    EXPECT_EQ(view(0, 4), 4);
    copy.Copy(view);
    EXPECT_THAT(storage, ElementsAre(1, 2, 3, 40, 5, 6));
    copy.Free();
    EXPECT_EQ(arena.Top(), 0);

    KIVmath_SingleTabOfReal row(storage[0], 3, 5);
    row.SetLower(-1);
    EXPECT_EQ(row(1), 3);
    EXPECT_EQ(row.Upper(), 1);
}

} // namespace
