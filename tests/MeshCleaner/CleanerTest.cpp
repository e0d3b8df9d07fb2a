#include "Errors.h"
#include "KIVMeshCleanerVertexClusterToKeep.h"
#include "KIVSurfMeshCleaner.h"
#include "PolyMeshes.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <memory>

namespace {

using namespace support;
using Cleaner = std::unique_ptr<KIVSurfMeshCleaner>;
using Clusters = std::unique_ptr<KIVMeshCleanerVertexClusterToKeep>;

struct Options {
    bool relocate = false;
    double minimumLength = -1;
    bool conservative = false;
};

TriangleMesh Clean(const TriangleMesh& input, double tolerance, const Options& options = {}) {
    const auto mesh = ToPolyMesh(input);
    const Cleaner cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    if (!options.relocate) cleaner->SetOptimalPositioning(0);
    if (options.minimumLength >= 0) cleaner->SetMinimumEdgeLength(options.minimumLength);
    if (options.conservative) cleaner->SetConservativeMode();
    EXPECT_EQ(cleaner->Run(tolerance, true), 0);
    return FromPolyMesh(*mesh);
}

void ExpectCube(const TriangleMesh& mesh, double edge, double relativeError) {
    EXPECT_EQ(mesh.NbVertices(), 8);
    EXPECT_TRUE(IsTopologicalSphere(mesh));
    EXPECT_NEAR(EnclosedVolume(mesh) / (edge * edge * edge), 1, relativeError);
    EXPECT_NEAR(SurfaceArea(mesh) / (6 * edge * edge), 1, relativeError);
}

/// A vertex 0 at the apex, with a triangle on each side of the border.
TriangleMesh Tent(const KIVMathPoint& apex, std::vector<KIVMathPoint> border) {
    const int count = static_cast<int>(border.size());
    std::vector<int> triangles;
    for (int k = 0; k < count; ++k) triangles.insert(triangles.end(), {0, 1 + k, 1 + (k + 1) % count});
    border.insert(border.begin(), apex);
    return MakeMesh(border, triangles);
}

/// A caller's mesh, whose Compact renumbers and whose operations can be made to fail.
class CallersMesh : public KIVPolyMeshImpl {
public:
    enum Fault { kNoFault, kIterator, kGetTriangle, kRemoveTriangle, kMerge, kSetPosition, kCompact } fault = kNoFault;

    int GetTriangleIterator(KIVIPolyMeshIterator*& iterator) const override {
        return fault == kIterator || KIVPolyMeshImpl::GetTriangleIterator(iterator);
    }
    int GetTriangle(int t, int vertices[3]) const override {
        return fault == kGetTriangle || KIVPolyMeshImpl::GetTriangle(t, vertices);
    }
    int RemoveTriangle(int t, int flag) override {
        return fault == kRemoveTriangle || KIVPolyMeshImpl::RemoveTriangle(t, flag);
    }
    int MergeVertices(int kept, int removed) override {
        return fault == kMerge || KIVPolyMeshImpl::MergeVertices(kept, removed);
    }
    int SetPosition(int v, const KIVMathPoint& p) override {
        return fault == kSetPosition || KIVPolyMeshImpl::SetPosition(v, p);
    }
    int Compact() override {
        if (fault == kCompact) return 1;
        const TriangleMesh content = FromPolyMesh(*this);
        *this = CallersMesh(fault);
        Fill(*this, content);
        return 0;
    }

