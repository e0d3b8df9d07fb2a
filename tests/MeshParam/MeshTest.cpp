/*
 * Checks how the mesh class and the operator above it treat bad connectivity, bad coordinates,
 * holes and overlaps. Sound generated meshes are damaged in one place, either by hand, to match a
 * given trace message, or at random, to show that Run still ends with a failure code or finite
 * positions. The remaining tests talk to KIVParamMesh directly through Borrow and check its
 * boundary lists and overlap reports against vertex numbers that can be worked out from the grid.
 */
#include "KIVParamMesh.h"
#include "ParamFixtures.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

using namespace support;
using testing::ElementsAre;

namespace {

// Hands over pointers into the vectors of m. The tests here keep m in a named object that outlives
// the returned mesh; do not pass a temporary.
KIVParamMesh Borrow(const TriangleMesh& m) {
    KIVParamMesh mesh;
    mesh.SetMesh(m.triangles.data(), m.neighbours.data(), m.coordinates.data(), m.NbTriangles(), m.NbVertices());
    return mesh;
}

std::vector<KIVMathPoint2D> OwnPlaces(const TriangleMesh& mesh) {
    std::vector<KIVMathPoint2D> uv(mesh.NbVertices());
    for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex) uv[vertex] = OwnXY(mesh.Point(vertex));
    return uv;
}

template <class Edit>
TriangleMesh SpoiltSheet(Edit edit) {
    // The sheet has vertices 0 to 15 and triangles 0 to 17. The edit comes after the neighbours
    // are built and they are not rebuilt, so a damaged entry reaches the operator as it is.
    TriangleMesh mesh = Sheet(3, 3, 3, 3, 0);
    edit(mesh);
    return mesh;
}

} // namespace

TEST(ParamMesh, AnInvalidMeshIsRefusedWithItsReason) {
    const TriangleMesh tetrahedron =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3});
    TriangleMesh bowTie = Fan(8, 0);
    // Two fans of three triangles that share nothing but vertex 0, which makes that vertex
    // non-manifold.
    bowTie.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 5, 6, 0, 6, 7, 0, 7, 8};
    bowTie.BuildNeighbours();
    struct Case {
        TriangleMesh mesh;
        const char* message;
        bool withHoles = false;
        int level = 3;
    };
    // The spoilt values sit just past a limit: 16 is the first vertex number too many, 18 the
    // first triangle number too many, and -2 lies below the -1 that marks an edge without a
    // neighbour. Setting coordinate 3 to 0 drops vertex 1 onto vertex 0, and the square of 1e200
    // overflows a double.
    const Case cases[] = {
        {{}, " Invalid Triangles found "},
        {tetrahedron, " Closed Mesh "},
        {Beside(Fan(5, 0), tetrahedron), " Closed Mesh "},
        {Pierced({24}), " More than 1 Boundary "},
        {Beside(Fan(5, 0), Fan(5, 0)), " More than 1 Boundary "},
        {Beside(Fan(5, 0), Fan(5, 0)), "fewer than two fixed vertices", true},
        {Beside(Fan(5, 0), Fan(5, 0)), "not connected", true, 0},
        {bowTie, " Non Manifold Vertices found ", true},
        {SpoiltSheet([](auto& m) { m.AddPoint({}); }), " Isolated Vertix found!!"},
        {SpoiltSheet([](auto& m) { m.triangles[4] = 16; }), " Invalid input data "},
        {SpoiltSheet([](auto& m) { m.triangles[4] = -1; }), " Invalid input data "},
        {SpoiltSheet([](auto& m) { m.coordinates[7] = NAN; }), " Invalid input data "},
        {SpoiltSheet([](auto& m) { m.triangles[4] = m.triangles[3]; }), " Invalid Triangles found "},
        {SpoiltSheet([](auto& m) { m.neighbours[2] = 18; }), " Invalid Triangles found "},
        {SpoiltSheet([](auto& m) { m.neighbours[2] = -2; }), " Invalid Triangles found "},
        {SpoiltSheet([](auto& m) { m.neighbours[26] = -1; }), "bad neighbor!!", true},
        {SpoiltSheet([](auto& m) { m.coordinates[3] = 0; }), " *** Division by 0 *** "},
        {SpoiltSheet([](auto& m) { m.coordinates[3] = 1e200; }), "fabs(cos)>1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        TraceCapture traces;
        Flattening flat(c.mesh, c.level == 3 ? kNewest : kOldest, c.level);
        flat.op.AcceptInternalBoundarie(c.withHoles);
        flat.op.ResultAsFunction();
        EXPECT_EQ(flat.op.Run(nullptr), 1);
        EXPECT_TRUE(traces.Contains(c.message)) << traces.Text();
        // After a failed run the operator must offer no mapping and count as overlapping.
        EXPECT_EQ(flat.op.GetMappingFunction(), nullptr);
        KIVMathPoint p;
        EXPECT_EQ(flat.op.GetXYZforUV(0, 0, p.x, p.y, p.z), 0);
        EXPECT_TRUE(flat.Overlaps());
    }
}

