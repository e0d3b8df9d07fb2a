/*
 * Flattens the input's mesh, or a sound mesh fed with the input's numbers, into the UV plane and
 * gathers what the operator then reports. Each run function sets up a Flattening and hands it to
 * RunAndQuery, which runs it and turns a failure code into a refusal. The misuse functions build
 * operators of their own, so they share no state with the run function beside them in the table.
 * Settings come before Run, and the queries find a result only after a Run that succeeded.
 */
#include "Flattening.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using support::Flattening;

constexpr int kOldest = Flattening::kNoConfiguration;

// Adds up to four numbers for each distortion type and three for the distributed one, leaving out
// what the operator does not report.
void AppendDistortions(KIVParamOperator& op, const KIVMathPoint2D& uv, std::vector<double>& values) {
    double minimum = 0, maximum = 0, middle = 0;
    for (int type = 0; type < 3; ++type) {
        if (op.ComputeDistortion(type, minimum, maximum, middle) == 0) continue;
        values.insert(values.end(), {minimum, maximum, middle});
        // The call reuses middle as its output, so the first value has to be stored before it.
        if (op.GetDistortionforUV(uv.x, uv.y, middle) == 1) values.push_back(middle);
    }
    if (op.DistributeDistortion(0.5, minimum, maximum, middle) == 1)
        values.insert(values.end(), {minimum, maximum, middle});
}

/// Runs, then gathers what the queries report as found.
Outcome RunAndQuery(Flattening& flat, const Input& input, double* limits = nullptr) {
    flat.op.ResultAsFunction();
    if (flat.op.Run(limits) != 0) return kRefused;
    std::vector<double> values;
    for (int vertex = 0; vertex < input.Count(); ++vertex) {
        const KIVMathPoint2D uv = flat.UV(vertex);
        values.insert(values.end(), {uv.x, uv.y});
        double x = 0, y = 0, z = 0, a = 0, b = 0;
        int triangle = 0;
        // Asks a little beside the vertex, by 0.01 for a patch of size 1, instead of exactly on
        // it. A shifted point that the operator does not find adds nothing, so the length of the
        // list can differ between inputs.
        if (flat.op.GetXYZforUV(uv.x + 0.01 * input.size, uv.y, input.size, x, y, z, triangle, a, b) == 1)
            values.insert(values.end(), {x, y, z, a, b});
    }
    AppendDistortions(flat.op, flat.UV(input.Count() / 2), values);
    values.push_back(flat.Overlaps());
    for (const double limit : flat.Limits()) values.push_back(limit);
    return values;
}

Outcome FlattenFreely(const Input& input) {
    Flattening flat(input.mesh);
    flat.op.SetUVToInertiaPlane();
    flat.op.SetUVBoxMaxLength(input.size);
    return RunAndQuery(flat, input);
}

Outcome FlattenByBlocks(const Input& input) {
    Flattening flat(input.mesh, kOldest, 0);
    std::array<double, 4> limits{0, 0, input.size, input.size};
    return RunAndQuery(flat, input, limits.data());
}

Outcome FlattenToItsCorners(const Input& input) {
    Flattening flat(input.mesh, kOldest);
    flat.op.ConstrainBorderExtremities(0.8);
    return RunAndQuery(flat, input);
}

// In the next two the mesh is sound, and the input's bad numbers are the positions or the weights.

Outcome FlattenIntoAnOutline(const Input& input) {
    Flattening flat(support::SphericalCap(7));
    KIVRawCollint vertices;
    KIVRawColldouble uv, angles;
    for (const int vertex : input.mesh.BoundaryVertices()) {
        vertices.Append(vertex);
        // Two entries here against one in the other lists, so the vertex at position k owns
        // entries 2k and 2k + 1. The vertex numbers come from the input's mesh but select vertices
        // of the cap.
        uv.Append(input.points[vertex].x);
        uv.Append(input.points[vertex].y);
        angles.Append(input.points[vertex].z);
    }
    if (flat.op.SetConstrainedUV(&vertices, &uv, &angles) != 0) return kRefused;
    return RunAndQuery(flat, input);
}

