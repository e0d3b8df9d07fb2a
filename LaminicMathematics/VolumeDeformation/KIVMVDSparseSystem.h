#pragma once

#include <vector>

/// A sparse symmetric positive system, stored as its lower triangle, and its iterative solver.
///
/// Call Resize, AddCoef, BuildChains, then SolveCGSSOR.
class KIVMVDSparseSystem {
public:
    void SetParameters(double tolerance, int maxIterations, double relaxation) {
        _tolerance = tolerance;
        _maxIterations = maxIterations;
        _relaxation = relaxation;
    }

    /// Drops the coefficients and makes the dimension 0.
    void Reset();
    /// Keeps the coefficients, so it may only grow unless Reset comes first.
    void Resize(int dimension);
    /// Keeps the pattern.
    void ZeroValues();
    /// Adds to the one coefficient that stands for both (i, j) and (j, i).
    void AddCoef(double value, int i, int j);
    /// Lays the coefficients out by row and by column, as Multiply and SolveCGSSOR read them.
    void BuildChains();

    /// y = A v.
    void Multiply(const std::vector<double>& v, std::vector<double>& y) const;

    /// Conjugate gradients from x0, which may be x itself, preconditioned by a forward and a relaxed backward sweep.
    /// Stops one iteration after the relative residual has reached the tolerance, or at the limit, and returns the
    /// number of iterations. An unknown without a diagonal coefficient keeps its start value.
    int SolveCGSSOR(std::vector<double>& x, const std::vector<double>& b, const std::vector<double>& x0) const;

private:
    struct Entry {
        int index; // the column in a row, the row in a column
        double value;
    };

    /// The lines of the strict lower triangle, one after the other, each by increasing index.
    struct Chains {
        std::vector<std::size_t> starts;
        std::vector<Entry> entries;

        double Dot(int line, const std::vector<double>& v) const;
    };

    int GetDimension() const { return static_cast<int>(_diagonal.size()); }
    void Precondition(const std::vector<double>& r, std::vector<double>& z) const;

    std::vector<double> _diagonal;
    std::vector<std::vector<Entry>> _lower; // by row, then by column
    Chains _rows;
    Chains _columns;
    int _maxIterations = 1;
    double _tolerance = 0.001;
    double _relaxation = 0.85f;
};
