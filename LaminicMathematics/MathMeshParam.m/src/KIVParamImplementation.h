#pragma once

#include "KIVMathSparseMxNMatrix.h"
#include "KIVParamMesh.h"
#include "KIVParamOpSparseSymMatrix.h"
#include "KIVParamOperator.h"
#include "KIVParamPostProc.h"
#include "KIVParamUVBox.h"
#include "KIVRef.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// The whole state of one parameterization. KIVParamOperator describes the public operations; the private ones that
/// return an int return 0, or a code after a report. Each stage has a source file of its own.
///
/// The flattening minimises the sum over the corners of W (alpha - beta)^2 / 2, beta being the optimal angles, while
/// the angles of each triangle add up to pi and each vertex meets its constraints, which are of two kinds:
/// - the sum of its angles is 2 pi for an interior vertex (planarity), or as prescribed on the boundary (angle);
/// - the sum around it of log sin alpha_next - log sin alpha_previous is 0 for an interior vertex (length), so that
///   its edges close up, or the logarithm of the prescribed ratio of its two boundary edges (ratio).
class KIVParamImplementation {
public:
    KIVParamImplementation(const int* triangles, const int* neighbours, const double* coordinates, int nbTriangles,
                           int nbVertices, KIVSoftwareConfiguration* configuration, int level);
    KIVParamImplementation(const int* triangles, const int* neighbours, const float* coordinates, int nbTriangles,
                           int nbVertices, int level);
    explicit KIVParamImplementation(KIVSoftwareConfiguration* configuration);
    KIVParamImplementation(const KIVParamImplementation&) = delete;
    KIVParamImplementation& operator=(const KIVParamImplementation&) = delete;

    void SetMesh(const int* triangles, const int* neighbours, const double* coordinates, int nbTriangles,
                 int nbVertices);
    void AcceptInternalBoundarie(bool accept) { _WithHoles = accept; }
    void SetCallback(KIVZMDProgressBar* bar) { _ProgressBar = bar; }
    void ResultAsFunction() { _ResultAsFunction = true; }
    void IsRegular() { _IsRegular = true; }
    int SetUVToInertiaPlane();
    int SetWeights(const double* weights, int edgeMode, int scaleMode);
    int SetConstrainedUV(const KIVRawCollint* vertices, const KIVRawColldouble* uv, const KIVRawColldouble* values);
    int SetConstrainedUV(const KIVRawCollint* vertices, const KIVRawColldouble* uv);
    int SetAngleAroundVtx(const KIVRawCollint& vertices, const KIVRawColldouble& angles);
    int ConstrainBorderExtremities(double delta);
    KIVParamPostProc& GetPostProc() { return _PostProc; }

    int Run(const double* limits);

    int GetUVforVertex(int vertex, double& u, double& v) const;
    void GetUVLimits(double* limits) const;
    int InflateUVLimits(double value);
    KIVPolyMeshMappingFunction* GetMappingFunction() const { return _MappingFunction.Get(); }
    int GetXYZforUV(double u, double v, double& x, double& y, double& z);
    int GetXYZforUV(double u, double v, double tolerance, double& x, double& y, double& z, int& triangle, double& a,
                    double& b);
    int GetXYZforUV(double u, double v, double tolerance, KIVRawCollint& triangles, KIVRawColldouble& values);
    int CheckOverlap(KIVParamOperator::OverlapType type, unsigned char& found, KIVRawCollint* boundaryOverlaps,
                     KIVRawCollint* innerOverlaps);
    int IsTwisted(unsigned char& twisted);
    int ComputeDistortion(int type, double& minimum, double& maximum, double& middle);
    int GetDistortionforVertex(int vertex, double& distortion) const;
    int GetDistortionforUV(double u, double v, double& distortion);
    int ApplyCorrectionRatio(double ratio, double& minimum, double& maximum, double& middle);
    int DistributeDistortion(double quantile, double& minimum, double& maximum, double& middle);

    /// The next query that locates a point builds the grid again.
    void ClearPixelGrid() { _PixelGrid.clear(); }

private:
    static constexpr int kNone = KIVParamMesh::kNone;
    static constexpr int kFullLevel = 3; // the operator level from which there are angle and ratio constraints
    static constexpr int kStopped = -110;
    static constexpr double kSineLawTolerance = 0.001; // on the relative mismatch of the lengths around a vertex
    enum DistortionType { kNoDistortion = -1, kLengths = 0, kAngles = 1, kAreas = 2 };

