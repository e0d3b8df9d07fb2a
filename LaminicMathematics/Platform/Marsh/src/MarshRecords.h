#pragma once

#include "KIVMathMarshFunction.h"
#include "KIVMathMarshPinpointConstraint.h"
#include "KIVMathStream.h"
#include "KIVRef.h"

// What the records of the Marsh functions and solvers share. A failed read shows on the stream.
namespace kiv {

/// The first value of a function's record.
enum class MarshFunctionTag : short { kRadialBasis = 1, kSum = 2 };

void WriteFunctionTag(KIVMathStream& stream, MarshFunctionTag tag);

/// Reads the record of any streamable function; null on failure. `depth` counts the functions around this one.
KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream, int depth = 0);

/// Reads the number of the items that follow, each of at least `itemBytes`; 0 when the stream cannot hold that many.
int ReadItemCount(KIVMathStream& stream, std::size_t itemBytes);

bool ReadFlag(KIVMathStream& stream);

void WriteOrders(KIVMathStream& stream, const KIVMarshOrders& orders);
/// Fails unless they are those of a constraint.
KIVMarshOrders ReadOrders(KIVMathStream& stream);

} // namespace kiv
