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

/// The most functions that a record nests, one in another as pre-function or term of a sum. The reader recurses, and
/// at this depth it still reads on a thread of 128 KiB of stack.
constexpr int kMaxRecordDepth = 32;

/// Whether the functions nest no deeper than a record may. Walks them without recursing, so any depth is safe.
bool IsWithinRecordDepth(const KIVMathMarshFunction& function);

/// Reads the record of any streamable function; null on failure. `depth` counts the functions around this one.
KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream, int depth = 0);

/// Reads the number of the items that follow, each of at least `itemBytes`; 0 when the stream cannot hold that many.
int ReadItemCount(KIVMathStream& stream, std::size_t itemBytes);

bool ReadFlag(KIVMathStream& stream);

/// Whether a frame's scale or a kernel's support can serve. Kernels work on squared distances, so its square must be a
/// normal number too: a scale of 1e-300 would put every point at the centre.
bool IsUsableLength(double length);

void WriteOrders(KIVMathStream& stream, const KIVMarshOrders& orders);
/// Fails unless they are those of a constraint.
KIVMarshOrders ReadOrders(KIVMathStream& stream);

} // namespace kiv
