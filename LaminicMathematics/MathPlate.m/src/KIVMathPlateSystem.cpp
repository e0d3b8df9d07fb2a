/*
 * Turns the constraints into a symmetric linear system and its solution back into coefficients per
 * centre. The constructor reads the linear constraints into sparse weighted terms and fixes the
 * numbering of centres and rows that all later steps share. Assembly applies each constraint to
 * the kernels and monomials, and writes only the lower triangle. The same weights form the
 * right-hand side and later spread each row's multiplier over its centres. The checks evaluate the
 * resulting function at the centres and compare it with the right-hand side.
 */
#include "KIVMathPlateSystem.h"

#include "KIVMathPlateKernel.h"

#include <algorithm>

namespace {

/// The coefficients of one linear constraint and the number of its pinpoint constraints.
template <class Coefficients>
struct Element {
    // Refers to the object that the array handed out, so it is for immediate use only.
    const Coefficients& coefficients;
    int nbPinpoints = 0;
};

Element<KIVMathMxNFullMatrix> ReadElement(const KIVIMathPlateLXYZCArray& array, int index) {
    const KIVIMathPlatePPCArray* const ppcs = kiv::PinpointsOf(array, index);
    // Starts as null so that a GetMatrix that sets nothing is caught below, before the
    // dereference.
    KIVMathMxNFullMatrix* matrix = nullptr;
    array.GetMatrix(index, matrix);
    if (!ppcs) KIVFatalError("AssertionFailed:NULL!=PPCA", __FILE__, __LINE__);
    if (!matrix) KIVFatalError("AssertionFailed:NULL!=MAT", __FILE__, __LINE__);
    return {*matrix, kiv::CountPinpoints(ppcs)};
}

Element<KIVMathGridOfPoints> ReadElement(const KIVIMathPlateLScalarCArray& array, int index) {
    const KIVIMathPlatePPCArray* const ppcs = kiv::PinpointsOf(array, index);
    KIVMathGridOfPoints* grid = nullptr;
    array.GetCoefficients(index, grid);
    if (!ppcs) KIVFatalError("AssertionFailed:NULL != PPCA", __FILE__, __LINE__);
    if (!grid) KIVFatalError("AssertionFailed:NULL != Grid", __FILE__, __LINE__);
    return {*grid, kiv::CountPinpoints(ppcs)};
}

// The two overloads let ReadLinear treat both kinds alike: a linear-XYZ weight is one number, a
// linear-scalar weight a vector with one component per coordinate.
double WeightAt(const KIVMathMxNFullMatrix& matrix, int row, int column) {
    return matrix.GetCoef(row, column);
}

KIVMathVector WeightAt(const KIVMathGridOfPoints& grid, int row, int column) {
    return grid.GetPoint(row, column).AsVector();
}

template <class Weight>
void AddWeighted(const std::vector<double>& values, Weight weight, std::vector<Weight>& sums) {
    for (std::size_t i = 0; i < values.size(); ++i) sums[i] += weight * values[i];
}

/// The coordinates share one limit: one that holds only rounding noise need not be fitted to its own scale.
double AllowedMiss(const std::vector<double>& rhs) {
    constexpr double kMaxRelativeMiss = 1e-3;
    // The projection picks the entry with the largest magnitude but returns it with its sign,
    // hence the outer abs: for -200 and 50 the limit is 0.2. The list must not be empty. If it
    // holds only zeros the limit is 0 and the match must be exact.
    return kMaxRelativeMiss * std::abs(std::ranges::max(rhs, {}, [](double x) { return std::abs(x); }));
}

} // namespace

KIVMathPlateSystem::KIVMathPlateSystem(const KIVMathPlateBasis& basis, kiv::PlatePinpoints centres, int nPPC,
                                       std::span<KIVIMathPlateLXYZCArray* const> lxyzArrays,
                                       std::span<KIVIMathPlateLScalarCArray* const> lscArrays)
    : _basis(basis), _centres(std::move(centres)), _nPPC(nPPC) {
    CountUnknowns(lxyzArrays, lscArrays);
    for (const auto& centre : _centres)
        KIVMathPlateKernel::CheckOrders(centre.Idu(), centre.Idv(), KIVMathPlateBasis::kMaxPower);
}

