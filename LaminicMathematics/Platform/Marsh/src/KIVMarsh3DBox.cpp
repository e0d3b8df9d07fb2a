/*
 * Groups centres by a counting sort: number and count the occupied boxes, turn counts into starts,
 * then fill each stretch in index order.
 */
#include "KIVMarsh3DBox.h"

#include <utility>

KIVMarshBoxList::KIVMarshBoxList(std::span<const KIVMathPoint> centres, double edge)
    : _cells(edge), _centres(centres.size()) {
    std::vector<int> numbers(centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) numbers[i] = _cells.Insert(GetId(centres[i]));

    _boxes.resize(_cells.Size());
    for (const int number : numbers) ++_boxes[number].count;
    int first = 0;
    for (KIVMarsh3DBox& box : _boxes) {
        box.first = first;
        // The count restarts at zero because the loop below uses it as its fill cursor.
        first += std::exchange(box.count, 0);
    }
    for (int i = 0; i < std::ssize(numbers); ++i) {
        KIVMarsh3DBox& box = _boxes[numbers[i]];
        _centres[box.first + box.count++] = i;
    }
}
