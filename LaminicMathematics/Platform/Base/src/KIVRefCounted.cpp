/*
 * Counts references atomically and triggers deletion when none is left.
 */
#include "KIVRefCounted.h"

int KIVRefCounted::AddRef() const {
    return ++_count;
}

int KIVRefCounted::Release() const {
    // Kept in a local, since the object may be gone after Delete.
    const int count = --_count;
    if (count < 1) Delete();
    return count;
}
