/*
 * Forms the outer face of the flattening and passes the work on to a KIVParamImplementation that
 * it owns. Settings for the size and position of the UV box take a shorter way, straight to the
 * post-processing object of that implementation, which keeps them until its Apply runs. Return
 * codes and output arguments come back unchanged, so the checks and reports are those of the
 * callee. The mesh comes either with the constructor or later through SetMesh.
 */
#include "KIVParamOperator.h"

#include "KIVParamImplementation.h"

// The arrays are handed on as plain pointers, with no copy or check at this level.
KIVParamOperator::KIVParamOperator(int* triangles, int* neighbours, double* coordinates, int nbTriangles,
                                   int nbVertices, KIVSoftwareConfiguration* configuration, int level)
    : _implementation(std::make_unique<KIVParamImplementation>(triangles, neighbours, coordinates, nbTriangles,
                                                               nbVertices, configuration, level)) {}

// Same as above with a null configuration.
KIVParamOperator::KIVParamOperator(int* triangles, int* neighbours, double* coordinates, int nbTriangles,
                                   int nbVertices, int level)
    : KIVParamOperator(triangles, neighbours, coordinates, nbTriangles, nbVertices, nullptr, level) {}

// Single-precision coordinates go to a separate constructor of the implementation, which takes no
// configuration; they are not converted here.
KIVParamOperator::KIVParamOperator(int* triangles, int* neighbours, float* coordinates, int nbTriangles, int nbVertices,
                                   int level)
    : _implementation(std::make_unique<KIVParamImplementation>(triangles, neighbours, coordinates, nbTriangles,
                                                               nbVertices, level)) {}

// Starts without a mesh, which SetMesh can supply afterwards.
KIVParamOperator::KIVParamOperator(KIVSoftwareConfiguration* configuration)
    : _implementation(std::make_unique<KIVParamImplementation>(configuration)) {}

// Defaulted here rather than inline because std::unique_ptr needs the complete type of the
// implementation to delete it, and the include above provides it.
KIVParamOperator::~KIVParamOperator() = default;

void KIVParamOperator::SetMesh(int* triangles, int* neighbours, double* coordinates, int nbTriangles, int nbVertices) {
    _implementation->SetMesh(triangles, neighbours, coordinates, nbTriangles, nbVertices);
}

void KIVParamOperator::AcceptInternalBoundarie(unsigned char accept) {
    _implementation->AcceptInternalBoundarie(accept);
}

void KIVParamOperator::SetCallback(KIVZMDProgressBar* bar) {
    _implementation->SetCallback(bar);
}

// Ignores both arguments and returns 0, so the function is never called from here; progress goes
// through the bar given to SetCallback.
int KIVParamOperator::SetProgressBarEvolFunction(void (*)(), unsigned short) {
    return 0;
}

void KIVParamOperator::ResultAsFunction() {
    _implementation->ResultAsFunction();
}

// Returns nothing in spite of its name: it is a call that informs the implementation, not a query.
void KIVParamOperator::IsRegular() {
    _implementation->IsRegular();
}

int KIVParamOperator::SetWeights(double* weights, int edgeMode, int scaleMode) {
    return _implementation->SetWeights(weights, edgeMode, scaleMode);
}

int KIVParamOperator::SetConstrainedUV(KIVRawCollint* vertices, KIVRawColldouble* uv, KIVRawColldouble* values) {
    return _implementation->SetConstrainedUV(vertices, uv, values);
}

int KIVParamOperator::SetConstrainedUV(KIVRawCollint* vertices, KIVRawColldouble* uv) {
    return _implementation->SetConstrainedUV(vertices, uv);
}

int KIVParamOperator::SetAngleAroundVtx(KIVRawCollint& vertices, KIVRawColldouble& angles) {
    return _implementation->SetAngleAroundVtx(vertices, angles);
}

int KIVParamOperator::ConstrainBorderExtremities(double delta) {
    return _implementation->ConstrainBorderExtremities(delta);
}

// The length must be finite and above 0; a refused value leaves the earlier one in force, and a
// valid one replaces it.
int KIVParamOperator::SetUVBoxMaxLength(double length) {
    return _implementation->GetPostProc().SetTheLargestUVDirectionsLength(length);
}

