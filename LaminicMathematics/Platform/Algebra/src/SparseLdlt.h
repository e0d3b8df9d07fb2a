#pragma once

#include <memory>

namespace kiv {

/// Direct solver of sparse symmetric systems: a supernodal L D L^T in a fill-reducing order.
///
/// The cost does not depend on how the caller numbers the unknowns. Columns that fill in alike are factorised together
/// as dense blocks, so a matrix that fills in entirely costs one blocked dense factorisation. There is no numerical
/// pivoting: the matrix may be indefinite, and unknowns with a zero diagonal are eliminated last, but only a definite
/// matrix is sure to succeed.
///
/// Call Factorize, then Solve or MultiSolve, from any number of threads. Each returns 0 on success, else one of the
/// codes below; none throws or traces.
class SparseLdlt {
public:
    static constexpr int kBadInput = 1; ///< malformed arrays, a wrong size, or no factorisation to solve with
    static constexpr int kSingular = 2; ///< a zero or non-finite pivot, or a non-finite solution
    static constexpr int kOutOfMemory = 11;

    SparseLdlt();
    SparseLdlt(const SparseLdlt&) = delete;
    SparseLdlt& operator=(const SparseLdlt&) = delete;
    virtual ~SparseLdlt();

    /// Factorises the n x n matrix whose lower triangle is given by rows; the arrays are neither changed nor kept.
    ///
    /// Row i holds the entries rowStarts[i] to rowStarts[i + 1] - 1, counted from 0, with rowStarts[n] = `entries`.
    /// Columns are counted from 1, in any order. Explicit zeros are allowed and repeated entries add up.
    /// An earlier factorisation is dropped, also on failure.
    int Factorize(int n, int entries, const int* rowStarts, const int* columns, const double* values);

    /// Replaces the n values of a right-hand side by the solution.
    int Solve(int n, double* x) const;

    /// The same for each of `count` right-hand sides.
    int MultiSolve(int n, int count, double* const* rightHandSides) const;

private:
    class Factor;
    std::unique_ptr<Factor> _factor;
};

} // namespace kiv
