#pragma once

#include "KIVCollecRoot.h"
#include "KIVError.h"

/// A growable list of pointers to arrays of doubles, indexed from 1. It never copies or frees the arrays.
///
/// A list of one pointer needs no heap storage. A position out of range or a negative size is a failed assertion
/// (KIVError). One thread at a time may change a list.
class KIV_EXPORT KIVListPtrDoubleArray : public KIVCollecRoot {
public:
    /// The number of pointers that fit in the object itself.
    static constexpr int _SBSize = 1;

    explicit KIVListPtrDoubleArray(int initialCapacity = 0);
    KIVListPtrDoubleArray(const KIVListPtrDoubleArray& other);
    KIVListPtrDoubleArray& operator=(const KIVListPtrDoubleArray& other);
    ~KIVListPtrDoubleArray() override;

    /// The same pointers in the same order; the arrays are not read.
    bool operator==(const KIVListPtrDoubleArray& other) const;

    double*& operator[](int position) { return _storage[Offset(position)]; }
    double* operator[](int position) const { return _storage[Offset(position)]; }

    int Size() const { return _Size; }
    /// Grows or shrinks the list; new positions hold null.
    void Size(int size);

    void Append(double* pointer);
    /// The other list may be this one.
    void Append(const KIVListPtrDoubleArray& other);
    /// Inserts at a position from 1 to Size() + 1.
    void InsertAt(int position, double* pointer);
    void RemovePosition(int position);
    void RemoveAll(KIVCollec::MemoryHandling handling = KIVCollec::ReleaseStorage);

    /// The first position at or after `from` that holds the pointer, or 0.
    int Locate(double* pointer, int from = 1) const;

protected:
    /// Allocates `count` slots.
    void GetStorage(int count, double**& storage);
    /// Frees what GetStorage gave, and sets the argument to null.
    void FreeStorage(double**& storage);

private:
    int Offset(int iPos) const {
        KIV_ASSERT(iPos > 0 && iPos <= _Size);
        return iPos - 1;
    }
    void Reserve(int capacity);
    void ReturnToBuffer();

    int _Size = 0;
    int _capacity = _SBSize;
    double* _buffer[_SBSize] = {};
    double** _storage = _buffer;
};
