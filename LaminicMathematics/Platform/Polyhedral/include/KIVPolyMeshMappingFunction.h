#pragma once

#include "KIVIPolyMesh.h"
#include "KIVRef.h"
#include "KIVSoftwareConfiguration.h"

class KIVMathStream;

/// The piecewise-linear map between a mesh in space and its flat image: two meshes of the same indices, the second with
/// its vertices at (u, v, 0). It holds a reference on each, and on the configuration, which may be null.
class KIV_EXPORT KIVPolyMeshMappingFunction : public KIVPolyRefCounted {
public:
    KIVPolyMeshMappingFunction(KIVIPolyMesh* mesh3D, KIVIPolyMesh* meshUV, KIVSoftwareConfiguration* configuration)
        : _mesh3D(mesh3D), _meshUV(meshUV), _configuration(configuration) {}

    /// Borrowed: AddRef a mesh to keep it longer than the function.
    KIVIPolyMesh* GetMesh3D() const { return _mesh3D.Get(); }
    KIVIPolyMesh* GetMeshUV() const { return _meshUV.Get(); }

    /// Writes the mesh in space, then the flat one. A mesh is a long count of vertices, each a long index and a point,
    /// then a long count of triangles, each three longs. Returns 0, or 1 when a mesh is missing or cannot be read.
    int Stream(KIVMathStream& stream) const;

private:
    KIVRef<KIVIPolyMesh> _mesh3D;
    KIVRef<KIVIPolyMesh> _meshUV;
    KIVRef<KIVSoftwareConfiguration> _configuration;
};
