#pragma once

#include "KIVMathMxNMatrix.h"

#include <optional>

namespace kiv {

/// The polynomial block P (n x m) of a saddle-point system, reduced to its numerical rank r.
struct PolynomialBasis {
    /// Q^T (r x n), where the columns of Q are an orthonormal basis of the range of P.
    KIVMathMxNMatrix range;

    /// G (m x r) with P G = Q: P b = Q t is solved by b = G t, with the smallest non-constant coefficients, and
    /// P^T w = g by Q^T w = G^T g.
    KIVMathMxNMatrix coefficients;

    int Rank() const { return range.GetNbRows(); }

    /// The columns of P form `blocks` polynomials, each with its constant first. Singular values below `tolerance`
    /// times the largest are dropped. Gives nothing when P is not finite.
    static std::optional<PolynomialBasis> Of(KIVMathMxNMatrix p, int blocks, double tolerance);
};

} // namespace kiv