    explicit CallersMesh(Fault initial = kNoFault) : fault(initial) {}
};

TEST(Cleaner, ReducesACubeToItsCorners) {
    const KIVMath3x3Matrix rotation = Random(3).Rotation();
    for (const int edge : {4, 16}) { // the larger grows hubs
        const TriangleMesh cube = CubeMesh(edge);
        const TriangleMesh rotated = Moved(cube, [&](KIVMathPoint p) { return KIVMathPoint(rotation * p.AsVector()); });
        for (const TriangleMesh& input : {cube, rotated, Shuffled(cube)}) {
            ExpectCube(Clean(input, 1e-3), edge, 1e-11);
            ExpectCube(Clean(input, 1e-3, {.conservative = true}), edge, 1e-11);
            ExpectCube(Clean(input, 1e-3, {.relocate = true, .minimumLength = 0.01}), edge, 1e-5);
        }
    }
}

TEST(Cleaner, LeavesOnlyTheBorderOfAFlatGrid) {
    const TriangleMesh grid = Sheet(10, 10, 10, 10, 0);
    for (const Options& options : {Options{}, {.relocate = true}, {.relocate = true, .minimumLength = 0}}) {
        const TriangleMesh cleaned = Clean(grid, 1e-3, options);
        const std::vector<int> border = grid.BoundaryVertices();
        ASSERT_EQ(cleaned.NbVertices(), 40);
        ASSERT_EQ(cleaned.NbTriangles(), 38);
        for (int k = 0; k < 40; ++k) EXPECT_EQ(cleaned.Point(k), grid.Point(border[k]));
        for (int t = 0; t < 38; ++t) EXPECT_GE(AreaVector(cleaned, t).z, 0);
        EXPECT_NEAR(SurfaceArea(cleaned), 100, 1e-9);
    }
}

TEST(Cleaner, FlipsAFlatMeshToDelaunay) {
    const TriangleMesh mesh = Clean(Sheet(10, 10, 10, 10, 0.24), 0);
    ASSERT_EQ(mesh.NbTriangles(), 200);
    EXPECT_NEAR(SurfaceArea(mesh), 100, 1e-9);

    std::map<std::pair<int, int>, double> oppositeAngles;
    for (int t = 0; t < mesh.NbTriangles(); ++t) {
        EXPECT_GT(AreaVector(mesh, t).z, 0);
        for (int k = 0; k < 3; ++k) {
            const int a = mesh.Vertex(t, k), b = mesh.Vertex(t, k + 1);
            const KIVMathPoint apex = mesh.Point(mesh.Vertex(t, k + 2));
            oppositeAngles[std::minmax(a, b)] += (mesh.Point(a) - apex).GetAngleTo(mesh.Point(b) - apex);
        }
    }
    const std::vector<int> border = mesh.BoundaryVertices();
    const auto onBorder = [&](int v) { return std::ranges::binary_search(border, v); };
    const auto degree = [&](int v) { return std::ranges::count(mesh.triangles, v) + onBorder(v); };
    for (const auto& [edge, sum] : oppositeAngles) {
        if ((onBorder(edge.first) && onBorder(edge.second)) || degree(edge.first) < 4 || degree(edge.second) < 4)
            continue;
        EXPECT_LE(sum, KIVPI + 0.01);
    }
}

TEST(Cleaner, FlipsAcrossAFoldOnlyWhenItIsShallowOrBesideASliver) {
    // The long edge from vertex 0 to vertex 1 has one wing in z = 0, and one of the given width folded by the angle.
    const struct {
        double degrees, width;
        bool flips;
        Options options{};
    } cases[] = {{25, 1, true},
                 {45, 1, false},
                 {45, 0.05, true},
                 {90, 0.05, false},
                 {0, 1, false, {.minimumLength = 1000}},
                 {0, 1, false, {.conservative = true}}};
    for (const auto& c : cases) {
        const double angle = c.degrees * KIVDegreeToRadian;
        const KIVMathPoint wing(4, -c.width * std::cos(angle), c.width * std::sin(angle));
        TriangleMesh tent = Tent({0, 0, 0}, {{8, 0, 0}, {4, 1, 0}, {-1, 0, 9}, wing});
        tent.AddPoint({9, 1, 0}); // gives vertex 1 its fourth edge
        tent.AddTriangle(1, 5, 2);
        const TriangleMesh cleaned = Clean(tent, 0, c.options);
        EXPECT_EQ(std::ranges::count(cleaned.triangles, 1), c.flips ? 2 : 3) << c.degrees << ' ' << c.width;
    }
}

TEST(Cleaner, EndsOnCollinearPoints) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto line = [](double s, double t) {
            return KIVMathPoint(KIVMathVector(310, 770, 130) * (s + 0.37 * t));
        };
        EXPECT_EQ(Clean(GridMesh(8, 8, line, 0.2, seed), 0).NbTriangles(), 128);
    }
}

TEST(Cleaner, CollapsesByDistanceAndThenByArea) {
    // A pyramid of height h on (+-1, 0, 0), (0, +-1, 0). A corner lies 2h / sqrt(1 + 2h^2) from the far faces. To move
    // the apex there saves 4 sqrt(1 + 2h^2) - 4 of twice the area, and sweeps the volume 2h / 3.
    const double h = 0.5, root = std::sqrt(1 + 2 * h * h);
    const double byDistance = 2 * h / root, byArea = (2 * h / 3) / (4 * root - 4) / 2;
    const TriangleMesh pyramid = Tent({0, 0, h}, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}});
    EXPECT_EQ(Clean(pyramid, 0.99 * byDistance, {.conservative = true}).NbVertices(), 5);
    EXPECT_EQ(Clean(pyramid, 1.01 * byDistance, {.conservative = true}).NbVertices(), 4);
    EXPECT_EQ(Clean(pyramid, 0.99 * byArea).NbVertices(), 5);
    EXPECT_EQ(Clean(pyramid, 1.01 * byArea).NbVertices(), 4);
}

