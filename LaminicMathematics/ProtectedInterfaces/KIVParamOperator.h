#pragma once

#include "KIVExport.h"
#include "KIVPolyMeshMappingFunction.h"
#include "KIVRawColl.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVZMDProgressBar.h"

#include <memory>

class KIVParamImplementation;

/// Flattens a disc-like triangle mesh into the (u, v) plane, changing its angles as little as possible: angle-based
/// flattening by a Newton method, then a least-squares reconstruction of the points from the angles.
///
/// Give the mesh, call any setters, Run, then the queries. One object serves one thread at a time; different objects
/// may run on different threads.
///
/// The mesh is three arrays that stay the caller's and must outlive the operator, unchanged:
/// - `triangles`: three vertex numbers, from 0, for each triangle. Orient them alike: they become counter-clockwise.
/// - `neighbours`: entry 3t + k is the triangle across the edge from corner k to corner k + 1 of triangle t, or -1.
/// - `coordinates`: x, y, z for each vertex.
///
/// The configuration, on which the operator holds a reference, selects the behaviour of a release. Pass the newest:
/// null, or none, selects the oldest. Only an old one leaves the choice of `level` to the caller; else it is 3:
/// - 0 lays the triangles out one after the other, which loses accuracy on a large mesh, and takes no constraint;
/// - 1 and 2 take positions through the two-list SetConstrainedUV;
/// - 3, or a negative level, takes positions through the three-list SetConstrainedUV, and angles.
///
/// Run, the setters and the checks return 0 on success and 1 on failure, after a report in the traces; a setter that
/// fails changes nothing. The queries that say so return 1 on SUCCESS. Limits are umin, vmin, umax, vmax. The
/// tolerances are absolute: edges should be well above 1e-6 long.
///
/// The environment variable LNQ_DebugParamOp, at 1 or 2, turns on traces and dump files. They go to the directory
/// JUX_WEV_OUT when WEV_LOG_NAME is set too, else to /tmp/parameterization if the user has created it.
/// KIVParamDisableUVExchange and KIVParamDisableNewAreaOpt, when non-zero, turn off the two steps of
/// SetUVToInertiaPlane: the exchange, and the search unless the result has no clear axis.
class KIV_EXPORT KIVParamOperator {
public:
    enum OverlapType : int {
        InnerOverlap = 1,    ///< an interior vertex whose angles do not make one turn
        BoundaryOverlap = 2, ///< a boundary loop that crosses itself
        InnerAndBoundaryOverlap = 3,
    };

    KIVParamOperator(int* triangles, int* neighbours, double* coordinates, int nbTriangles, int nbVertices,
                     KIVSoftwareConfiguration* configuration, int level);
    KIVParamOperator(int* triangles, int* neighbours, double* coordinates, int nbTriangles, int nbVertices, int level);
    /// Deprecated. The coordinates are copied.
    KIVParamOperator(int* triangles, int* neighbours, float* coordinates, int nbTriangles, int nbVertices, int level);
    /// Level 3; the mesh comes through SetMesh.
    explicit KIVParamOperator(KIVSoftwareConfiguration* configuration);
    KIVParamOperator(const KIVParamOperator&) = delete;
    KIVParamOperator& operator=(const KIVParamOperator&) = delete;
    virtual ~KIVParamOperator();

    /// @name Mesh and options
    /// @{

    /// Once only. As in the constructors, a mesh with a vertex number out of range or a coordinate that is not finite
    /// is reported and left out, so that Run fails.
    void SetMesh(int* triangles, int* neighbours, double* coordinates, int nbTriangles, int nbVertices);
    /// Whether the mesh may have holes.
    void AcceptInternalBoundarie(unsigned char accept);
    /// The operator holds a reference on the bar, which may be null.
    void SetCallback(KIVZMDProgressBar* bar);
    /// Does nothing and returns 0: use SetCallback.
    int SetProgressBarEvolFunction(void (*function)(), unsigned short value);
    /// Makes Run build the result of GetMappingFunction.
    void ResultAsFunction();
    /// A setter: the scale is then fixed by the longest edge between two boundary vertices, which keeps its length,
    /// instead of by the median ratio of lengths.
    void IsRegular();
    /// Copies one weight for each corner, 3t + k, once the mesh is set: a heavier corner keeps its angle better. A
    /// positive `edgeMode` also weighs a corner by the length of the edge that faces it. A positive `scaleMode` takes
    /// the scale from the corners within 1 % of the largest weight. Run may fail to converge when the squared weights,
    /// times those lengths if they count, are far below 1.
    int SetWeights(double* weights, int edgeMode, int scaleMode);

    /// @}
    /// @name Constraints
    /// The lists are copied. Once there are positions, the requests for placement and Run's limits are ignored.
    /// @{