void KIVMathPlateSystem::CountUnknowns(std::span<KIVIMathPlateLXYZCArray* const> lxyzArrays,
                                       std::span<KIVIMathPlateLScalarCArray* const> lscArrays) {
    // Both calls advance the same centre number, while rows are counted per kind. With 4 plain
    // pinpoints, a linear-XYZ constraint on 3 and a linear-scalar one on 2, the centres are 4 to 6
    // and 7 to 8, the endCentre values are 7 and 9, and both have firstRow 0.
    int nextCentre = _nPPC;
    _lxyz = ReadLinear<double>(lxyzArrays, nextCentre, _nLXYZ);
    _lsc = ReadLinear<KIVMathVector>(lscArrays, nextCentre, _nLSC);
}

template <class Weight, class Array>
auto KIVMathPlateSystem::ReadLinear(std::span<Array* const> arrays, int& nextCentre, int& nbRows)
    -> std::vector<Linear<Weight>> {
    std::vector<Linear<Weight>> constraints;
    for (const Array* array : arrays) {
        for (int index = 0; index < kiv::CountConstraints(*array); ++index) {
            const auto [coefficients, nbPinpoints] = ReadElement(*array, index);
            KIV_ASSERT(coefficients.GetNbColumns() == nbPinpoints);
            Linear<Weight> constraint{nbRows, coefficients.GetNbRows(), nextCentre + nbPinpoints, {}};
            // Columns form the outer loop so that terms come out by increasing centre, with those
            // of one centre together; ComputeRowImages relies on this. Zero weights are dropped.
            for (int column = 0; column < nbPinpoints; ++column) {
                for (int row = 0; row < constraint.nbRows; ++row) {
                    const Weight weight = WeightAt(coefficients, row, column);
                    if (weight != Weight()) constraint.terms.push_back({row, nextCentre + column, weight});
                }
            }
            nextCentre += nbPinpoints;
            nbRows += constraint.nbRows;
            constraints.push_back(std::move(constraint));
        }
    }
    return constraints;
}

// Gives one row of the kernel matrix: the derivative constrained at this centre, applied to the
// kernels of the first nbKernels centres and to the monomials.
auto KIVMathPlateSystem::ComputeImage(int centre, int nbKernels) const -> Image<double> {
    Image<double> image{std::vector<double>(nbKernels), std::vector<double>(_basis.NbMonomials())};
    const KIVMathPlatePinpointConstraint own = _centres[centre];
    KIVMathPlateKernel kernel(_basis.Order());
    for (int l = 0; l < nbKernels; ++l) {
        const KIVMathPlatePinpointConstraint& other = _centres[l];
        // Both centres' derivatives fall on the kernel of their difference, so the orders add up.
        // Each derivative at the other centre brings a factor of -1 by the chain rule, which is
        // why the parity takes only the other's orders.
        const int i = own.Idu() + other.Idu(), j = own.Idv() + other.Idv();
        image.kernels[l] = kernel.KernelDerivative(_basis.Scaled(own.Pnt2d() - other.Pnt2d()), i, j) *
                           _basis.DerivativeScale(i, j) * KIVMathPlateKernel::Parity(other.Idu() + other.Idv());
    }
    _basis.ForEachMonomial(own.Pnt2d(), own.Idu(), own.Idv(), [&](int k, double value) { image.monomials[k] = value; });
    return image;
}

// With W the weights, the linear blocks are W A W^T. This is the product W A; the writers of the rows form the other.
template <class Weight>
auto KIVMathPlateSystem::ComputeRowImages(const Linear<Weight>& constraint) const -> std::vector<Image<Weight>> {
    // Kernels beyond the constraint's own last centre are left out, since they belong to columns
    // right of the diagonal.
    const Image<Weight> zero{std::vector<Weight>(constraint.endCentre), std::vector<Weight>(_basis.NbMonomials())};
    std::vector<Image<Weight>> rows(constraint.nbRows, zero);
    Image<double> image;
    int imageCentre = -1;
    for (const Term<Weight>& term : constraint.terms) {
        // An image is costly, so it is computed once per centre and reused for the following
        // terms: 3 full rows over 5 centres make 15 terms but 5 images.
        if (term.centre != imageCentre) {
            imageCentre = term.centre;
            image = ComputeImage(imageCentre, constraint.endCentre);
        }
        AddWeighted(image.kernels, term.weight, rows[term.row].kernels);
        AddWeighted(image.monomials, term.weight, rows[term.row].monomials);
    }
    return rows;
}

