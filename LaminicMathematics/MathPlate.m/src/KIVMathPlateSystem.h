#pragma once

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVIMathPlateLXYZCArray.h"
#include "KIVIMathPlatePPCArrayImp.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "KIVMathPlateBasis.h"
#include "KIVgp.h"

/// The symmetric linear system of a plate solve.
///
/// Each coordinate has one block of unknowns: a multiplier for each plain pinpoint constraint, one for each linear-XYZ
/// row, then the polynomial coefficients. Right-hand sides and solutions hold the x, y and z blocks, then one
/// multiplier for each linear-scalar row. Without such rows the three blocks are independent and share one matrix.
class KIVMathPlateSystem {
public:
    /// `centres` are all the pinpoint constraints: the nPPC plain ones, then those inside the linear-XYZ arrays, then
    /// those inside the linear-scalar arrays. Throws for an order beyond the scale tables or an incomplete linear
    /// constraint.
    KIVMathPlateSystem(const KIVMathPlateBasis& basis, kiv::PlatePinpoints centres, int nPPC,
                       std::span<KIVIMathPlateLXYZCArray* const> lxyzArrays,
                       std::span<KIVIMathPlateLScalarCArray* const> lscArrays);

    const kiv::PlatePinpoints& Centres() const { return _centres; }
    /// The place of the polynomial in a block.
    int NbMultipliers() const { return _nPPC + _nLXYZ; }
    int BlockSize() const { return NbMultipliers() + _basis.NbMonomials(); }
    int CoupledSize() const { return 3 * BlockSize() + _nLSC; }

    /// The matrix of one block.
    KIVMathNxNFullSymMatrix AssembleBlock() const;
    /// The matrix of all unknowns.
    KIVMathNxNFullSymMatrix AssembleCoupled() const;

    /// The right-hand side for the values of `current`, which are the centres as they are now.
    std::vector<double> BuildSecMember(const kiv::PlatePinpoints& current) const;

    /// The multiplier of each centre, then the polynomial coefficients.
    std::vector<KIVgp_XYZ> DistributeSolution(const std::vector<double>& solution) const;

    /// Whether those coefficients meet every constraint to a thousandth of the largest value. Different values at
    /// nearly one point give multipliers so large that rounding drowns them.
    bool MeetsConstraints(const std::vector<double>& rhs, const std::vector<KIVgp_XYZ>& coefficients) const;
    /// The same in linear time, for the constraint with the largest multiplier among plain pinpoint constraints.
    bool MeetsHardestConstraint(const std::vector<double>& rhs, const std::vector<KIVgp_XYZ>& coefficients) const;

private:
    /// A non-zero coefficient of a linear constraint. A linear-XYZ row has one weight for all coordinates.
    template <class Weight>
    struct Term {
        int row; // within the constraint
        int centre;
        Weight weight;
    };

    template <class Weight>
    struct Linear {
        int firstRow; // among the rows of its kind
        int nbRows;
        int endCentre;
        std::vector<Term<Weight>> terms; // by increasing centre
    };

    /// What one functional, or a combination of them, gives for the kernel of each centre and for each monomial.
    template <class Weight>
    struct Image {
        std::vector<Weight> kernels;
        std::vector<Weight> monomials;
    };

    /// Reads the linear constraints, and numbers their rows and their centres.
    void CountUnknowns(std::span<KIVIMathPlateLXYZCArray* const> lxyzArrays,
                       std::span<KIVIMathPlateLScalarCArray* const> lscArrays);
    template <class Weight, class Array>
    static std::vector<Linear<Weight>> ReadLinear(std::span<Array* const> arrays, int& nextCentre, int& nbRows);

    /// Images stop at the kernels that the lower triangle needs.
    Image<double> ComputeImage(int centre, int nbKernels) const;
    template <class Weight>
    std::vector<Image<Weight>> ComputeRowImages(const Linear<Weight>& constraint) const;

    /// The derivative that a centre constrains, of the function with those coefficients.
    KIVMathVector ValueAt(int centre, const std::vector<KIVgp_XYZ>& coefficients) const;

    /// The entries of an image in the columns of a block.
    template <class Weight>
    std::vector<Weight> BlockRow(const Image<Weight>& image) const;
    void WriteBlockRow(int row, const Image<double>& image, KIVMathNxNFullSymMatrix& block) const;
    void WriteScalarRow(int row, const Image<KIVMathVector>& image, KIVMathNxNFullSymMatrix& matrix) const;

    KIVMathPlateBasis _basis;
    kiv::PlatePinpoints _centres;
    std::vector<Linear<double>> _lxyz;
    std::vector<Linear<KIVMathVector>> _lsc;
    int _nPPC;
    int _nLXYZ = 0;
    int _nLSC = 0;
};