    /// A constraint of a vertex: a row of the Jacobian and of the reduced matrix.
    struct ConstraintRow {
        int vertex;
        bool isSineLaw; // else a sum of angles
        double target;
    };
    struct RowFamily {
        bool isInterior;
        bool isSineLaw;
    };
    /// The rows of a vertex, each of which may be kNone.
    struct VertexRows {
        int angleSum = kNone;
        int sineLaw = kNone;
    };
    struct BoundaryNeighbours {
        int previous = kNone;
        int next = kNone;
        bool positioned = false; // both of them
    };
    /// The point Pa + a (Pb - Pa) + b (Pc - Pa) of a triangle.
    struct Location {
        int triangle = kNone;
        double a = -1;
        double b = -1;
    };
    struct DistortionSummary {
        double minimum = 1;
        double middle = 1;
        double maximum = 1;
    };

    // Setting up
    void Init();
    void TraceMeshSize() const;
    int GetVersion() const { return GetZMDLevel(_Configuration.Get(), "bid"); }
    bool HasWeakConvergence() const;
    bool AreVertices(std::span<const int> vertices) const;
    int CheckConstraintLists(const KIVRawCollint& vertices, const KIVRawColldouble& values, int valuesPerVertex) const;
    void AppendPositions(const KIVRawCollint& vertices, const KIVRawColldouble& uv);
    const std::vector<int>& GetLoopOfLargestPerimeter() const;
    void ConstrainAtXYPositions(std::vector<int> vertices, std::span<const double> angles);

    // Run
    static bool IsInterrupted(KIVZMDProgressBar* bar, double progress);
    int RunStages(const double* limits);
    void ClearResult();
    int Validate();
    int Flatten();
    int PostProcess(const double* limits);

    // Constraints
    void RankFixVertices();
    int CheckPositionConstraints() const;
    int GetBoundaryNeighbours(int vertex, BoundaryNeighbours& neighbours) const;
    int Compute2DAnglesFromPositions();
    const std::vector<int>* GetLongestLoop(bool& ambiguous) const;
    void SetAnglesFromTurns(std::span<const double> turns, const std::vector<int>* longestLoop);
    int BuildAngleConstraints();
    int BuildRatioConstraints();
    std::optional<double> ComputeVertexRatio(int vertex, bool useThreeD) const;

    // The flattening system
    int BuildSystem();
    void ListRows();
    void AddRow(int vertex, bool isSineLaw, double target);
    void BuildJacobianPattern();
    void AddJacobianLines(const ConstraintRow& row, std::vector<int>& columns) const;
    void BuildReducedPattern();
    void AddReducedLineIndexes(int row, std::vector<int>& adjacent, std::vector<int>& columns) const;
    int InitOptimalAngles(bool fromUV);
    int ApplyLinearMap(int vertex, double target);
    void ClearNewtonSystem();
    std::span<const double> GetAngles() const { return std::span(_X).first(_NbAngles); }

    // The Newton method
    int NewtonMethod(KIVZMDProgressBar* bar);
    int GetMaxIterations() const;
    int ComputeWeights(int pass);
    int ComputeSystem();
    int AddTriangleResiduals(int triangle);
    void FillJacobian();
    void ComputeHessian();
    int ComputeStep();
    void LinearSolveBlocks(std::span<double> values) const;
    void LinearSolveMultipliers(const double* multiplierStep, std::span<double> out) const;
    bool AcceptOrRejectStep();
    int EndWithoutConvergence(int iteration) const;

    // Checks and measures
    int CheckNewtonConstraints(int iteration, bool* allOk) const;
    void CheckTriangleConstraints(bool& ok) const;
    int CheckPlanarityConstraints(bool& ok) const;
    int CheckReconstructionConstraints(bool& ok) const;
    int CheckAnglesConstraints(bool& ok) const;
    int CheckRatioConstraints(bool& ok) const;
    int CheckVertexConstraints(std::string_view label, RowFamily family, bool& ok) const;
    int RatioAroundVertex(int vertex, std::span<const double> angles, double& sum) const;
    int ComputeMaxAngleDeviation(std::span<const double> angles, double& maxDegrees) const;
    int ComputeMaxRatioDeviation(std::span<const double> angles, double& deviation) const;
    double ComputeMaxUVDeviation() const;
    void ComputeUVLimits() { _UVLimits = KIVParamUVBox::Around(_UV); }

    // Reconstruction
    int ReconstructUV(const double* limits);
    void TakeFlattenedAngles() { _OptimalAngles.assign(_X.begin(), _X.begin() + _NbAngles); }
    int CheckUnsolvedRatios(bool& ratioFailed) const;
    int SolveWithFixedPoints(bool ratioFailed);
    int FindFixedPoints(std::vector<int>& vertices, std::vector<KIVMathPoint2D>& uv) const;
    int GetLongBoundEdge(int& corner) const;
    int SolveLSCM(std::span<const int> vertices, KIVParamMesh::UVPoints uv);
    int MeasureUVAngles(double& maxDegrees);
    int ComputeCorrection();
    int SolveByDeformation();
    int CorrectScale();
    double ComputeFlatZoneDistortion(double fallback);