TEST(Cleaner, CoarsensASphereWithinTheTolerance) {
    constexpr double kTolerance = 0.02;
    const TriangleMesh sphere = SphereMesh(13); // 1016 vertices
    const TriangleMesh plain = Clean(sphere, kTolerance);
    EXPECT_TRUE(IsTopologicalSphere(plain));
    EXPECT_LT(plain.NbVertices(), 500);
    double sag = 0;
    for (int t = 0; t < plain.NbTriangles(); ++t) {
        KIVMathVector sum;
        for (int k = 0; k < 3; ++k) sum += plain.Point(plain.Vertex(t, k)).AsVector();
        sag = Worst(sag, std::abs(1 - sum.Norm() / 3));
    }
    EXPECT_LT(sag, 2 * kTolerance);

    const TriangleMesh relocated = Clean(sphere, kTolerance, {.relocate = true, .minimumLength = 0.01});
    EXPECT_TRUE(IsTopologicalSphere(relocated));
    EXPECT_NEAR(EnclosedVolume(relocated) / EnclosedVolume(sphere), 1, 0.01);
    EXPECT_LT(EnclosedVolume(plain) / EnclosedVolume(sphere), 0.99);

    EXPECT_GT(Clean(sphere, kTolerance, {.conservative = true}).NbVertices(), 1.2 * plain.NbVertices());

    const TriangleMesh least = Clean(sphere, 100);
    EXPECT_TRUE(IsTopologicalSphere(least));
    EXPECT_EQ(least.NbVertices(), 4);
}

TEST(Cleaner, KeepsTheBorderOfANoisyOpenSurfaceAndStaysADisc) {
    Random random(5);
    const TriangleMesh cap = Shuffled(Moved(SphericalCap(20, 1.2), [&](KIVMathPoint p) {
        return KIVMathPoint(p.AsVector() * (1 + random.Uniform(-1e-3, 1e-3)));
    }));
    const auto borderPoints = [](const TriangleMesh& mesh) {
        std::vector<std::array<double, 3>> points;
        for (const int vertex : mesh.BoundaryVertices())
            points.push_back({mesh.Point(vertex).x, mesh.Point(vertex).y, mesh.Point(vertex).z});
        std::ranges::sort(points);
        return points;
    };
    for (const double tolerance : {1e-2, 1.0}) {
        for (const Options& options : {Options{}, {.relocate = true, .minimumLength = 0.01}, {.conservative = true}}) {
            SCOPED_TRACE(testing::Message() << tolerance << ' ' << options.relocate << options.conservative);
            const TriangleMesh cleaned = Clean(cap, tolerance, options);
            std::map<std::pair<int, int>, int> runs;
            for (int t = 0; t < cleaned.NbTriangles(); ++t)
                for (int k = 0; k < 3; ++k) ++runs[{cleaned.Vertex(t, k), cleaned.Vertex(t, k + 1)}];
            EXPECT_TRUE(std::ranges::all_of(runs, [](const auto& run) { return run.second == 1; }));
            const int nbEdges = static_cast<int>(std::ranges::count_if(runs, [&](const auto& run) {
                return run.first.first < run.first.second || !runs.contains({run.first.second, run.first.first});
            }));
            EXPECT_EQ(cleaned.NbVertices() - nbEdges + cleaned.NbTriangles(), 1);
            EXPECT_EQ(borderPoints(cleaned), borderPoints(cap));
        }
    }
}

TEST(Cleaner, KeepsFrozenVerticesAndOneOfEachCluster) {
    const TriangleMesh grid = Sheet(10, 10, 10, 10, 0);
    const auto mesh = ToPolyMesh(grid);
    const Cleaner cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    const Clusters clusters(KIVMeshCleanerVertexClusterToKeep::CreateVertexClusterToKeep());
    const std::vector<int> frozen = {25, 61}, groups[] = {{14, 15, 16, 27}, {80, 48, 104}};
    for (const int vertex : frozen) cleaner->AddFrozenVertex(vertex);
    for (int group = 0; group < 2; ++group)
        for (const int vertex : groups[group]) clusters->AddVertexToCluster(vertex, group + 1);
    clusters->AddVertex(97);
    cleaner->SetVertexClusterToKeep(clusters.get());
    ASSERT_EQ(cleaner->Run(1e-3, true), 0);

    KIVMathPoint point;
    const auto survives = [&](int vertex) { return mesh->GetPosition(vertex, point) == 0; };
    for (const int vertex : {25, 61, 97}) EXPECT_TRUE(survives(vertex) && point == grid.Point(vertex - 1));
    for (const std::vector<int>& group : groups) EXPECT_EQ(std::ranges::count_if(group, survives), 1);
    EXPECT_EQ(clusters->GetNbVertices(), 3);
    EXPECT_EQ(FromPolyMesh(*mesh).NbVertices(), 45);
}

