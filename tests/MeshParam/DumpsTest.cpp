/*
 * Checks the files that a debug run leaves behind: their names, their contents and that writing
 * them does not alter the result. The fixture points the environment at a temporary directory and
 * sets the shared ParamDumpCounter to 6. Run raises that counter, so the files of the first run
 * end in 007, while files written before a run or by calling a writer directly end in 006.
 * LNQ_DebugParamOp chooses how much is written, with 2 giving more files than 1. Since the counter
 * and the environment belong to the whole process, each test depends on the fixture setting them
 * afresh.
 */
#include "KIVFile.h"
#include "KIVMathStream.h"
#include "KIVMathWEV.h"
#include "KIVParamDbgFunctions.h"
#include "ParamFixtures.h"
#include "ScopedEnvironment.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace support;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

/// Sends the dumps to a directory inside a temporary one, under a log name that tries to leave it.
class Dumps : public testing::Test {
protected:
    Dumps() {
        fs::create_directory(_out);
        ParamDumpCounter = 6;
    }
    ~Dumps() override { fs::remove_all(_root); }

    static fs::path NewDirectory() {
        // mkdtemp writes the chosen name over the X characters, so it needs a string of its own
        // that can be modified.
        std::string pattern = fs::temp_directory_path() / "kiv-dumps-XXXXXX";
        return mkdtemp(pattern.data());
    }

    std::string Read(const std::string& name) const {
        std::ostringstream text;
        // A file that does not exist reads as empty text, so the comparisons on contents also fail
        // when a dump was not written.
        text << std::ifstream(_out / (".._x_" + name)).rdbuf();
        return text.str();
    }

    std::vector<std::string> ListFiles() const {
        std::vector<std::string> names;
        // Walks the parent directory and not just "out", so that a file which slipped out of the
        // dump directory would appear in the list.
        for (const auto& entry : fs::recursive_directory_iterator(_root))
            if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(_root));
        return names;
    }

    // The order of these members matters: _out is built from _root, and the environment is set
    // from _out, all before the constructor body creates the directory.
    const fs::path _root = NewDirectory();
    const fs::path _out = _root / "out";
    ScopedEnvironment _directory{"JUX_WEV_OUT", _out};
    ScopedEnvironment _log{"WEV_LOG_NAME", "../x"};
};

struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

/// The next values of a record, whose types are given as letters: Long, Double, Boolean or Point.
std::vector<double> ReadValues(KIVMathStream& stream, std::string_view types) {
    std::vector<double> values;
    for (const char type : types) {
        int integer = 0;
        unsigned char flag = 0;
        KIVMathPoint point;
        if (type == 'L') stream.ReadLong(integer);
        if (type == 'B') stream.ReadBoolean(flag);
        if (type == 'D') stream.ReadDouble(point.x);
        if (type == 'P') stream.ReadPoint(point);
        // Only one of the three was read and the others are still 0, so the sum is the value
        // itself. Of a point only x is kept.
        values.push_back(integer + flag + point.x);
    }
    return values;
}

} // namespace