template <class Weight>
std::vector<Weight> KIVMathPlateSystem::BlockRow(const Image<Weight>& image) const {
    const int nbKernels = static_cast<int>(image.kernels.size());
    std::vector<Weight> entries(BlockSize());
    // The image of a plain pinpoint row can be shorter than _nPPC; the entries after it stay 0.
    std::copy_n(image.kernels.begin(), std::min(nbKernels, _nPPC), entries.begin());
    for (const Linear<double>& constraint : _lxyz) {
        // Constraints are stored by increasing endCentre, so the first one that reaches past the
        // image ends the loop. The entries skipped lie above the diagonal, where nothing reads
        // them.
        if (constraint.endCentre > nbKernels) break;
        for (const Term<double>& term : constraint.terms)
            entries[_nPPC + constraint.firstRow + term.row] += term.weight * image.kernels[term.centre];
    }
    std::ranges::copy(image.monomials, entries.begin() + NbMultipliers());
    return entries;
}

// Writes the row up to its diagonal, then its monomial values down the column of the same number.
// With 4 multipliers and 3 monomials, row 2 fills columns 0 to 2 and also column 2 of rows 4 to 6.
void KIVMathPlateSystem::WriteBlockRow(int row, const Image<double>& image, KIVMathNxNFullSymMatrix& block) const {
    const std::vector<double> entries = BlockRow(image);
    std::copy_n(entries.begin(), row + 1, block.GetRow(row));
    for (int monomial = NbMultipliers(); monomial < BlockSize(); ++monomial)
        block.SetCoef(monomial, row, entries[monomial]);
}

void KIVMathPlateSystem::WriteScalarRow(int row, const Image<KIVMathVector>& image,
                                        KIVMathNxNFullSymMatrix& matrix) const {
    const int size = BlockSize();
    double* const written = matrix.GetRow(3 * size + row);
    const std::vector<KIVMathVector> entries = BlockRow(image);
    // Each component of the weighted kernels goes to the block of its own coordinate, and this is
    // what couples x, y and z.
    for (int axis = 0; axis < 3; ++axis)
        for (int column = 0; column < size; ++column) written[axis * size + column] = entries[column][axis];

    for (const Linear<KIVMathVector>& constraint : _lsc) {
        for (const Term<KIVMathVector>& term : constraint.terms) {
            const int column = constraint.firstRow + term.row;
            // The test keeps to the lower triangle. It also keeps the centre within the image,
            // which ends with this row's own constraint. The entries are sums over terms, so they
            // must start at zero.
            if (column <= row) written[3 * size + column] += term.weight.Dot(image.kernels[term.centre]);
        }
    }
}

KIVMathNxNFullSymMatrix KIVMathPlateSystem::AssembleBlock() const {
    KIVMathNxNFullSymMatrix block(BlockSize());
    // The image of centre k holds only the kernels before k, so the diagonal entry of a plain row
    // stays 0.
    for (int k = 0; k < _nPPC; ++k) WriteBlockRow(k, ComputeImage(k, k), block);
    for (const Linear<double>& constraint : _lxyz) {
        int row = _nPPC + constraint.firstRow;
        for (const auto& image : ComputeRowImages(constraint)) WriteBlockRow(row++, image, block);
    }
    return block;
}

// Puts the same block on the diagonal three times, then adds the linear-scalar rows below. With a
// block size of 7 the copies start at 0, 7 and 14, and the scalar rows at 21.
KIVMathNxNFullSymMatrix KIVMathPlateSystem::AssembleCoupled() const {
    KIVMathNxNFullSymMatrix matrix(CoupledSize());
    const KIVMathNxNFullSymMatrix block = AssembleBlock();
    for (int offset = 0; offset < 3 * BlockSize(); offset += BlockSize())
        for (int row = 0; row < BlockSize(); ++row)
            std::copy_n(block.GetRow(row), row + 1, matrix.GetRow(offset + row) + offset);

    for (const Linear<KIVMathVector>& constraint : _lsc) {
        int row = constraint.firstRow;
        for (const auto& image : ComputeRowImages(constraint)) WriteScalarRow(row++, image, matrix);
    }
    return matrix;
}

