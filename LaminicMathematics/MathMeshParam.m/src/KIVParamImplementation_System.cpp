// The layout of the flattening system, and its starting point.
#include "KIVMathReport.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"

#include <algorithm>

using kiv::kFailure;

namespace {

constexpr double kLinearMapTolerance = 1.745e-5; // a thousandth of a degree

/// The places of the entries of a sparse matrix.
struct Pattern {
    // Starts with 0 so that row i runs from rowStarts[i] to rowStarts[i + 1]: rows of 3 and 6
    // entries give 0, 3, 9.
    std::vector<int> rowStarts{0};
    std::vector<int> columns;

    int Size() const { return static_cast<int>(columns.size()); }
    void EndRow() { rowStarts.push_back(Size()); }
    // The copies check no bounds: the matrix must have been created with one row per call of
    // EndRow and with Size() entries.
    void CopyTo(kiv::CompressedRows& matrix) const {
        std::ranges::copy(rowStarts, matrix.GetRowStarts());
        std::ranges::copy(columns, matrix.GetColumnIndexes());
    }
};

// The minimum is read without a test for emptiness, so at least one angle is needed. Its place is
// printed as triangle, then corner: index 7 gives (2,1).
void TraceSmallestAngle(std::string_view label, std::span<const double> angles) {
    const auto corner = std::ranges::min_element(angles) - angles.begin();
    KIVZMDOutput::GetOut() << label << angles[corner] * KIVRadianToDegree << " at (" << corner / 3 << ',' << corner % 3
                           << ")\n";
}

// Assigning a new value gives the memory back, where clear() would keep a vector's capacity, and
// makes a unique_ptr null.
template <class... Vectors>
void Free(Vectors&... vectors) {
    ((vectors = Vectors()), ...);
}

} // namespace

// The constraints must be known before ListRows numbers the rows, and the rows before _X gets its
// size. _X holds the corner angles, one unknown per triangle, then one multiplier per row: without
// constraints, one interior vertex among 4 triangles gives 12 + 4 + 2 = 18 entries.
int KIVParamImplementation::BuildSystem() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    _NbAngles = _Mesh.GetNbCorners();
    _NbBlockUnknowns = _NbAngles + _Mesh.GetNbTriangles();
    _UV.assign(_Mesh.GetNbVertices(), {});
    _OptimalAngles.assign(_NbAngles, 0);

    if (_CodeLevel >= kFullLevel) {
        if (const int code = Compute2DAnglesFromPositions()) return code;
        if (const int code = BuildAngleConstraints()) return code;
        if (const int code = BuildRatioConstraints()) return code;
    }
    if (_DebugLevel != 0)
        out << " _NbAngleCsts : " << _AngleCstVertex.size() << "\n _NbRatioCsts : " << _RatioCstVertex.size()
            << "\n _NbRatioCsts Used : " << (_SolveWithRatio ? _RatioCstVertex.size() : 0) << '\n';

    ListRows();
    _X.assign(_NbBlockUnknowns + _Rows.size(), 0);
    _F.resize(_X.size());
    _AngleWeights.resize(_NbAngles);
    _Cotangents.resize(_NbAngles);
    _HessianDiag.resize(_NbAngles);
    _BlockScale.resize(_Mesh.GetNbTriangles());
    _BlockWork.resize(_NbBlockUnknowns);
    _ReducedWork.resize(_Rows.size());
    // Without rows there is nothing to couple: the call succeeds and leaves _Jacobian and _Reduced
    // untouched.
    if (_Rows.empty()) {
        if (_DebugLevel != 0) out << " +++ config without interior vtx\n";
        return 0;
    }
    BuildJacobianPattern();
    BuildReducedPattern();
    return 0;
}

// Fixes the numbering that both matrices and the multipliers follow: two rows per interior vertex,
// angle sum first, then the constraints. Without constraints, rows 2k and 2k + 1 therefore belong
// to the same vertex, which BuildReducedPattern reports as paired.
void KIVParamImplementation::ListRows() {
    _RowsOfVertex.assign(_Mesh.GetNbVertices(), {});
    for (int vertex = 0; vertex < _Mesh.GetNbVertices(); ++vertex) {
        if (!_Mesh.IsInterior(vertex)) continue;
        AddRow(vertex, false, 2 * KIVPI);
        AddRow(vertex, true, 0);
    }
    for (std::size_t i = 0; i < _AngleCstVertex.size(); ++i) AddRow(_AngleCstVertex[i], false, _AngleTargets[i]);
    if (_SolveWithRatio)
        for (std::size_t i = 0; i < _RatioCstVertex.size(); ++i) AddRow(_RatioCstVertex[i], true, _RatioRates[i]);
}

// The number is taken before the row is appended, so it is the index of the new row. A vertex
// keeps one number of each kind; a second row of the same kind would replace the first in
// _RowsOfVertex.
void KIVParamImplementation::AddRow(int vertex, bool isSineLaw, double target) {
    (isSineLaw ? _RowsOfVertex[vertex].sineLaw : _RowsOfVertex[vertex].angleSum) = static_cast<int>(_Rows.size());
    _Rows.push_back({vertex, isSineLaw, target});
}

// A vertex with 6 triangles takes 6 entries in an angle sum and 12 in a sine law. The columns are
// corners, so those of the per-triangle unknowns stay empty.
void KIVParamImplementation::BuildJacobianPattern() {
    Pattern pattern;
    for (const ConstraintRow& row : _Rows) {
        AddJacobianLines(row, pattern.columns);
        pattern.EndRow();
    }
    _Jacobian = std::make_unique<KIVMathSparseMxNMatrix>(_Rows.size(), _NbBlockUnknowns, pattern.Size());
    pattern.CopyTo(*_Jacobian);
}