TEST_F(Dumps, ADebugRunWritesItsFilesInsideTheDirectoryAndChangesNothing) {
    // Must be built before the variable is set. It runs while the variable is set, yet the list
    // below holds the files of one run only, so the setting is taken up when a Flattening is built
    // and not in Run.
    Flattening plain(SphericalCap(4));
    const ScopedEnvironment debug("LNQ_DebugParamOp", "2");
    Flattening flat(plain.mesh);
    ASSERT_EQ(plain.op.Run(nullptr), 0);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    for (int vertex = 0; vertex < flat.mesh.NbVertices(); ++vertex) EXPECT_EQ(flat.UV(vertex), plain.UV(vertex));
    EXPECT_THAT(ListFiles(), testing::UnorderedElementsAre(
                                 "out/.._x_Input_007.stl", "out/.._x_TestParamRecordIn_007.param",
                                 "out/.._x_BeforeAxisRotate_007.stl", "out/.._x_globaldistorsionsBeforeC_007.ply",
                                 "out/.._x_globaldistorsionsAfterC_007.ply", "out/.._x_Before_userOpt_PostProc_007.stl",
                                 "out/.._x_TestParamRecordInOut_007.param", "out/.._x_Res_007.stl"));

    std::istringstream stl(Read("Res_007.stl"));
    std::size_t corner = 0;
    KIVMathPoint2D uv;
    for (std::string word; stl >> word;) {
        // Vertices appear in the order of the triangle corners, so a running count finds the UV to
        // compare. The third coordinate is skipped as an ordinary word, and the tolerance allows
        // for the six decimals of the text.
        if (word != "VERTEX" || !(stl >> uv.x >> uv.y)) continue;
        EXPECT_LT(uv.DistanceTo(flat.UV(flat.mesh.triangles.at(corner++))), 1e-6);
    }
    EXPECT_EQ(corner, flat.mesh.triangles.size());

    // With its directory gone a debug run must still succeed, and must not create the directory
    // again.
    fs::remove_all(_out);
    EXPECT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_FALSE(fs::exists(_out));
}

TEST_F(Dumps, RunsOnFourThreadsKeepTheirOwnFiles) {
    const ScopedEnvironment debug("LNQ_DebugParamOp", "1");
    constexpr int kRuns = 10, kThreads = 4;
    const TriangleMesh cap = SphericalCap(4);
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            // Thread 0 makes runs 0, 4 and 8, thread 1 makes 1, 5 and 9, and the others two each:
            // 10 runs that must take the numbers 007 to 016 without sharing one.
            for (int run = thread; run < kRuns; run += kThreads) EXPECT_EQ(Flattening(cap).op.Run(nullptr), 0);
        });
    // Destroying a jthread joins it, so all files are complete before they are listed.
    threads.clear();

    std::vector<std::string> expected;
    for (int number = 7; number < 7 + kRuns; ++number)
        for (const auto& [name, extension] : {std::pair("Input", "stl"),
                                              {"TestParamRecordIn", "param"},
                                              {"TestParamRecordInOut", "param"},
                                              {"Res", "stl"}}) {
            char file[64];
            std::snprintf(file, sizeof file, "out/.._x_%s_%03d.%s", name, number, extension);
            expected.emplace_back(file);
        }
    EXPECT_THAT(ListFiles(), testing::UnorderedElementsAreArray(expected));
}

TEST_F(Dumps, AFoldedResultLeavesBothAttemptsAndItsOverlaps) {
    const ScopedEnvironment debug("LNQ_DebugParamOp", "2");
    Flattening flat(Sheet(10, 10, 1, 1));
    flat.Position(flat.mesh.BoundaryVertices(), Horseshoe);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    for (const std::string name : {"SolveByDeformation_Init", "SolveByDef_Twisted", "Init_afterScale"})
        EXPECT_THAT(Read(name + "_007.stl"), testing::EndsWith("endsolid \n")) << name;

    unsigned char found = false;
    KIVRawCollint inner;
    ASSERT_EQ(flat.op.CheckOverlap(KIVParamOperator::InnerOverlap, found, nullptr, &inner), 0);
    ASSERT_TRUE(found);
    // The closing quote is part of the search, otherwise Idx_1 would also be found in Idx_12.
    for (const int vertex : inner)
        EXPECT_THAT(Read("VtxOverlaps_007.asc"), testing::HasSubstr("\"Idx_" + std::to_string(vertex) + '"'));
}

// Without a configuration the ratios of the boundary are solved with the angles, so no deformation is needed.
TEST_F(Dumps, OnlyARecentConfigurationDeformsOntoTheOutline) {
    const ScopedEnvironment debug("LNQ_DebugParamOp", "2");
    const auto stretched = [](const KIVMathPoint& p) { return KIVMathPoint2D(2 * p.x, p.y); };
    for (const int version : {kOldest, kNewest}) {
        SCOPED_TRACE(version);
        // Both versions start from the same number and an empty directory, so a file left by one
        // cannot be taken for a file of the other.
        ParamDumpCounter = 6;
        fs::remove_all(_out);
        fs::create_directory(_out);
        Flattening flat(Sheet(8, 8, 1, 1), version);
        flat.Position(flat.mesh.BoundaryVertices(), stretched);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        EXPECT_EQ(fs::exists(_out / ".._x_SolveByDeformation_Init_007.stl"), version == kNewest);
        EXPECT_EQ(flat.DistanceFrom(stretched) < 1e-8, version == kNewest);
    }
}