Outcome FlattenWithWeights(const Input& input) {
    Flattening flat(support::SphericalCap(7));
    std::vector<double> weights;
    for (const int vertex : flat.mesh.triangles) {
        const KIVMathPoint point = vertex < input.Count() ? input.points[vertex] : KIVMathPoint();
        // One weight for each triangle corner, so a vertex shared by several triangles is
        // repeated. Adding the size gives the healthy vertex at the origin the weight 1 instead of
        // 0.
        weights.push_back(input.size + point.x + point.y + point.z);
    }
    if (flat.op.SetWeights(weights.data(), 1, 1) != 0) return kRefused;
    return RunAndQuery(flat, input);
}

void GiveNoMesh(const Input& input) {
    support::TriangleMesh mesh = input.mesh;
    // The cast gives the null pointer a type, which selects the constructor for float coordinates.
    KIVParamOperator fromFloats(mesh.triangles.data(), mesh.neighbours.data(), static_cast<float*>(nullptr),
                                mesh.NbTriangles(), mesh.NbVertices(), 3);
    KIVParamOperator late(nullptr);
    late.SetMesh(mesh.triangles.data(), nullptr, mesh.coordinates.data(), mesh.NbTriangles(), mesh.NbVertices());
    // Complete arrays but negative counts, after a call without neighbours: the two together must
    // not leave a mesh that Run accepts.
    late.SetMesh(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), -1, -1);
    for (KIVParamOperator* op : {&fromFloats, &late}) {
        EXPECT_EQ(op->ConstrainBorderExtremities(0.5), 0);
        EXPECT_EQ(op->Run(nullptr), 1);
    }
}

void QueryBeforeRun(const Input& input) {
    Flattening flat(input.mesh);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(flat.op.GetXYZforUV(0, 0, x, y, z), 0);
    EXPECT_EQ(flat.op.ComputeDistortion(0, x, y, z), 0);
    // Here 1 reports the failure, while the queries above report theirs as 0.
    EXPECT_EQ(flat.op.InflateUVLimits(1), 1);
    EXPECT_EQ(flat.op.GetMappingFunction(), nullptr);
}

void PassNullPointers(const Input& input) {
    Flattening flat(input.mesh);
    flat.op.SetCallback(nullptr);
    flat.op.GetUVLimits(nullptr);
    EXPECT_EQ(flat.op.SetWeights(nullptr, 0, 0), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(flat.op.SetUVBoxLowerCorner(nullptr), 1);
    // The one valid corner among the null ones shows that the 1 comes from the null pointer.
    EXPECT_EQ(flat.op.SetUVBoxLowerCorner(std::array{1.0, 2.0}.data()), 0);
    EXPECT_EQ(flat.op.GetUVBoxLowerCorner(nullptr), 1);
    EXPECT_EQ(flat.op.Run(nullptr), 0);
}

void StopHalfway(const Input& input) {
    Flattening flat(input.mesh);
    // The callback returns true, which asks for a stop, once the reported progress passes 5.
    const auto bar = KIVRef<KIVZMDProgressBar>::Adopt(new KIVZMDProgressBar([](double done) { return done > 5; }));
    flat.op.SetCallback(bar.Get());
    flat.op.ResultAsFunction();
    // A stop has its own code, apart from the 1 of an operator without a mesh, and leaves neither
    // a function nor a point to query.
    EXPECT_EQ(flat.op.Run(nullptr), -110);
    EXPECT_EQ(flat.op.GetMappingFunction(), nullptr);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(flat.op.GetXYZforUV(0, 0, x, y, z), 0);
}

void PositionThenRunAgain(const Input& input) {
    Flattening flat(input.mesh);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    // Vertex 0 of the healthy patch is at the origin, so the shift puts it at (5, 0), and the
    // second run must keep exactly that.
    ASSERT_EQ(flat.Position({0, 7}, [](const KIVMathPoint& p) { return KIVMathPoint2D(p.x + 5, p.y); }), 0);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_EQ(flat.UV(0), KIVMathPoint2D(5, 0));
}

// Constructing this constant fills the shared table. No row names a thread kind, so each is
// Independent.
const Rows kRows{{"ParamFree", FlattenFreely, GiveNoMesh},
                 {"ParamBlocks", FlattenByBlocks, QueryBeforeRun},
                 {"ParamCorners", FlattenToItsCorners, StopHalfway},
                 {"ParamOutline", FlattenIntoAnOutline, PositionThenRunAgain},
                 {"ParamWeights", FlattenWithWeights, PassNullPointers}};

} // namespace
} // namespace sweep
