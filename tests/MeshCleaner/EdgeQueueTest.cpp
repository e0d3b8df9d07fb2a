#include "KIVEdgeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <map>
#include <random>

namespace {

struct Record {
    double cost;
    int key;
    int edge;

    std::partial_ordering operator<=>(const Record&) const = default;
};

/// Random additions, replacements and removals over several blocks of edges, with many equal costs, against a plain
/// map: the first record must always be the first of all that are held, whichever way the order goes.
template <class Before>
Record FirstOf(const std::map<int, Record>& held) {
    return std::ranges::min_element(held, Before(), [](const auto& entry) { return entry.second; })->second;
}

template <class Before>
void FollowsAPlainMap(unsigned seed) {
    constexpr int kEdges = 150;
    KIVEdgeQueue<Record, Before> queue(kEdges);
    std::map<int, Record> held;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> edges(0, kEdges - 1), costs(0, 6), actions(0, 9);
    for (int step = 0; step < 20000; ++step) {
        const int edge = edges(random);
        if (actions(random) < 3) {
            queue.Remove(edge);
            held.erase(edge);
        } else {
            const Record record{static_cast<double>(costs(random)), edge % 7, edge};
            queue.Add(record);
            held[edge] = record;
        }
        if (step % 500 == 0) // empties it now and then, as a pass does
            while (!held.empty()) {
                ASSERT_FALSE(queue.IsEmpty());
                ASSERT_EQ(queue.GetFirst(), FirstOf<Before>(held));
                held.erase(queue.GetFirst().edge);
                queue.Remove(queue.GetFirst().edge);
            }

        ASSERT_EQ(queue.IsEmpty(), held.empty());
        if (!held.empty()) {
            ASSERT_EQ(queue.GetFirst(), FirstOf<Before>(held)) << "step " << step;
        }
        const Record* found = queue.Find(edge);
        ASSERT_EQ(found != nullptr, held.contains(edge));
        if (found) {
            ASSERT_EQ(*found, held[edge]);
        }
    }
}

TEST(EdgeQueue, GivesTheFirstOfItsRecordsWhateverTheEdits) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        FollowsAPlainMap<std::greater<>>(seed);
        FollowsAPlainMap<std::less<>>(seed);
    }
}

} // namespace
