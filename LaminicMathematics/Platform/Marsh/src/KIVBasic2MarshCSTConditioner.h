#pragma once

#include "KIVMarshEquations.h"
#include "KIVMathMarshFunctionImp.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "KIVMathPlane.h"

#include <optional>

/// Turns loaded constraints into the blocks and second members of a system, and a solution into the coefficients of a
/// function. It centres, scales and merges the points at the first query, so FreezeScale may follow construction.
///
/// One component has N kernel rows (a merged pinpoints, then b linear-XYZ rows) and M polynomial terms; L scalar rows
/// couple the components. With a symmetry plane the kernel is "not radial": a first system, even about the plane,
/// serves x and y, and a second, odd one serves z. Operations that return an int give 0 unless they say otherwise.
class KIVBasic2MarshCSTConditioner {
public:
    using Matrix = KIVMathNxNFullSymMatrix;

    /// The function has its setup and no sources yet; a reference is taken. The farthest point goes to distance
    /// `kernelScale`, and the merge distance is in those units; it is raised to the floor of
    /// kiv::MergeDistanceInFrame. The plane may be null.
    KIVBasic2MarshCSTConditioner(KIVMathMarshFunctionImp* function, double kernelScale, double mergeDistance,
                                 KIVMathMarshLoads loads, const KIVMathPlane* plane, bool mute);
    KIVBasic2MarshCSTConditioner(const KIVBasic2MarshCSTConditioner&) = delete;
    KIVBasic2MarshCSTConditioner& operator=(const KIVBasic2MarshCSTConditioner&) = delete;
    virtual ~KIVBasic2MarshCSTConditioner() = default;

    /// Scales about this centre by kernelScale x factor. Returns 101 after the first query.
    int FreezeScale(const KIVMathPoint& centre, double factor);

    /// Builds the equations, once, and returns the outcome: 666 for no constraint or a missing or non-finite one, for
    /// points too far apart in the frame, for a diameter of the points there (found without squaring) whose square is
    /// below the normal range, or for a floor for rounding that merged points across the whole diameter; 33 for
    /// derivatives that the kernel or the frame cannot take. The size queries and
    /// FillPointsAndDer do so themselves; everything else needs it done with success.
    int Prepare();

    /// Whether this conditioner, once prepared, has the matrices of the other.
    bool HasSameMatrix(const KIVBasic2MarshCSTConditioner& other) const;

    KIVMathMarshFunctionImp* GetFunction() const { return _function.Get(); }
    const KIVMarshEquations& GetEquations() const { return _equations; }
    /// The distance within which the equations merged pinpoints, in the frame; 0 before they are built.
    double GetMergeDistanceInFrame() const { return _mergeDistanceInFrame; }
    bool IsRadial() const { return !_plane; }
    bool IsLSCType() const;
    /// A compact kernel and no linear-XYZ row.
    bool IsAbleToFillSparseMatrix() const;

    /// (a, b, N, sources + M, N + M).
    int GetSizes(int& pinpointRows, int& linearRows, int& kernelRows, int& coefficientCount, int& dimension);
    /// (a, b, L, M, sources, sources + M).
    int GetSizes2(int& pinpointRows, int& linearRows, int& scalarRows, int& termCount, int& sourceCount,
                  int& coefficientCount);
    int NbElemSecondMember3() const {
        return _equations.pinpointCount + static_cast<int>(_equations.vectorRows.size());
    }

    /// Gives the function its frame and its sources. The fills and the solutions need this done.
    int FillPointsAndDer();
    /// Sets the function's coefficients to 0; the count is that of GetSizes.
    int InitSolution(int coefficientCount);

    /// The system of one component, [A D^T; D 0]. The second matrix is needed exactly when the kernel is not radial.
    int FillMatrix(Matrix& first, Matrix* second) const;
    /// Each writes a block from the given row and column, on or below the diagonal: kernel rows against themselves
    /// (N x N), scalar rows against those of the three components (L x 3N), polynomial terms against them (M x N).
    int FillMatrixA(Matrix& first, Matrix* second, int row, int column) const;
    int FillMatrixB(Matrix& first, Matrix* second, int row, int column) const;
    int FillMatrixD(Matrix& first, Matrix* second, int row, int column) const;
    /// The block D of a radial kernel into a matrix of M rows and N columns.
    int FillPMatrix(KIVMathMxNMatrix& matrix) const;

    /// Writes the N prescribed values of each component. Returns N.
    int BuildSecondMember3(double* x, double* y, double* z) const;
    /// Turns the N kernel unknowns of component 1, 2 or 3 into weights. Returns the index of the next source.
    int FillSolution3(int component, const double* solution);
    /// Stores the M polynomial unknowns of component 1, 2 or 3.
    void FillPolynomialPart(int component, const double* solution);
    /// Whether the function, evaluated as it now stands, meets every equation within the tolerance.
    bool IsMetWithin(double tolerance) const;

    /// The kernel derivative at d plus (first) and minus (second) `zSign` times that towards the mirrored source, whose
    /// z is `zSum` away.
    void SymSolEm(const KIVMathVector& d, const KIVMarshOrders& orders, double zSum, double& first, double& second,
                  double zSign) const;

    /// A box of the function's BuildListofBoxes; null when it is empty.
    const KIVMarsh3DBox* SearchBox(const KIVMarsh3DBox::Id& id) const;

protected:
    /// What source i reads of the kernel that source j carries: in the only system, or in each of the two.
    double Coupling(int i, int j) const;
    void SymCoupling(int i, int j, double& first, double& second) const;

    /// Whether symmetry alone decides a kernel row in one system, as it does the z of a point on the plane, or the x
    /// and y of a difference between mirror images. The row is then zero, and is replaced by that of the identity.
    bool IsVoidRow(int row, bool secondSystem) const;

    /// The function's live triples.
    double* Coefficients() const;
    int TermCount() const { return static_cast<int>(_function->GetMonomials().size()); }

    KIVRef<KIVMathMarshFunctionImp> _function;
    KIVMarshEquations _equations;

private:
    int BuildEquations();
    int ChooseMap(KIVMarshFrame& frame) const;
    /// Also gives the farthest point's distance from the centre and the diameter of the points' box, in the frame.
    int ChooseScale(KIVMarshFrame& frame, double& extent, double& diameter) const;
    int CheckDerivatives() const;
    /// What a kernel row makes of one vector per source; 0 in the components for which it is void.
    KIVMathVector ReadRow(int row, const std::vector<KIVMathVector>& bySource) const;

    bool Fits(const Matrix& first, const Matrix* second, int row, int rowCount, int column, int columnCount) const;
    void CoupleSource(int source, bool secondSystem, int count, double* couplings) const;
    void CombineSources(const double* bySource, int rowCount, double* byRow) const;
    void FillKernelBlock(Matrix& matrix, bool secondSystem, int first) const;
    void FillMonomialRow(const KIVMarshOrders& monomial, double* byRow) const;

    double _kernelScale;
    double _mergeDistance;
    double _mergeDistanceInFrame = 0;
    KIVMathMarshLoads _loads;
    std::optional<KIVMathPlane> _plane;
    bool _mute;
    double _frozenScale = 0;
    KIVMathPoint _frozenCentre;
    std::optional<int> _outcome;
    std::vector<int> _derivativeSources;
};
