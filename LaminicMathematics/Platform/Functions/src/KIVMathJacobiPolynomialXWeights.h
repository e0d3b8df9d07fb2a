#pragma once

#include <array>

/// The tables of the functions phi_j(t) = (1 - t^2)^(k + 1) p_j(t), where p_j is the Jacobi polynomial of parameters
/// (2k + 2, 2k + 2). They are orthonormal on [-1, 1] and vanish at both ends with their first k derivatives.
///
/// Each table is selected by k, from 0 to 2, is computed on first use and never changes.
class KIVMathJacobiPolynomialXWeights {
public:
    static constexpr std::array kGaussCounts = {8, 10, 15, 20, 25, 30, 40, 50, 61};
    static constexpr int kNbMaxValues = 32;
    static constexpr int kTriangleSize = 31;

    /// The largest magnitude of each phi_j on [-1, 1].
    static const double* GetMaxValuesDB(int k);

    /// One block per Gauss count N. A block has a column for each j up to N - 2k - 3, which holds w_i phi_j(r_i) for
    /// the N / 2 positive roots r_i, increasing, and their Gauss weights w_i.
    static const double* GetWeightsDB(int k);
    static constexpr int BlockSize(int k, int nbGauss) { return nbGauss / 2 * (nbGauss - 2 * k - 2); }

    /// The power coefficients of the basis 1, t, ..., t^(2k + 1), phi_0, phi_1, ...: two upper triangles packed by
    /// rows, for the even and then for the odd members.
    static const double* GetTransMatrix(int k);
    /// Where that table holds the coefficient of a power in a member of the same parity, both counted from 0.
    static constexpr int TransIndex(int power, int member) {
        const int row = power / 2, column = member / 2;
        return power % 2 * (kTriangleSize * (kTriangleSize + 1) / 2) + kTriangleSize * row - row * (row - 1) / 2 +
               (column - row);
    }
};