TEST(Clusters, CountRegistrations) {
    const Clusters clusters(KIVMeshCleanerVertexClusterToKeep::CreateVertexClusterToKeep());
    clusters->AddVertexToCluster(1, -5);
    clusters->AddVertex(5);
    EXPECT_FALSE(clusters->IsLastOfCluster(1));
    clusters->AddVertexToCluster(5, 7); // still counted in -5
    clusters->RemoveVertex(9);
    EXPECT_FALSE(clusters->IsLastOfCluster(1));
    EXPECT_TRUE(clusters->IsLastOfCluster(5));
    EXPECT_EQ(clusters->GetNbVertices(), 3);
    clusters->Clear();
    EXPECT_FALSE(clusters->IsLastOfCluster(5));
    EXPECT_EQ(clusters->GetNbVertices(), 0);
}

TEST(Cleaner, RunsAgainAfterACompactThatRenumbers) {
    CallersMesh mesh;
    TriangleMesh cube = CubeMesh(4);
    cube.AddPoint({9, 9, 9});
    Fill(mesh, Shuffled(cube));
    const Cleaner cleaner(KIVSurfMeshCleaner::Create(&mesh));
    cleaner->SetOptimalPositioning(0);
    ASSERT_EQ(cleaner->Run(0, false), 0);
    EXPECT_EQ(FromPolyMesh(mesh).NbVertices(), 99);
    ASSERT_EQ(cleaner->Run(0, true), 0);
    EXPECT_EQ(FromPolyMesh(mesh).NbVertices(), 98);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(cleaner->Run(1e-3, true), 0);
        ExpectCube(FromPolyMesh(mesh), 4, 1e-11);
    }
}

TEST(Cleaner, RefusesAFaultyMeshAndLeavesItAlone) {
    EXPECT_EQ(Cleaner(KIVSurfMeshCleaner::Create(nullptr))->Run(1, true), 1);
    EXPECT_EQ(Clean(MakeMesh({{1, 2, 3}}, {}), 1).NbVertices(), 0);

    const TriangleMesh grid = Sheet(4, 4, 4, 4);
    TriangleMesh fin = grid, degenerate = grid, infinite = grid, reversed = CubeMesh(4);
    fin.AddTriangle(6, 7, 24);
    degenerate.AddTriangle(6, 6, 24);
    infinite.coordinates[3 * 12] = INFINITY;
    for (int t = 0; t < 10; ++t) std::swap(reversed.triangles[3 * t + 1], reversed.triangles[3 * t + 2]);
    for (const TriangleMesh& input : {fin, degenerate, infinite, reversed}) {
        const auto mesh = ToPolyMesh(input);
        EXPECT_EQ(Cleaner(KIVSurfMeshCleaner::Create(mesh.Get()))->Run(1e-3, true), 11);
        EXPECT_EQ(FromPolyMesh(*mesh).triangles, input.triangles);
        EXPECT_EQ(FromPolyMesh(*mesh).coordinates, input.coordinates);
    }
}

