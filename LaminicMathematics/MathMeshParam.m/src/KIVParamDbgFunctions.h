#pragma once

#include "KIVMathPoint.h"
#include "KIVParamMesh.h"
#include "KIVParamUVBox.h"

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KIVMathStream;

// The files through which a parameterization explains itself at a non-zero debug level. Each writer returns 0, or 1
// after a report; a failure only costs the file. Numbers are written the same in every locale.

/// Counts the runs at a non-zero debug level, and numbers their files.
extern std::atomic<int> ParamDumpCounter;

/// The number of one run's files: taken from the counter once, it names what this thread writes while it lives, so
/// that runs on other threads, which take numbers of their own, overwrite none of them. Files written outside a run
/// carry the counter's value.
class KIVParamRunNumber {
public:
    KIVParamRunNumber();
    ~KIVParamRunNumber();
    KIVParamRunNumber(const KIVParamRunNumber&) = delete;
    KIVParamRunNumber& operator=(const KIVParamRunNumber&) = delete;

    /// The number of the run on this thread, or the counter's value outside any.
    static int Current();

private:
    int _number;
    const KIVParamRunNumber* _outer;
};

/// "<log>[_<scenario>]_<name>_<counter>.<extension>" in the directory JUX_WEV_OUT when that and the log name
/// WEV_LOG_NAME are set; else "<name>_<counter>.<extension>" in /tmp/parameterization, which is written to only when it
/// exists and is the user's own.
std::string GetFileName(std::string_view name, std::string_view extension);

/// The points (u, v, 0).
std::vector<KIVMathPoint> LiftToSpace(KIVParamMesh::UVPoints uv);

/// An ASCII STL file.
int WriteSTL(std::span<const KIVMathPoint> points, std::span<const int> triangles, std::string_view name);

/// An ASCII PLY file of the flat mesh, with one value for each vertex. The extremes are only traced.
int WritePLY(const KIVParamMesh& mesh, KIVParamMesh::UVPoints uv, std::span<const double> quality, double dmin,
             double dmax, std::string_view name);

/// Polylines, each between a "G08" and a "G09" line.
int WriteScans(std::span<const std::vector<KIVMathPoint>> scans, std::string_view name);

/// Labelled points: overlapping vertices, or else the four ends of each pair of crossing boundary edges.
int DumpOverlaps(KIVParamMesh::UVPoints uv, bool vertexMode, std::span<const int> list);

/// Vertices in space, labelled with the (u, v) and the angle listed for each.
int DumpAngles(const KIVParamMesh& mesh, std::span<const int> vertices, KIVParamMesh::UVPoints uv,
               std::span<const double> angles, std::string_view name);

/// Vertices, last first, labelled with the value listed for each, or with 0 when there are no values.
int DumpRatios(std::span<const int> vertices, std::span<const double> values, std::span<const KIVMathPoint> points,
               std::string_view name);

/// A record, with the extension "param".
int WriteRecord(const KIVMathStream& stream, std::string_view name);

/// Traces the four limits, one a line.
void TraceLimits(std::string_view label, const KIVParamUVBox& limits);
