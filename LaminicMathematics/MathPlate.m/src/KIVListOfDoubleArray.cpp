/*
 * Keeps an ordered list of pointers in a buffer inside the object until it outgrows it, then in a
 * heap array. Reserve is where storage grows and ReturnToBuffer is where it is given up. Positions
 * count from 1, and the numbers pointed to are neither copied nor freed.
 */
#include "KIVListOfDoubleArray.h"

#include <algorithm>

KIVListPtrDoubleArray::KIVListPtrDoubleArray(int initialCapacity) {
    Reserve(initialCapacity);
}

KIVListPtrDoubleArray::KIVListPtrDoubleArray(const KIVListPtrDoubleArray& other) : KIVCollecRoot(other) {
    Append(other);
}

KIVListPtrDoubleArray& KIVListPtrDoubleArray::operator=(const KIVListPtrDoubleArray& other) {
    // Without this test, assigning a list to itself would empty it before the copy.
    if (this == &other) return *this;
    RemoveAll(KIVCollec::KeepStorage);
    Append(other);
    return *this;
}

KIVListPtrDoubleArray::~KIVListPtrDoubleArray() {
    ReturnToBuffer();
}

bool KIVListPtrDoubleArray::operator==(const KIVListPtrDoubleArray& other) const {
    // Compares the pointers in order, not the numbers behind them.
    return std::equal(_storage, _storage + _Size, other._storage, other._storage + other._Size);
}

void KIVListPtrDoubleArray::Size(int size) {
    KIV_ASSERT(size >= 0);
    Reserve(size);
    // New places hold null; shrinking only lowers the count and keeps the storage.
    if (size > _Size) std::fill(_storage + _Size, _storage + size, nullptr);
    _Size = size;
}

void KIVListPtrDoubleArray::Append(double* pointer) {
    InsertAt(_Size + 1, pointer);
}

void KIVListPtrDoubleArray::Append(const KIVListPtrDoubleArray& other) {
    Reserve(_Size + other._Size); // first, since it moves the other's pointers too when that is this list
    // A list of three appended to itself has room for six by now, and positions 1 to 3 are copied
    // to 4 to 6.
    std::copy_n(other._storage, other._Size, _storage + _Size);
    _Size += other._Size;
}

void KIVListPtrDoubleArray::InsertAt(int position, double* pointer) {
    if (position < 1 || position > _Size + 1)
        KIVFatalError("AssertionFailed:iPos >= 1 && iPos <= _Size+1", __FILE__, __LINE__);
    // Doubling keeps repeated appends cheap on average.
    if (_Size == _capacity) Reserve(2 * _capacity);
    // Copies from the end because the ranges overlap: inserting at position 2 of 4 moves 4, 3 and
    // 2 up by one, in that order.
    std::copy_backward(_storage + position - 1, _storage + _Size, _storage + _Size + 1);
    _storage[position - 1] = pointer;
    ++_Size;
}

void KIVListPtrDoubleArray::RemovePosition(int position) {
    double** const removed = _storage + Offset(position);
    std::copy(removed + 1, _storage + _Size, removed);
    --_Size;
}

void KIVListPtrDoubleArray::RemoveAll(KIVCollec::MemoryHandling handling) {
    _Size = 0;
    if (handling == KIVCollec::ReleaseStorage) ReturnToBuffer();
}

int KIVListPtrDoubleArray::Locate(double* pointer, int from) const {
    // A start below 1 means the first position. The result 0 means not found, which no valid
    // position can be.
    for (int position = std::max(from, 1); position <= _Size; ++position)
        if (_storage[position - 1] == pointer) return position;
    return 0;
}

void KIVListPtrDoubleArray::GetStorage(int count, double**& storage) {
    storage = new double*[count];
}

void KIVListPtrDoubleArray::FreeStorage(double**& storage) {
    delete[] storage;
    storage = nullptr;
}

void KIVListPtrDoubleArray::Reserve(int capacity) {
    if (capacity <= _capacity) return;
    double** larger = nullptr;
    GetStorage(capacity, larger);
    std::copy_n(_storage, _Size, larger);
    // Must follow the copy, since it frees the old array, and precede the two assignments below,
    // since it resets both members.
    ReturnToBuffer();
    _storage = larger;
    _capacity = capacity;
}

void KIVListPtrDoubleArray::ReturnToBuffer() {
    // The buffer is part of the object and must not be deleted. The pointers in a heap array are
    // lost here and _Size is left alone, so callers copy them or clear the list first.
    if (_storage != _buffer) FreeStorage(_storage);
    _storage = _buffer;
    _capacity = _SBSize;
}
