/*
 * Stores a triangle mesh in two arrays whose positions are the indexes that callers hold. Removal
 * marks a slot dead and additions append, so an index is not handed out twice. Each live vertex
 * also lists the triangles around it; adding, removing and merging triangles must update corners
 * and lists together, since RemoveVertex, MergeVertices and GetVertexTriangles rely on them. Edits
 * check their indexes before they change anything.
 */
#include "KIVPolyMeshImpl.h"

#include "KIVMathReport.h"
#include "KIVRef.h"

#include <algorithm>

using kiv::kFailure;

namespace {

template <class Item>
bool IsAlive(const std::vector<Item>& items, int index) {
    // A negative index becomes a huge unsigned value, so this one comparison refuses both ends
    // before the element is read.
    return static_cast<std::size_t>(index) < items.size() && items[index].alive;
}

template <class Item>
class AliveIterator final : public KIVIPolyMeshIterator {
public:
    AliveIterator(const KIVIPolyMesh* mesh, const std::vector<Item>& items) : _mesh(mesh), _items(items) { Begin(); }

    void Begin() override {
        // Next steps before it tests, so slot 0 is passed over and the first candidate is 1.
        _index = 0;
        Next();
    }
    bool IsAtEnd() const override { return _index >= std::ssize(_items); }
    void Next() override {
        do ++_index;
        while (!IsAtEnd() && !_items[_index].alive);
    }
    int Current() const override { return IsAtEnd() ? -1 : _index; }

private:
    KIVRef<const KIVIPolyMesh> _mesh; // keeps the items alive
    // The array itself and an index, not an iterator into it, so a reallocation during the walk
    // does no harm.
    const std::vector<Item>& _items;
    int _index = 0;
};

/// Searches from the back: edits come in runs, and a run works on what it has just added.
void EraseUnordered(std::vector<int>& list, int value) {
    // The last entry fills the gap: erasing 7 from {4, 7, 9, 12} leaves {4, 12, 9}. A missing
    // value changes nothing, which RemoveTriangle needs when a triangle names a vertex twice.
    const auto found = std::find(list.rbegin(), list.rend(), value);
    if (found == list.rend()) return;
    *found = list.back();
    list.pop_back();
}

} // namespace

KIVPolyMeshImpl* KIVPolyMeshImpl::New(int, bool, bool) {
    return new KIVPolyMeshImpl;
}

int KIVPolyMeshImpl::Reserve(int nbVertices, int nbTriangles) {
    if (nbVertices < 0 || nbTriangles < 0) return kFailure;
    // One more for slot 0, added as size_t so that the largest int does not overflow.
    _vertices.reserve(std::size_t{1} + nbVertices);
    _triangles.reserve(std::size_t{1} + nbTriangles);
    return 0;
}

int KIVPolyMeshImpl::AddVertex(const KIVMathPoint& position, int& index) {
    index = static_cast<int>(_vertices.size());
    _vertices.push_back({position, true, {}});
    return 0;
}

int KIVPolyMeshImpl::GetPosition(int vertex, KIVMathPoint& position) const {
    if (!IsAlive(_vertices, vertex)) return kFailure;
    position = _vertices[vertex].position;
    return 0;
}

int KIVPolyMeshImpl::SetPosition(int vertex, const KIVMathPoint& position) {
    if (!IsAlive(_vertices, vertex)) return kFailure;
    _vertices[vertex].position = position;
    return 0;
}

int KIVPolyMeshImpl::RemoveVertex(int vertex) {
    if (!IsAlive(_vertices, vertex) || !_vertices[vertex].triangles.empty()) return kFailure;
    _vertices[vertex] = {};
    return 0;
}

int KIVPolyMeshImpl::AddTriangle(const int vertices[3], int& index) {
    if (!vertices || !std::all_of(vertices, vertices + 3, [&](int v) { return IsAlive(_vertices, v); }))
        return kFailure;
    // Copied before `index` is written, because the caller may pass one of the three corners as
    // `index`.
    const Triangle added{{vertices[0], vertices[1], vertices[2]}, true};
    index = static_cast<int>(_triangles.size());
    _triangles.push_back(added);
    for (const int vertex : added.vertices) {
        std::vector<int>& around = _vertices[vertex].triangles;
        // The new index can only be at the back, so this test is enough to list a triangle with
        // corners 5, 5, 8 once at vertex 5.
        if (around.empty() || around.back() != index) around.push_back(index);
    }
    return 0;
}

int KIVPolyMeshImpl::GetTriangle(int triangle, int vertices[3]) const {
    if (!vertices || !IsAlive(_triangles, triangle)) return kFailure;
    std::ranges::copy(_triangles[triangle].vertices, vertices);
    return 0;
}

int KIVPolyMeshImpl::RemoveTriangle(int triangle, int removeUnusedVertices) {
    if (!IsAlive(_triangles, triangle)) return kFailure;
    _triangles[triangle].alive = false;
    for (const int vertex : _triangles[triangle].vertices) {
        EraseUnordered(_vertices[vertex].triangles, triangle);
        if (removeUnusedVertices && _vertices[vertex].triangles.empty()) _vertices[vertex] = {};
    }
    return 0;
}

int KIVPolyMeshImpl::GetVertexTriangles(int vertex, std::span<const int>& triangles) const {
    if (!IsAlive(_vertices, vertex)) return kFailure;
    // A view of the vertex's own list, not a copy: edits to the triangles around it, or Compact,
    // may invalidate it.
    triangles = _vertices[vertex].triangles;
    return 0;
}

int KIVPolyMeshImpl::MergeVertices(int kept, int removed) {
    if (kept == removed || !IsAlive(_vertices, kept) || !IsAlive(_vertices, removed)) return kFailure;
    // The list is detached first, so that RemoveTriangle does not edit it during the walk. Merging
    // 5 into 2 drops triangle (2, 5, 7), which would lose its area, and turns (5, 7, 9) into (2,
    // 7, 9). The removed vertex stays alive without triangles, ready for RemoveVertex.
    for (const int triangle : std::exchange(_vertices[removed].triangles, {})) {
        std::array<int, 3>& corners = _triangles[triangle].vertices;
        if (std::ranges::count(corners, kept) > 0) {
            KIVPolyMeshImpl::RemoveTriangle(triangle, 0);
        } else {
            std::ranges::replace(corners, removed, kept);
            _vertices[kept].triangles.push_back(triangle);
        }
    }
    return 0;
}

int KIVPolyMeshImpl::Compact() {
    // Gives back spare capacity alone: dead slots stay, so no index changes.
    for (Vertex& vertex : _vertices) vertex.triangles.shrink_to_fit();
    _vertices.shrink_to_fit();
    _triangles.shrink_to_fit();
    return 0;
}

int KIVPolyMeshImpl::GetVertexIterator(KIVIPolyMeshIterator*& iterator) const {
    iterator = new AliveIterator<Vertex>(this, _vertices);
    return 0;
}

int KIVPolyMeshImpl::GetTriangleIterator(KIVIPolyMeshIterator*& iterator) const {
    iterator = new AliveIterator<Triangle>(this, _triangles);
    return 0;
}