TEST_F(Dumps, TheRecordHoldsTheRequestsAfterBothMeshes) {
    const ScopedEnvironment debug("LNQ_DebugParamOp", "1");
    Flattening flat(MakeMesh({{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, {0, 1, 2}), KIVZMDVersionLevel_ZMDL31GAHF1);
    KIVRawCollint apex{2};
    KIVRawColldouble angle{0.5};
    flat.op.SetAngleAroundVtx(apex, angle);
    flat.Position({0, 1}, [](const KIVMathPoint& p) { return KIVMathPoint2D(10 * p.x, 4); });
    flat.op.SetBoxCenterAs(8, 9);
    flat.op.IsRegular();
    // The requests above are already on disk under 006 at this point; the two records written from
    // here on carry 007.
    ASSERT_EQ(flat.op.Run(std::array{-1.0, -2.0, 5.0, 6.0}.data()), 0);

    for (const bool isResult : {false, true}) {
        const std::string text = Read(isResult ? "TestParamRecordInOut_007.param" : "TestParamRecordIn_007.param");
        const auto bytes = std::as_bytes(std::span(text));
        KIVMathStream stream({bytes.begin(), bytes.end()});
        short version = 0;
        ASSERT_EQ(stream.OpenReadStreamHeader(version), 0);
        EXPECT_EQ(version, 1);
        EXPECT_THAT(ReadValues(stream, "LL"), ElementsAre(2, KIVZMDVersionLevel_ZMDL31GAHF1));
        // Each mesh is a vertex count, a number and a point for each of three vertices, a triangle
        // count and three corners. Entry 4 is therefore the x of the second vertex: 3 in the
        // original mesh, and in the flat one 0 before the run and 30 after it.
        EXPECT_EQ(ReadValues(stream, "LLPLPLPLLLL")[4], 3);                 // x of the second vertex
        EXPECT_EQ(ReadValues(stream, "LLPLPLPLLLL")[4], isResult ? 30 : 0); // and its u
        EXPECT_THAT(ReadValues(stream, "LLLLDDDD"), ElementsAre(4, 1, 2, 2, -1, -2, 5, 6));
        EXPECT_THAT(ReadValues(stream, "DDDD"), ElementsAre(1, 2, 0, 0.5));
        // Six values for each held vertex: its original point, a 0, then the requested u and v.
        // Vertex 1 at (3, 0, 0) is asked to go to (30, 4).
        EXPECT_THAT(ReadValues(stream, "DDDDDDDDDDDD"), ElementsAre(1, 0, 0, 0, 10, 4, 3, 0, 0, 0, 30, 4));
        EXPECT_THAT(ReadValues(stream, "LDDDBBB"), ElementsAre(2, 8, 9, 0, 0, 0, 1));
        EXPECT_FALSE(stream.IsFailed());
        EXPECT_EQ(stream.GetRemainingBytes(), 0u);
    }
    EXPECT_THAT(Read("UserPositionCsts_006.asc"),
                testing::EndsWith("\t  6 \t255 255 255 \t\"(30.0000, 4.0000): 0.000 deg\" \n"));
    EXPECT_THAT(Read("Fixedscans_006.ascii"),
                testing::EndsWith("X 10.00000000000000000 \tY 4.00000000000000000 \tZ 0.00000000000000000 \nG09\n"));
}

TEST_F(Dumps, TheFormatsAreTheSameInEveryLocale) {
    const TriangleMesh triangle = MakeMesh({{0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const std::vector<KIVMathPoint2D> uv{{0.5, 0}, {1, 0}, {0, -2}};
    KIVParamMesh mesh;
    mesh.SetMesh(triangle.triangles.data(), triangle.neighbours.data(), triangle.coordinates.data(), 1, 3);
    // The locale takes ownership of the facet and deletes it. A writer that followed the global
    // locale would now print 0,5 for 0.5.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new DecimalComma));
    WriteSTL(LiftToSpace(uv), triangle.triangles, "t");
    WritePLY(mesh, uv, std::array{1.0, 2.0, 3.5}, 1, 3.5, "t");
    // 1e308 takes 309 digits before the point and 17 decimals after it, so the writer must cope
    // with numbers of more than 300 characters.
    WriteScans(std::array{std::vector<KIVMathPoint>{{0.5, 1e308, 0}}}, "t");
    // Vertices are given in pairs, here 0 1 and 1 2. The last label, edge_1_3(Idx_2), fits pair 1,
    // entry 3 and vertex 2, counted from 0.
    DumpOverlaps(uv, false, std::array{0, 1, 1, 2});
    DumpRatios(std::array{0, 2}, std::array{0.25, 1.0}, LiftToSpace(uv), "t");
    std::locale::global(previous);

    EXPECT_EQ(Read("t_006.stl"),
              "solid \nFACET NORMAL 0 0 0\nOUTER LOOP\nVERTEX 5.000000e-01 0.000000e+00 0.000000e+00\n"
              "VERTEX 1.000000e+00 0.000000e+00 0.000000e+00\nVERTEX 0.000000e+00 -2.000000e+00 0.000000e+00\n"
              "ENDLOOP\nENDFACET\nendsolid \n");
    EXPECT_THAT(Read("t_006.ply"), testing::EndsWith("0.000000 -2.000000 0.000000 3.500000 \n3 0 1 2 \n"));
    EXPECT_THAT(Read("t_006.ascii"),
                testing::ContainsRegex("'X %f Y %f Z %f'\n! Total number of scans = 1\n!\nG08\\(1\\)\n"
                                       "X 0\\.50{16} \tY 1[0-9]{308}\\.0{17} \tZ 0\\.0{17} \nG09\n$"));
    EXPECT_THAT(Read("BoundaryOverlaps_006.asc"), testing::EndsWith(" \t  6 \t255 0 0 \t\"edge_1_3(Idx_2)\" \n"));
    EXPECT_THAT(Read("t_006.asc"), testing::EndsWith(" \t  1 \t255 255 255 \t\"r(2d:3d):0.250000\" \n"));
}

TEST_F(Dumps, NamesCannotLeadElsewhere) {
    // The backslash, the line break and the slash each become one underscore, which gives a_b__c.
    // The scenario is static state that the fixture does not reset, so the test sets it again
    // itself.
    KIVMathWEV::SetCurrentScenario("a\\b\n/c");
    EXPECT_EQ(GetFileName("Res", "stl"), _out / ".._x_a_b__c_Res_006.stl");
    KIVMathWEV::SetCurrentScenario("");

    // The link stands where the dump would go and its target does not exist. The writer must fail
    // with 1 and not create the target through the link.
    fs::create_symlink(_root / "victim", GetFileName("VtxOverlaps", "asc"));
    EXPECT_EQ(DumpOverlaps(std::array{KIVMathPoint2D()}, true, std::array{0}), 1);
    EXPECT_FALSE(fs::exists(_root / "victim"));
    fs::create_directory_symlink(_out, _root / "link");
    EXPECT_TRUE(kiv::IsOwnDirectory((_out / "").string()));
    // With a trailing slash the system resolves the link to its directory, so the check has to
    // recognise a link in this spelling too.
    EXPECT_FALSE(kiv::IsOwnDirectory((_root / "link/").string()));

    const ScopedEnvironment empty("JUX_WEV_OUT", "");
    // Three digits are a minimum width, so 1234 is written in full. The name here also has no log
    // prefix, although the log name is still set.
    ParamDumpCounter = 1234;
    EXPECT_EQ(GetFileName("Res", "stl"), "/tmp/parameterization/Res_1234.stl");
}