// Takes only values from `current`; weights and numbering date from construction, so the list must
// match the system's centres in order. Weights of 0.5 and 0.5 on x values 2 and 4 put 3 in the x
// block. The polynomial entries stay 0, as the side conditions require.
std::vector<double> KIVMathPlateSystem::BuildSecMember(const kiv::PlatePinpoints& current) const {
    const int size = BlockSize();
    std::vector<double> rhs(CoupledSize());
    const auto add = [&](int unknown, const KIVMathVector& value) {
        for (int axis = 0; axis < 3; ++axis) rhs[axis * size + unknown] += value[axis];
    };
    for (int k = 0; k < _nPPC; ++k) add(k, current[k].Value());
    for (const Linear<double>& constraint : _lxyz)
        for (const Term<double>& term : constraint.terms)
            add(_nPPC + constraint.firstRow + term.row, term.weight * current[term.centre].Value());
    for (const Linear<KIVMathVector>& constraint : _lsc)
        for (const Term<KIVMathVector>& term : constraint.terms)
            rhs[3 * size + constraint.firstRow + term.row] += term.weight.Dot(current[term.centre].Value());
    return rhs;
}

// Expects the layout that DistributeSolution produces, one coefficient per centre and then the
// monomials, and walks through it with a single iterator.
KIVMathVector KIVMathPlateSystem::ValueAt(int centre, const std::vector<KIVgp_XYZ>& coefficients) const {
    const Image<double> image = ComputeImage(centre, static_cast<int>(_centres.size()));
    auto coefficient = coefficients.begin();
    KIVMathVector value;
    for (const double kernel : image.kernels) value += kernel * *coefficient++;
    for (const double monomial : image.monomials) value += monomial * *coefficient++;
    return value;
}

bool KIVMathPlateSystem::MeetsConstraints(const std::vector<double>& rhs,
                                          const std::vector<KIVgp_XYZ>& coefficients) const {
    // Puts the reached values in place of the prescribed ones and weights them with
    // BuildSecMember, so linear constraints are compared row by row. The side conditions are 0 on
    // both sides and therefore not tested here.
    kiv::PlatePinpoints reached = _centres;
    for (int k = 0; k < std::ssize(reached); ++k) reached[k].ChangeValue() = ValueAt(k, coefficients);
    const double limit = AllowedMiss(rhs);
    return std::ranges::equal(BuildSecMember(reached), rhs,
                              [limit](double a, double b) { return std::abs(a - b) <= limit; });
}

bool KIVMathPlateSystem::MeetsHardestConstraint(const std::vector<double>& rhs,
                                                const std::vector<KIVgp_XYZ>& coefficients) const {
    const auto first = coefficients.begin();
    // Only plain pinpoint multipliers are searched, and there must be at least one: an empty range
    // would give index 0.
    const int hardest =
        static_cast<int>(std::ranges::max_element(first, first + _nPPC, {}, &KIVgp_XYZ::SquareNorm) - first);
    const KIVMathVector value = ValueAt(hardest, coefficients);
    const double limit = AllowedMiss(rhs);
    // Written as a negated comparison so that a NaN value counts as a miss.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::abs(value[axis] - rhs[axis * BlockSize() + hardest]) <= limit)) return false;
    return true;
}

std::vector<KIVgp_XYZ> KIVMathPlateSystem::DistributeSolution(const std::vector<double>& solution) const {
    const int size = BlockSize();
    const auto vectorAt = [&](int unknown) {
        return KIVgp_XYZ(solution[unknown], solution[size + unknown], solution[2 * size + unknown]);
    };
    std::vector<KIVgp_XYZ> coefficients(_centres.size());
    for (int k = 0; k < _nPPC; ++k) coefficients[k] = vectorAt(k);
    // Applies the transposed weights: a row with multiplier 2 and weights 0.5 and 0.5 adds 1 to
    // each of its two centres. A centre that several rows of its constraint use collects a sum,
    // hence the += on zeroed entries.
    for (const Linear<double>& constraint : _lxyz)
        for (const Term<double>& term : constraint.terms)
            coefficients[term.centre] += term.weight * vectorAt(_nPPC + constraint.firstRow + term.row);
    // A linear-scalar row has one scalar multiplier, and its vector weight gives the direction.
    for (const Linear<KIVMathVector>& constraint : _lsc)
        for (const Term<KIVMathVector>& term : constraint.terms)
            coefficients[term.centre] += term.weight * solution[3 * size + constraint.firstRow + term.row];
    // The polynomial coefficients must follow all the centres, including those of linear
    // constraints, and not just the multipliers of the block.
    for (int monomial = NbMultipliers(); monomial < size; ++monomial) coefficients.push_back(vectorAt(monomial));
    return coefficients;
}