TEST(ParamMesh, RandomDamageNeverCrashesOrHangs) {
    Random random;
    for (int trial = 0; trial < 1500; ++trial) {
        TriangleMesh mesh = SphericalCap(2 + trial % 2);
        for (int nbEdits = 1 + random.Index(3); nbEdits > 0; --nbEdits) {
            const int corner = random.Index(3 * mesh.NbTriangles());
            // The values run from -2 to the number of triangles, so they include one that is out
            // of range at either end.
            if (trial % 3 == 0) mesh.neighbours[corner] = random.Index(mesh.NbTriangles() + 3) - 2;
            if (trial % 3 == 1) mesh.triangles[corner] = random.Index(mesh.NbVertices());
            if (trial % 3 == 2) std::swap(mesh.triangles[corner], mesh.triangles[KIVParamMesh::Next(corner)]);
        }
        // Swapping two corners changes which edge lies opposite each, so those trials rebuild the
        // neighbours. The others do so half the time, which also lets damaged triangles through
        // with consistent neighbours.
        if (trial % 3 == 2 || random.Index(2) == 0) mesh.BuildNeighbours();
        Flattening flat(mesh, random.Index(2) == 0 ? kNewest : kOldest, random.Index(4));
        flat.op.AcceptInternalBoundarie(random.Index(2));
        if (random.Index(2) == 0) flat.op.ConstrainBorderExtremities(0.3);
        if (flat.op.Run(nullptr) != 0) continue;
        flat.Overlaps();
        EXPECT_TRUE(std::isfinite(flat.DistanceFrom(OwnXY))) << trial;
    }
}

TEST(ParamMesh, HolesMayBeAcceptedAndAMixedOrientationIsOnlyTraced) {
    Flattening flat(Pierced({24}));
    flat.op.AcceptInternalBoundarie(true);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_LT(flat.LengthError(), 1e-9);
    EXPECT_FALSE(flat.Overlaps());
    const KIVParamMesh pierced = Borrow(flat.mesh);
    ASSERT_EQ(pierced.GetNbBoundaries(), 2);
    EXPECT_EQ(pierced.GetNthBoundary(1).size(), 28u);
    // Boundaries are numbered from 1. With 8 vertices in a row, the missing cell 24, at column 3
    // of row 3, has the corners 27, 28, 35 and 36; the hole is listed clockwise.
    EXPECT_THAT(pierced.GetNthBoundary(2), ElementsAre(27, 35, 36, 28));

    // Both triangles run along their shared edge from 2 to 0, whereas consistent neighbours would
    // run along it in opposite directions.
    const TriangleMesh square = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 3, 2});
    const KIVParamMesh mixed = Borrow(square);
    TraceCapture traces;
    EXPECT_FALSE(mixed.ValidateTriangles(false) || mixed.ValidateVertices());
    EXPECT_TRUE(traces.Contains(" bad  orientation of  triangle 0 (2, 0, 1)"));
    EXPECT_EQ(mixed.GetNbBoundaries(), -1);
}

TEST(ParamMesh, ListsWhereAFlatMeshOverlaps) {
    const TriangleMesh sheet = Sheet(3, 3, 3, 3, 0);
    const KIVParamMesh mesh = Borrow(sheet);
    std::vector<KIVMathPoint2D> uv = OwnPlaces(sheet);
    // Vertex 2 stays at (2, 0), so the moved edge meets x = 0 at a height of 1.6 - 1.6 / 3 = 1.07,
    // between vertex 4 at 1 and vertex 8 at 2.
    uv[1] = {-1, 1.6}; // the edge from 1 to 2 now leaves through the side from 8 to 4
    bool found = false;
    KIVRawCollint vertices;
    mesh.CheckBoundaryOverlapping(uv, found, &vertices);
    EXPECT_TRUE(found);
    EXPECT_THAT(vertices.Items(), ElementsAre(1, 2, 8, 4));

    std::vector<double> angles;
    ASSERT_EQ(mesh.ComputeAngles(angles), 0);
    // Vertices 5 and 9 are interior, with angles that add up to a full turn. An excess of 0.04
    // degrees at 5 has to pass, while a shortfall of 0.06 at 9 is reported.
    angles[mesh.GetCornersOfVertex(5).front()] += 0.04 * KIVDegreeToRadian;
    angles[mesh.GetCornersOfVertex(9).front()] -= 0.06 * KIVDegreeToRadian;
    vertices.RemoveAll();
    EXPECT_EQ(mesh.CheckInnerOverlapping(angles, found, &vertices), 0);
    EXPECT_THAT(vertices.Items(), ElementsAre(9));
}
