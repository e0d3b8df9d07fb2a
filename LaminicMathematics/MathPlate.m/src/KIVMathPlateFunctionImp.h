#pragma once

#include "KIVMathPlateBasis.h"
#include "KIVMathPlateCountedFunction.h"
#include "KIVMathPlatePinpointConstraint.h"
#include "KIVgp.h"

#include <span>
#include <vector>

/// One term of the kernel part of a plate function: coefficient D^(idu,idv) K(x - point), in scaled coordinates.
struct KIVMathPlateCentre {
    KIVgp_XY point;
    int idu;
    int idv;
    KIVgp_XYZ coefficient;
};

/// The exact plate function. The sizes of its arrays match its counts only while it is done.
class KIVMathPlateFunctionImp final : public KIVMathPlateCountedFunction {
public:
    void Reset() override;
    void Clone(KIVMathPlateFunction*& copy) const override;
    KIVMathVector Eval(const KIVMathPoint2D& uv) const override { return EvalDerivative(uv, 0, 0); }
    KIVMathVector EvalDerivative(const KIVMathPoint2D& uv, int iDu, int iDv) const override;
    void SetPolynomialOnly(bool polynomialOnly) override { _myPolynomialOnly = polynomialOnly; }
    int GetContinuity() const override;
    bool SetData(int nInts, int nDoubles, const int* ints, const double* doubles) override;
    bool GetData(int& nInts, int& nDoubles, int*& ints, double*& doubles) const override;
    void ApplyTransformation(const KIVMathTransformation* transformation) override;
    KIVMathPlateFunction* CreateQuickFunction(double tolerance) override;

    bool IsDone() const { return _myIsDone; }
    /// A function that was reset is done, yet has nothing to evaluate.
    bool HasSolution() const { return _myIsDone && !_myCoefs.empty(); }
    const KIVMathPlateBasis& Basis() const { return _basis; }
    int NbCentres() const { return _myNbCentres; }

    /// These two need a solution.
    KIVMathPlateCentre Centre(int i) const { return {_myCentres[i], _myIdu[i], _myIdv[i], _myCoefs[i]}; }
    KIVMathVector EvalPolynomial(const KIVMathPoint2D& uv, int iDu, int iDv) const;

    /// As after a failed solve.
    void SetUnsolved() { _myIsDone = false; }
    /// Counts further constraints as centres to come, and leaves the function not done.
    void AddConstraints(std::span<const KIVMathPlatePinpointConstraint> constraints);
    /// The same in place of all those counted so far, for a solve in the given basis.
    void Prepare(const KIVMathPlateBasis& basis, std::span<const KIVMathPlatePinpointConstraint> constraints);
    /// Takes one multiplier for each constraint given to Prepare, then the polynomial coefficients. The function is
    /// done unless something is not finite.
    void SetSolution(std::span<const KIVMathPlatePinpointConstraint> constraints, std::vector<KIVgp_XYZ> solution);

private:
    KIVMathVector EvalKernels(const KIVMathPoint2D& uv, int iDu, int iDv) const;
    bool IsFinite() const;
    /// Whether evaluation within the reach that SetData promises neither throws nor overflows. Needs a solution.
    bool IsEvaluable() const;
    double EvaluationBound() const;
    bool ReadData(std::span<const int> ints, std::span<const double> doubles);
    bool ReadArrays(std::span<const int> orders, std::span<const double> numbers);

    KIVMathPlateBasis _basis;
    int _myNbCentres = 0;
    int _myNbCoefs = 0;
    int _myMaxDerivOrder = 0;
    bool _myPolynomialOnly = false;
    bool _myIsDone = false;
    std::vector<KIVgp_XYZ> _myCoefs;  // those of the centres, then those of the monomials
    std::vector<KIVgp_XY> _myCentres; // scaled
    std::vector<int> _myIdu;
    std::vector<int> _myIdv;
};
