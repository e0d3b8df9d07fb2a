#pragma once

#include "KIVMathMarshFunction.h"
#include "KIVMathMarshPinpointConstraint.h"
#include "KIVMathStream.h"
#include "KIVRef.h"

// What the records of the Marsh functions and solvers share. A failed read shows on the stream.
namespace kiv {

/// The first value of a function's record.
enum class MarshFunctionTag : short { kRadialBasis = 1, kSum = 2 };

/// The most functions that a record nests, one in another as pre-function or term of a sum. Records are written and
/// read without recursing, so depth costs no stack.
constexpr int kMaxRecordDepth = 1000;

/// Whether Stream can write a record of that version of the function: the functions in it are the library's own, or
/// say they are streamable, with the library's kernels, and nest no deeper than a record may.
bool IsRecordable(const KIVMathMarshFunction& function, short version);

/// Writes the record of a function that IsRecordable; a function of another class writes its own. Returns the first
/// code that is not 0.
int WriteMarshFunction(KIVMathStream& stream, const KIVMathMarshFunction& function);

/// Reads the record of any streamable function; null on failure.
KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream);

/// Releases a function that another one held, as that one is destroyed: a function released inside another's
/// destruction waits until that is over. So a chain of any depth is destroyed on the stack of one.
void ReleaseNested(KIVRef<KIVMathMarshFunction> function);

/// Reads the number of the items that follow, each of at least `itemBytes`; 0 when the stream cannot hold that many.
int ReadItemCount(KIVMathStream& stream, std::size_t itemBytes);

bool ReadFlag(KIVMathStream& stream);

void WriteOrders(KIVMathStream& stream, const KIVMarshOrders& orders);
/// Fails unless they are those of a constraint.
KIVMarshOrders ReadOrders(KIVMathStream& stream);

} // namespace kiv
