#pragma once

#include "KIVMathMarshExternFunction.h"
#include "KIVRef.h"

#include <optional>

class KIVMathStream;

// The library's own kernels.
namespace kiv {

/// No solve is attempted above this order: the polynomial terms alone would number thousands.
constexpr int kMaxMarshOrder = 20;

/// The kernel that goes by order, from 0 to kMaxMarshOrder: a signed half-integer power of r^2 + C^2. Without a
/// constant, or with 0, C is 0 if that is smooth enough for constraints of the given total order, and 0.01 if not.
KIVRef<KIVMathMarshExternFunction> CreateKernelOfOrder(int order, std::optional<double> constant, int constraintOrder);

/// False for a caller's own kernel.
bool IsBuiltInKernel(const KIVMathMarshExternFunction& kernel);

/// The odd e of a built-in kernel +-(r^2 + C^2)^(e / 2); nothing for any other.
std::optional<int> GetKernelExponent(const KIVMathMarshExternFunction& kernel);

/// The kernel is built in, or null.
void WriteKernel(KIVMathStream& stream, const KIVMathMarshExternFunction* kernel);
/// A failure shows on the stream.
KIVRef<KIVMathMarshExternFunction> ReadKernel(KIVMathStream& stream);

} // namespace kiv
