/*
 * Lists a mesh's vertex or triangle indices through whichever iterator the mesh supplies, using
 * one shared walk.
 */
#include "KIVIPolyMesh.h"

#include "KIVMathReport.h"
#include "KIVRef.h"

namespace {

int List(const KIVIPolyMesh& mesh, int (KIVIPolyMesh::*getIterator)(KIVIPolyMeshIterator*&) const,
         std::vector<int>& indices) {
    indices.clear();
    KIVIPolyMeshIterator* created = nullptr;
    const int code = (mesh.*getIterator)(created);
    // Adopted before the code is tested, so the iterator is released on every path. The list is
    // already empty if this fails.
    const auto iterator = KIVRef<KIVIPolyMeshIterator>::Adopt(created);
    if (code != 0 || !iterator) return kiv::kFailure;
    for (iterator->Begin(); !iterator->IsAtEnd(); iterator->Next()) indices.push_back(iterator->Current());
    return 0;
}

} // namespace

int KIVIPolyMesh::ListVertices(std::vector<int>& vertices) const {
    return List(*this, &KIVIPolyMesh::GetVertexIterator, vertices);
}

int KIVIPolyMesh::ListTriangles(std::vector<int>& triangles) const {
    return List(*this, &KIVIPolyMesh::GetTriangleIterator, triangles);
}