/// In each triangle, a sum of angles has the corner at the vertex; the sine law has the next, then the previous one.
void KIVParamImplementation::AddJacobianLines(const ConstraintRow& row, std::vector<int>& columns) const {
    // The columns of a sine law are not sorted: corner 4 gives 5, then 3. Code that fills in the
    // values must walk the corners in this same order.
    for (const int corner : _Mesh.GetCornersOfVertex(row.vertex)) {
        if (row.isSineLaw)
            columns.insert(columns.end(), {KIVParamMesh::Next(corner), KIVParamMesh::Previous(corner)});
        else
            columns.push_back(corner);
    }
}

void KIVParamImplementation::BuildReducedPattern() {
    Pattern pattern;
    std::vector<int> adjacent;
    for (int row = 0; row < std::ssize(_Rows); ++row) {
        AddReducedLineIndexes(row, adjacent, pattern.columns);
        pattern.EndRow();
    }
    // A listed ratio constraint clears the flag even when _SolveWithRatio keeps it out of the
    // rows.
    const bool paired = _AngleCstVertex.empty() && _RatioCstVertex.empty();
    _Reduced = std::make_unique<KIVParamOpSparseSymMatrix>(_Rows.size(), pattern.Size(), paired);
    pattern.CopyTo(*_Reduced);
}

/// Two rows are coupled when their vertices share a triangle.
void KIVParamImplementation::AddReducedLineIndexes(int row, std::vector<int>& adjacent,
                                                   std::vector<int>& columns) const {
    // The list already holds the earlier rows, so the sort below must begin here.
    const std::ptrdiff_t start = std::ssize(columns);
    _Mesh.GetAdjacentVertices(_Rows[row].vertex, adjacent);
    // The mesh lists only the other vertices; without this one the row would lose its diagonal
    // entry.
    adjacent.push_back(_Rows[row].vertex);
    // The matrix is symmetric, so the lower triangle is enough. For a vertex with rows 4 and 5,
    // row 4 keeps column 4, and row 5 keeps both.
    for (const int vertex : adjacent)
        for (const int column : {_RowsOfVertex[vertex].angleSum, _RowsOfVertex[vertex].sineLaw})
            if (column != kNone && column <= row) columns.push_back(column);
    // Puts the diagonal entry last in its row, since no greater column was kept.
    std::sort(columns.begin() + start, columns.end());
}

/// The optimal angles are those of the mesh, scaled around each vertex to the sum that it must have.
int KIVParamImplementation::InitOptimalAngles(bool fromUV) {
    if (const int code = fromUV ? _Mesh.ComputeAngles(_OptimalAngles, _UV) : _Mesh.ComputeAngles(_OptimalAngles))
        return code;
    // Sets the whole vector; the copy below then overwrites the angles at its front.
    std::ranges::fill(_X, 1.0); // the multipliers
    std::ranges::copy(_OptimalAngles, _X.begin());
    if (_DebugLevel != 0) TraceSmallestAngle(" -- Orig Min Ang : ", _OptimalAngles);

    // A corner belongs to one vertex, so scaling around one vertex leaves the sums of the others
    // unchanged.
    for (const ConstraintRow& row : _Rows)
        if (!row.isSineLaw && ApplyLinearMap(row.vertex, row.target) != 0) return kFailure;
    _MinOptimalAngle = std::min(std::ranges::min(_OptimalAngles), 2 * KIVPI);
    // Otherwise the unknowns start from the unscaled angles copied above, while the optimal ones
    // are scaled.
    if (_AnglesFromPositions && GetVersion() >= KIVZMDVersionLevel_ParamOpAngleCstsImprovedMngmt)
        std::ranges::copy(_OptimalAngles, _X.begin());

    if (const int code = ComputeWeights(0)) return code;
    if (_DebugLevel != 0) TraceSmallestAngle(" -- Optimal Min Ang : ", _OptimalAngles);
    return 0;
}

// Five angles of 60 degrees with a target of 360 are multiplied by 360 / 300 = 1.2 and become 72
// each.
int KIVParamImplementation::ApplyLinearMap(int vertex, double target) {
    const double sum = _Mesh.GetSumOfAngles(vertex, _OptimalAngles);
    if (sum <= 0) return KIV_REPORT(" *** SumAngles <=0 *** ", kFailure);
    for (const int corner : _Mesh.GetCornersOfVertex(vertex)) _OptimalAngles[corner] *= target / sum;
    // Written as a negated comparison so that a NaN fails as well; it would have passed the test
    // on the sum.
    if (!(std::abs(_Mesh.GetSumOfAngles(vertex, _OptimalAngles) - target) <= kLinearMapTolerance))
        return KIV_REPORT(" *** ApplyLinearMap invalide *** ", kFailure);
    return 0;
}

// _UV and _OptimalAngles are kept. BuildSystem must run again before the rows or matrices are
// used.
void KIVParamImplementation::ClearNewtonSystem() {
    Free(_AngleCstVertex, _AngleTargets, _RatioCstVertex, _RatioRates, _Rows, _RowsOfVertex);
    Free(_X, _F, _AngleWeights, _Cotangents, _HessianDiag, _BlockScale, _BlockWork, _ReducedWork, _Jacobian, _Reduced);
}