    /// Level 3. Replaces the positioned vertices, which must lie on the boundary and follow it counter-clockwise. Each
    /// has two entries in `uv`, and in `values` the angle of the boundary there in radians, or 0 for none. A recent
    /// configuration takes the angle from the positions where both neighbours on the boundary have one. Of several
    /// loops, one that has both the most vertices and the largest perimeter must be the outer one in the plane.
    int SetConstrainedUV(KIVRawCollint* vertices, KIVRawColldouble* uv, KIVRawColldouble* values);
    /// Levels 1 and 2. Adds positioned vertices; Run needs at least two.
    int SetConstrainedUV(KIVRawCollint* vertices, KIVRawColldouble* uv);
    /// Level 3. Replaces the angles, in radians, that the boundary must make at vertices that have no other.
    int SetAngleAroundVtx(KIVRawCollint& vertices, KIVRawColldouble& angles);
    /// Replaces the positioned vertices by those at which the longest boundary turns by `delta` or more, each at its
    /// own (x, y) and with its own angle. Returns 1 on success, and ALSO when it fails or `delta` is outside 0 to pi;
    /// 0 when there is no boundary.
    int ConstrainBorderExtremities(double delta);

    /// @}
    /// @name Placement
    /// Run applies these requests when it is given no limits.
    /// @{

    /// Scales the result so that the longer side of its box has this length.
    int SetUVBoxMaxLength(double length);
    /// Moves the lower corner of the box to (corner[0], corner[1]). Only one corner or centre may ever be requested.
    int SetUVBoxLowerCorner(const double* corner);
    int SetBoxCenterAs(double u, double v);
    /// Searches finely for the smallest box, and exchanges u and v, which mirrors the result, if that brings the z
    /// direction along v.
    int SetUVToInertiaPlane();

    unsigned char IsDefinedUVBoxMaxLength() const;
    unsigned char IsDefinedUVBoxLowerCorner() const;
    /// These give the requests back, and fail when there is none.
    int GetUVBoxMaxLength(double& length) const;
    int GetUVBoxLowerCorner(double* corner) const;

    /// @}

    /// Flattens the mesh, dropping the result of any earlier Run. The result is stretched to fill `limits` when they
    /// are given, and otherwise has about the size of the mesh. Returns 0; 1 for an invalid mesh or constraint, or when
    /// the solve fails; or -110 when the progress bar stops it. After a failure the queries mean nothing. Success does
    /// not rule out folds, above all under constraints or when the surface has a handle: see CheckOverlap.
    virtual int Run(double* limits);

    /// @name The result
    /// @{

    /// Returns 1, or 0 for an unknown vertex or before Run.
    int GetUVforVertex(int vertex, double& u, double& v);
    void GetUVLimits(double* limits);
    /// Widens the limits, outside which no point is ever found, by this fraction of their extent.
    int InflateUVLimits(double value);
    /// Null unless ResultAsFunction came before a successful Run. The operator holds the reference: AddRef the
    /// function to keep it beyond the next Run or the operator. Its meshes count from 1, and are not rescaled later.
    KIVPolyMeshMappingFunction* GetMappingFunction();

    /// The point of the mesh under (u, v). Returns 1 when there is one, else 0.
    int GetXYZforUV(double u, double v, double& x, double& y, double& z);
    /// The same, falling back on the nearest point of the boundary within `tolerance` unless that is negative. The
    /// point is Pa + a (Pb - Pa) + b (Pc - Pa) in the triangle.
    int GetXYZforUV(double u, double v, double tolerance, double& x, double& y, double& z, int& triangle, double& a,
                    double& b);
    /// The same for every triangle under (u, v), with a and b of each in `values`.
    int GetXYZforUV(double u, double v, double tolerance, KIVRawCollint& triangles, KIVRawColldouble& values);

    /// Appends to the lists, which may be null, the four ends of each pair of crossing boundary edges and the
    /// overlapping interior vertices. Different boundary loops are not tested against each other.
    int CheckOverlap(OverlapType type, unsigned char& found, KIVRawCollint* boundaryOverlaps,
                     KIVRawCollint* innerOverlaps);
    /// Deprecated: CheckOverlap(InnerOverlap).
    int IsTwisted(unsigned char& twisted);

    /// @}
    /// @name Distortion
    /// These return 1 on success, else 0.
    /// @{

    /// Gives each vertex the mean ratio, flat to original, of the lengths (type 0), angles (1) or areas (2) around it.
    /// Asking for the last type again gives the stored values. Run itself computes type 0, before the placement, when
    /// it has no limits.
    int ComputeDistortion(int type, double& minimum, double& maximum, double& middle);
    int GetDistortionforVertex(int vertex, double& distortion);
    int GetDistortionforUV(double u, double v, double& distortion);
    /// Scales the result so that the last distortion computed, of type 0 or 2, is multiplied by a positive ratio.
    int ApplyCorrectionRatio(double ratio, double& minimum, double& maximum, double& middle);
    /// The same with the ratio that leaves this share of the vertices at or above 1.
    int DistributeDistortion(double quantile, double& minimum, double& maximum, double& middle);

    /// @}

private:
    const std::unique_ptr<KIVParamImplementation> _implementation;
};