TEST(Cleaner, CleansAtAnyScaleInAFrameAndRefusesWhatNoFrameCarries) {
    // The cube of the example, every length scaled alike. A Run forms up to eighth powers of the lengths: where they
    // left the range of double, the cube vanished, and a vertex at 1e308 was moved as if flat. Below 1e-20 a tolerance
    // collapses nothing, and the flips of the grid gain nothing.
    const TriangleMesh cube = CubeMesh(10);
    const auto scaled = [&](double factor) {
        return Moved(cube, [=](KIVMathPoint p) { return KIVMathPoint(factor * p.AsVector()); });
    };
    TriangleMesh far = cube, beyond = cube;
    far.coordinates[0] = 1e308;
    beyond.coordinates[0] = -1e308;
    beyond.coordinates.back() = 1e308;
    enum Expected { kCube, kUnchanged, kRefused };
    const struct {
        const char* name;
        TriangleMesh input;
        double scale, tolerance;
        bool relocate;
        Expected expected;
    } rows[] = {{"unit", cube, 1, 1e-3, true, kCube},
                {"2^40", scaled(0x1p40), 0x1p40, 0x1p40 * 1e-3, true, kCube},
                {"2^-40", scaled(0x1p-40), 0x1p-40, 0x1p-40 * 1e-3, true, kCube},
                {"2^500", scaled(0x1p500), 0x1p500, 0x1p500 * 1e-3, true, kCube},
                {"1e70", scaled(1e70), 1e70, 1e67, true, kCube},
                {"1e70 in place", scaled(1e70), 1e70, 1e67, false, kCube},
                {"1e150", scaled(1e150), 1e150, 1e147, true, kCube},
                {"1e160", scaled(1e160), 1e160, 1e157, true, kCube},
                {"1e300", scaled(1e300), 1e300, 1e297, true, kCube},
                {"1e300 in place", scaled(1e300), 1e300, 1e297, false, kCube},
                {"2^-600", scaled(0x1p-600), 0x1p-600, 0x1p-600 * 1e-3, true, kUnchanged},
                {"1e-300", scaled(1e-300), 1e-300, 1e-303, true, kUnchanged},
                {"a vertex at 1e308", far, 1, 1e-3, true, kRefused},
                {"a vertex at 1e308, in place", far, 1, 1e-3, false, kRefused},
                {"a vertex at 1e308, flips only", far, 1, 0, true, kRefused},
                {"vertices at -1e308 and 1e308", beyond, 1, 1e-3, true, kRefused}};
    const auto clean = [](const TriangleMesh& input, double scale, double tolerance, bool relocate, int& code) {
        const auto mesh = ToPolyMesh(input);
        const Cleaner cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
        cleaner->SetMinimumEdgeLength(0.01 * scale);
        if (!relocate) cleaner->SetOptimalPositioning(0);
        code = cleaner->Run(tolerance, true);
        return FromPolyMesh(*mesh);
    };
    int code;
    const TriangleMesh unit = clean(cube, 1, 1e-3, true, code);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TraceCapture traces;
        const TriangleMesh cleaned = clean(row.input, row.scale, row.tolerance, row.relocate, code);
        ASSERT_EQ(code, row.expected == kRefused ? 666 : 0);
        EXPECT_EQ(traces.Contains(" Mesh beyond the range of double "), row.expected == kRefused);
        if (row.expected != kCube) {
            EXPECT_EQ(cleaned.triangles, row.input.triangles);
            EXPECT_EQ(cleaned.coordinates, row.input.coordinates);
            continue;
        }
        ExpectCube(Moved(cleaned, [&](KIVMathPoint p) { return KIVMathPoint(p.AsVector() / row.scale); }), 10, 1e-5);
        if (std::ilogb(row.scale) != std::log2(row.scale)) continue;
        // A power of two scales every operation exactly.
        EXPECT_EQ(cleaned.triangles, unit.triangles);
        for (std::size_t k = 0; k < unit.coordinates.size(); ++k)
            ASSERT_EQ(cleaned.coordinates[k], row.scale * unit.coordinates[k]) << k;
    }
}

TEST(Cleaner, PassesOnTheFailuresOfTheMesh) {
    for (const auto& [fault, code] : {std::pair(CallersMesh::kIterator, 3),
                                      {CallersMesh::kGetTriangle, 4},
                                      {CallersMesh::kRemoveTriangle, 11},
                                      {CallersMesh::kMerge, 11},
                                      {CallersMesh::kSetPosition, 11},
                                      {CallersMesh::kCompact, 11}}) {
        CallersMesh mesh(fault);
        Fill(mesh, Shuffled(Sheet(6, 6, 6, 6)));
        const Cleaner cleaner(KIVSurfMeshCleaner::Create(&mesh));
        EXPECT_EQ(cleaner->Run(1e-3, true), code) << fault;
        EXPECT_EQ(cleaner->Run(1e-3, true), code) << fault;
    }
}

TEST(Cleaner, TracesCollapsesAtDebugLevelTwo) {
    const ScopedEnvironment level("KIVImplicit_DebugLevel", "2");
    TraceCapture traces;
    Clean(Sheet(2, 2, 2, 4, 0), 1e-3);
    EXPECT_EQ(traces.Text(), "Collapse vertex : 5 at 1 2 0\n");
}

} // namespace