    // Queries
    int InitCouplePixelTriangle();
    void SizePixelGrid();
    void FillPixelGrid();
    std::pair<int, int> PixelOfUV(const KIVMathPoint2D& point) const;
    std::vector<int> ComputePixelRange(const KIVParamUVBox& box) const;
    std::optional<Location> GetContainingTriangle(const KIVMathPoint2D& point, std::vector<Location>* all = nullptr);
    std::optional<Location> GetNearestBoundaryPoint(const KIVMathPoint2D& point, double tolerance) const;
    bool ComputeLengthRatios();
    bool ComputeAngleRatios();
    bool ComputeAreaRatios();
    void AverageAroundVertices(std::span<const double> cornerRatios);
    void ClearDistortion();
    int GetDistortionSummary(double& minimum, double& maximum, double& middle) const;
    int CreateMesh(bool uv, KIVRef<KIVIPolyMesh>& mesh) const;
    int CreateMeshMappingFunction(KIVRef<KIVPolyMeshMappingFunction>& function) const;

    // Debugging
    void DumpInput(const double* limits) const;
    int DumpResult(const double* limits);
    void DumpUV(std::string_view name) const;
    void DumpDistortion(std::string_view name) const;
    void DumpParameters(const double* limits) const;
    void DumpAngleDeviation() const;
    int DumpUserPositions();
    void CheckLSCM() const;
    int Record(std::string_view name, const double* limits) const;
    void RecordConstraints(KIVMathStream& stream, const double* limits) const;

    // The input and the options
    std::vector<double> _FloatCoords;
    KIVParamMesh _Mesh;
    KIVParamPostProc _PostProc{_Mesh};
    KIVRef<KIVSoftwareConfiguration> _Configuration;
    KIVRef<KIVZMDProgressBar> _ProgressBar;
    const double _DivisionTol = KIVGetDefaultTolerance().GetEpsilon();
    const double _SquareTol = KIVGetDefaultTolerance().GetSquareEpsilon();
    int _CodeLevel = kFullLevel;
    int _DebugLevel = 0;
    bool _SolveWithRatio = true; // the ratio constraints enter the system
    bool _WithHoles = false;
    bool _IsRegular = false;
    bool _ResultAsFunction = false;
    bool _OnlyPCAAxis = false;
    std::vector<double> _UserWeights;
    int _WeightsEdgeMode = 0;
    int _WeightsScaleMode = 0;
    int _RefVertex = 0;

    // The caller's constraints
    bool _UserPositions = false;
    std::vector<int> _FixVertices;
    std::vector<KIVMathPoint2D> _FixUV;
    std::vector<double> _FixValues; // the angle at each, none unless positive; below level 3 the list may be shorter
    std::vector<int> _FixRanks;     // for each vertex, its first place in _FixVertices or kNone
    std::vector<int> _AngleVtxList;
    std::vector<double> _AngleValueList;
    bool _AnglesFromPositions = false; // both neighbours of every positioned vertex are positioned

    // The flattening system. The unknowns are the angles, the multipliers of the triangles, then those of the rows.
    std::vector<int> _AngleCstVertex;
    std::vector<double> _AngleTargets;
    std::vector<int> _RatioCstVertex;
    std::vector<double> _RatioRates;
    std::vector<ConstraintRow> _Rows; // planarity and length of each interior vertex, then angles, then ratios
    std::vector<VertexRows> _RowsOfVertex;
    int _NbAngles = 0;
    int _NbBlockUnknowns = 0;           // the angles and the multipliers of the triangles
    std::vector<double> _OptimalAngles; // after the Newton method: the angles of the last step that needed some
    double _MinOptimalAngle = 0;
    std::vector<double> _AngleWeights;
    std::vector<double> _X;
    std::vector<double> _F; // the residual, then the step
    double _fNorm = 0;
    std::vector<double> _Cotangents;
    std::vector<double> _HessianDiag;
    std::vector<double> _BlockScale; // 1 / (d0 d1 + d1 d2 + d0 d2) for the Hessian diagonal d of each triangle
    std::vector<double> _BlockWork;
    std::vector<double> _ReducedWork;
    std::unique_ptr<KIVMathSparseMxNMatrix> _Jacobian; // both are null when there is no row
    std::unique_ptr<KIVParamOpSparseSymMatrix> _Reduced;

    // The result
    std::vector<KIVMathPoint2D> _UV;
    KIVParamUVBox _UVLimits;
    KIVRef<KIVPolyMeshMappingFunction> _MappingFunction;
    std::vector<double> _VertexRatios;
    int _CorrectionMode = kNoDistortion; // the type of _VertexRatios
    DistortionSummary _Distortion;
    std::vector<std::vector<int>> _PixelGrid; // row by row, the triangles whose box touches each cell
    int _NbPixelU = 0;
    int _NbPixelV = 0;
    KIVMathVector2D _PixelSize;
};
