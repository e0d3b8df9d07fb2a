#pragma once

#include <array>
#include <compare>
#include <span>
#include <vector>

/// The edges of a mesh with their triangles, and the edges of each vertex in key order.
///
/// Vertices and triangles go by the mesh's own indices. Edges are numbered from 0; a flip or a collapse gives new ends
/// to the edges that it moves and makes no new number, so a pass can keep what it knows of each edge in an array.
class KIVMeshTopology {
public:
    static constexpr int kNone = -1;

    /// The ends of an edge, the smaller first. Equal ends give (kNone, kNone).
    struct Key {
        int first = kNone;
        int second = kNone;

        static Key Of(int a, int b) { return a == b ? Key() : a < b ? Key{a, b} : Key{b, a}; }
        std::strong_ordering operator<=>(const Key&) const = default;
    };

    using TrianglePair = std::array<int, 2>;

    /// An edge that was removed has no triangle.
    struct Edge {
        Key key;
        TrianglePair triangles{kNone, kNone};

        bool IsInterior() const { return triangles[0] != kNone && triangles[1] != kNone; }
    };

    /// An edge seen from one of its ends.
    struct Spoke {
        int other;
        int edge;
    };

    KIVMeshTopology() = default;
    /// The given vertices, which may repeat, without edges.
    explicit KIVMeshTopology(std::vector<int> vertices);

    /// What AddTriangle found: a triangle beside another must run their common edge the other way.
    enum class Fit { kAdded, kThirdTriangle, kSameWay };
    /// Stops at the first edge that has two triangles already, or one that runs it the same way.
    Fit AddTriangle(int triangle, std::span<const int, 3> vertices);
    /// Marks the ends of the edges that have one triangle, once all triangles are added.
    void BuildBoundarySet();

    int NbEdges() const { return static_cast<int>(_edges.size()); }
    const Edge& GetEdge(int edge) const { return _edges[edge]; }
    TrianglePair& GetTriangles(int edge) { return _edges[edge].triangles; }
    /// kNone when the vertices are not joined.
    int FindEdge(int a, int b) const;

    int NbSlots() const { return static_cast<int>(_stars.size()); }
    /// The rank of a vertex, from 0, by which to index an array; kNone for a vertex that never had a triangle.
    int GetSlot(int vertex) const {
        const std::size_t guess = static_cast<unsigned>(vertex) - static_cast<unsigned>(_lowestVertex);
        return guess < _stars.size() && _stars[guess].vertex == vertex ? static_cast<int>(guess) : SearchSlot(vertex);
    }
    int GetVertex(int slot) const { return _stars[slot].vertex; }
    /// Valid until the edges of that vertex change.
    std::span<const Spoke> GetSpokes(int vertex) const {
        const int slot = GetSlot(vertex);
        return slot == kNone ? std::span<const Spoke>() : Spokes(_stars[slot]);
    }
    bool IsOnBoundary(int vertex) const {
        const int slot = GetSlot(vertex);
        return slot != kNone && _onBoundary[slot];
    }
    /// The triangles around any of the vertices, each once, in increasing order.
    void GetTrianglesAround(std::initializer_list<int> vertices, std::vector<int>& triangles) const;

    /// The new ends must have slots and must not be joined yet.
    void MoveEdge(int edge, int a, int b);
    void RemoveEdge(int edge);

private:
    /// A vertex with its spokes, by their other end, which is the order of their keys. A star fills one cache line,
    /// and holds the spokes themselves unless they are more than a vertex usually has.
    struct alignas(64) Star {
        static constexpr int kInPlace = 7;

        int vertex;
        int count = 0;
        std::array<Spoke, kInPlace> spokes{}; // beyond kInPlace, the first names their list in `_overflows`
    };

    std::span<const Spoke> Spokes(const Star& star) const {
        return star.count <= Star::kInPlace ? std::span(star.spokes).first(star.count)
                                            : std::span<const Spoke>(_overflows[star.spokes[0].edge]);
    }
    int SearchSlot(int vertex) const;
    int FindOrAddEdge(int a, int b);
    void Attach(int vertex, Spoke spoke);
    void Detach(int vertex, int other);
    void DetachEnds(int edge);

    std::vector<Star> _stars;      // by vertex
    std::vector<char> _onBoundary; // by slot
    std::vector<std::vector<Spoke>> _overflows;
    std::vector<int> _freeOverflows;
    int _lowestVertex = 0;
    std::vector<Edge> _edges;
    std::vector<char> _runsUp;   // by edge, while triangles are added: the first one runs it from its smaller end
    int _degenerateEdge = kNone; // shared by all the triangles that name a vertex twice
};