// The post-processing holds a single anchor, either a lower corner or a centre. Once one is set, a
// lower corner is refused rather than replacing it, and a null corner is reported as a failure.
int KIVParamOperator::SetUVBoxLowerCorner(const double* corner) {
    return _implementation->GetPostProc().SetUVBoxLowerCorner(corner);
}

int KIVParamOperator::SetBoxCenterAs(double u, double v) {
    return _implementation->GetPostProc().SetBoxCenterAs(u, v);
}

int KIVParamOperator::SetUVToInertiaPlane() {
    return _implementation->SetUVToInertiaPlane();
}

unsigned char KIVParamOperator::IsDefinedUVBoxMaxLength() const {
    return _implementation->GetPostProc().IsDefinedUVBoxMaxLength();
}

unsigned char KIVParamOperator::IsDefinedUVBoxLowerCorner() const {
    return _implementation->GetPostProc().IsDefinedUVBoxLowerCorner();
}

// When no length is defined, the call fails and still sets the length to -1.
int KIVParamOperator::GetUVBoxMaxLength(double& length) const {
    return _implementation->GetPostProc().GetUVBoxMaxLength(length);
}

// On failure the caller's array is left untouched. A missing request is reported before a null
// pointer is.
int KIVParamOperator::GetUVBoxLowerCorner(double* corner) const {
    return _implementation->GetPostProc().GetUVBoxLowerCorner(corner);
}

int KIVParamOperator::Run(double* limits) {
    return _implementation->Run(limits);
}

int KIVParamOperator::GetUVforVertex(int vertex, double& u, double& v) {
    return _implementation->GetUVforVertex(vertex, u, v);
}

void KIVParamOperator::GetUVLimits(double* limits) {
    _implementation->GetUVLimits(limits);
}

int KIVParamOperator::InflateUVLimits(double value) {
    return _implementation->InflateUVLimits(value);
}

KIVPolyMeshMappingFunction* KIVParamOperator::GetMappingFunction() {
    return _implementation->GetMappingFunction();
}

// Mind the return value: ComputeIsoDirection in the post-processing takes 0 to mean that no point
// of the mesh was found at (u, v). This is the reverse of the setters for the UV box, where 0
// means success.
int KIVParamOperator::GetXYZforUV(double u, double v, double& x, double& y, double& z) {
    return _implementation->GetXYZforUV(u, v, x, y, z);
}

int KIVParamOperator::GetXYZforUV(double u, double v, double tolerance, double& x, double& y, double& z, int& triangle,
                                  double& a, double& b) {
    return _implementation->GetXYZforUV(u, v, tolerance, x, y, z, triangle, a, b);
}

int KIVParamOperator::GetXYZforUV(double u, double v, double tolerance, KIVRawCollint& triangles,
                                  KIVRawColldouble& values) {
    return _implementation->GetXYZforUV(u, v, tolerance, triangles, values);
}

int KIVParamOperator::CheckOverlap(OverlapType type, unsigned char& found, KIVRawCollint* boundaryOverlaps,
                                   KIVRawCollint* innerOverlaps) {
    return _implementation->CheckOverlap(type, found, boundaryOverlaps, innerOverlaps);
}

int KIVParamOperator::IsTwisted(unsigned char& twisted) {
    return _implementation->IsTwisted(twisted);
}

int KIVParamOperator::ComputeDistortion(int type, double& minimum, double& maximum, double& middle) {
    return _implementation->ComputeDistortion(type, minimum, maximum, middle);
}

int KIVParamOperator::GetDistortionforVertex(int vertex, double& distortion) {
    return _implementation->GetDistortionforVertex(vertex, distortion);
}

int KIVParamOperator::GetDistortionforUV(double u, double v, double& distortion) {
    return _implementation->GetDistortionforUV(u, v, distortion);
}

int KIVParamOperator::ApplyCorrectionRatio(double ratio, double& minimum, double& maximum, double& middle) {
    return _implementation->ApplyCorrectionRatio(ratio, minimum, maximum, middle);
}

int KIVParamOperator::DistributeDistortion(double quantile, double& minimum, double& maximum, double& middle) {
    return _implementation->DistributeDistortion(quantile, minimum, maximum, middle);
}
