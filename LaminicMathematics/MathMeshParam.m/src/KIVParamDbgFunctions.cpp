/*
 * Formats meshes, scans, annotated points and limits as text for debugging. The writers build
 * their content in memory, then WriteText gets a path from GetFileName, checks it with MayWrite
 * and writes the file in one go. File names carry the number of the run that is current on the
 * calling thread, which ties together the dumps of one run. Environment variables choose the
 * directory, with a fixed default.
 */
#include "KIVParamDbgFunctions.h"

#include "KIVFile.h"
#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVMathStream.h"
#include "KIVMathWEV.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

using kiv::kFailure;

// Initialised at compile time, so it can be used by constructors that run before main. Being
// atomic, it gives each run its own number across threads.
constinit std::atomic<int> ParamDumpCounter = 0;

namespace {

// The innermost run of this thread. Runs form a stack through `_outer`, so they must end on the
// thread that began them, in reverse order.
thread_local const KIVParamRunNumber* currentRun = nullptr;

constexpr std::string_view kDefaultDirectory = "/tmp/parameterization/";
constexpr std::string_view kRed = "255 0 0";
constexpr std::string_view kWhite = "255 255 255";

/// Writes numbers as printf does in the "C" locale, with "%f" unless told otherwise.
std::ostringstream NewText() {
    std::ostringstream text;
    // A global locale could otherwise bring in decimal commas, or thousands separators that would
    // turn run 1000 into 1,000 in a file name.
    text.imbue(std::locale::classic());
    text << std::fixed;
    return text;
}

// An unset variable and an empty one look the same to callers.
std::string Variable(const char* name) {
    const char* value = KIVGetEnv(name);
    return value ? value : "";
}

/// Outside text must not lead out of the directory.
std::string AsFileName(std::string text) {
    // The parameter is unsigned so that bytes from 0x80 up, as in UTF-8, do not count as negative
    // and fall below the space. "a/../b" becomes "a_.._b".
    const auto isUnsafe = [](unsigned char c) { return c == '/' || c == '\\' || c < ' ' || c == 0x7F; };
    std::replace_if(text.begin(), text.end(), isUnsafe, '_');
    return text;
}

/// Anyone can create the default directory, or make it a link, and the names in it are predictable.
bool MayWrite(std::string_view path) {
    // Compares the path up to and including its last slash, so ownership is required only of files
    // that lie directly in the default directory.
    const bool isDefault = path.substr(0, path.rfind('/') + 1) == kDefaultDirectory;
    return !isDefault || kiv::IsOwnDirectory(kDefaultDirectory);
}

int WriteText(const std::ostringstream& text, std::string_view name, std::string_view extension,
              std::string_view traceOnSuccess = {}) {
    const std::string path = GetFileName(name, extension);
    // When MayWrite refuses, the file is not opened, and the caller gets the same failure as for a
    // write error. The path is traced either way.
    const bool written = MayWrite(path) && kiv::WriteFile(path, std::as_bytes(std::span(text.view()))) == 0;
    KIVZMDOutput::GetOut() << " ecriture " << path << (written ? traceOnSuccess : "") << '\n';
    return written ? 0 : KIV_REPORT(" Open file failed ", kFailure);
}

std::ostream& WriteCoordinates(std::ostream& text, const KIVMathPoint& p) {
    // The precision stays set on the stream, so numbers written after the coordinates need their
    // own setprecision, as in the labels of DumpAngles and DumpRatios.
    return text << std::setprecision(17) << "X " << p.x << " \tY " << p.y << " \tZ " << p.z << ' ';
}

/// A list of points, each with a size, a colour and a label.
class Annotations {
public:
    Annotations(int size, std::string_view colour) : _size(size), _colour(colour) { _text << "!\n"; }

    /// The label is the remaining arguments, written one after the other.
    template <class... Pieces>
    void Add(const KIVMathPoint& point, const Pieces&... label) {
        // The width applies to the size alone: 6 is written with two spaces before it.
        WriteCoordinates(_text, point) << '\t' << std::setw(3) << _size << " \t" << _colour << " \t\"";
        (_text << ... << label) << "\" \n";
    }

    int Write(std::string_view name) const { return WriteText(_text, name, "asc"); }

private:
    std::ostringstream _text = NewText();
    int _size;
    // A view, so the text must outlive the object; the callers here pass constants.
    std::string_view _colour;
};

} // namespace

KIVParamRunNumber::KIVParamRunNumber() : _number(++ParamDumpCounter), _outer(currentRun) {
    currentRun = this;
}

KIVParamRunNumber::~KIVParamRunNumber() {
    currentRun = _outer;
}

int KIVParamRunNumber::Current() {
    // Outside a run, the last number handed out on any thread serves, or 0 before the first run.
    return currentRun ? currentRun->_number : ParamDumpCounter.load();
}

// In run 7, "Init_afterScale" and "stl" give "Init_afterScale_007.stl". If both variables are set,
// with log name "log" and scenario "s1", the name becomes "log_s1_Init_afterScale_007.stl" in the
// chosen directory. If either is missing, the default directory is used without a prefix.
std::string GetFileName(std::string_view name, std::string_view extension) {
    std::ostringstream file = NewText();
    file << name << '_' << std::setw(3) << std::setfill('0') << KIVParamRunNumber::Current() << '.' << extension;

    const std::string log = Variable("WEV_LOG_NAME"), directory = Variable("JUX_WEV_OUT");
    if (log.empty() || directory.empty()) return KIVMakePath(kDefaultDirectory, file.view());
    KIVZMDOutput::GetOut() << " WEV_LOG_NAME = " << log << '\n';
    const std::string scenario = KIVMathWEV::GetCurrentScenario();
    return KIVMakePath(directory, AsFileName(scenario.empty() ? log : log + '_' + scenario) + '_' + file.str());
}

std::vector<KIVMathPoint> LiftToSpace(KIVParamMesh::UVPoints uv) {
    std::vector<KIVMathPoint> points;
    points.reserve(uv.size());
    for (const KIVMathPoint2D& point : uv) points.emplace_back(point.x, point.y, 0);
    return points;
}

int WriteSTL(std::span<const KIVMathPoint> points, std::span<const int> triangles, std::string_view name) {
    if (points.size() < 3 || triangles.empty()) return KIV_REPORT(" echec WriteSTL! ", kFailure);
    std::ostringstream text = NewText();
    // Scientific replaces the fixed notation set by NewText, so very small coordinates keep their
    // significant digits.
    text << std::scientific << "solid \n";
    for (std::size_t corner = 0; corner < triangles.size(); corner += 3) {
        // A zero normal leaves it to the reader to derive one from the order of the vertices.
        text << "FACET NORMAL 0 0 0\nOUTER LOOP\n";
        for (const int vertex : triangles.subspan(corner, 3))
            text << "VERTEX " << points[vertex].x << ' ' << points[vertex].y << ' ' << points[vertex].z << '\n';
        text << "ENDLOOP\nENDFACET\n";
    }
    text << "endsolid \n";
    return WriteText(text, name, "stl", " ............. ok");
}

int WritePLY(const KIVParamMesh& mesh, KIVParamMesh::UVPoints uv, std::span<const double> quality, double dmin,
             double dmax, std::string_view name) {
    // The header announces the vertex count of the mesh while the rows come from `uv`, so the two
    // must agree. `dmin` and `dmax` are only traced and do not clip the quality.
    if (uv.empty() || quality.size() != uv.size()) return KIV_REPORT_NULL(kFailure);
    KIVZMDOutput::GetOut() << "dmin : " << dmin << "  dmax : " << dmax << '\n';
    std::ostringstream text = NewText();
    text << "ply\nformat ascii 1.0 \ncomment Author: @RZO \nobj_info Generated by @RZO! \n";
    text << "element vertex " << mesh.GetNbVertices() << '\n';
    text << "property float x \nproperty float y \nproperty float z \nproperty float quality \n";
    text << "element face " << mesh.GetNbTriangles() << '\n';
    text << "property list uchar int vertex_indices \nend_header \n";
    for (std::size_t i = 0; i < uv.size(); ++i)
        text << uv[i].x << ' ' << uv[i].y << ' ' << 0.0 << ' ' << quality[i] << " \n";
    for (int corner = 0; corner < mesh.GetNbCorners(); corner += 3)
        text << "3 " << mesh.GetVertex(corner) << ' ' << mesh.GetVertex(corner + 1) << ' ' << mesh.GetVertex(corner + 2)
             << " \n";
    return WriteText(text, name, "ply");
}

int WriteScans(std::span<const std::vector<KIVMathPoint>> scans, std::string_view name) {
    if (scans.empty()) return KIV_REPORT(" No scan to dump ", kFailure);
    std::ostringstream text = NewText();
    text << "!\n! ASCII generated by rzo\n!\n! Begin Scan Delimitor  = G08\n! End Scan Delimitor    = G09\n";
    text << "! Point Format          = 'X %f Y %f Z %f'\n! Total number of scans = " << scans.size() << "\n!\n";
    for (std::size_t i = 0; i < scans.size(); ++i) {
        text << "G08(" << i + 1 << ")\n";
        for (const KIVMathPoint& point : scans[i]) WriteCoordinates(text, point) << '\n';
        text << "G09\n";
    }
    return WriteText(text, name, "ascii");
}

// In vertex mode each entry is a vertex by itself; otherwise the list holds groups of four. Entry
// 5 is then labelled "edge_2_1", the second position of the second group. An empty list is a
// success and writes no file.
int DumpOverlaps(KIVParamMesh::UVPoints uv, bool vertexMode, std::span<const int> list) {
    if (list.empty()) return 0;
    if (!vertexMode && list.size() % 4 != 0) return KIV_REPORT(" wrong BoundaryOverlaps list", kFailure);
    Annotations annotations(6, kRed);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const KIVMathPoint point(uv[list[i]].x, uv[list[i]].y, 0);
        if (vertexMode)
            annotations.Add(point, "Idx_", list[i]);
        else
            annotations.Add(point, "edge_", i / 4 + 1, '_', i % 4, "(Idx_", list[i], ')');
    }
    return annotations.Write(vertexMode ? "VtxOverlaps" : "BoundaryOverlaps");
}

int DumpAngles(const KIVParamMesh& mesh, std::span<const int> vertices, KIVParamMesh::UVPoints uv,
               std::span<const double> angles, std::string_view name) {
    if (vertices.empty()) return KIV_REPORT(" No scan to dump ", kFailure);
    if (uv.size() != vertices.size() || angles.size() != vertices.size()) return KIV_REPORT(" input invalid", kFailure);
    Annotations annotations(6, kWhite);
    // The point is drawn at its position in space while the label shows its place in the plane,
    // for example "(0.2500, 0.7500): 90.000 deg".
    for (std::size_t i = 0; i < vertices.size(); ++i)
        annotations.Add(mesh.GetPoint(vertices[i]), std::setprecision(4), '(', uv[i].x, ", ", uv[i].y,
                        "): ", std::setprecision(3), angles[i] * KIVRadianToDegree, " deg");
    return annotations.Write(name);
}

int DumpRatios(std::span<const int> vertices, std::span<const double> values, std::span<const KIVMathPoint> points,
               std::string_view name) {
    if (vertices.empty()) return KIV_REPORT(" No vtx to dump ", kFailure);
    Annotations annotations(1, kWhite);
    // Runs from the last entry to the first; testing before decrementing keeps the unsigned index
    // from wrapping. `points` is indexed by vertex but `values` by place in the list, and without
    // values each label shows 0.
    for (std::size_t i = vertices.size(); i-- > 0;)
        annotations.Add(points[vertices[i]], "r(2d:3d):", std::setprecision(6), values.empty() ? 0.0 : values[i]);
    return annotations.Write(name);
}

int WriteRecord(const KIVMathStream& stream, std::string_view name) {
    const std::string path = GetFileName(name, "param");
    // The stream writes its own file and bypasses WriteText, so the directory check has to be made
    // here as well.
    if (!MayWrite(path) || stream.WriteToFile(path) != 0) return KIV_REPORT(" Open file failed ", kFailure);
    KIVZMDOutput::GetOut() << " TestParamRecord :: " << path << '\n';
    return 0;
}

void TraceLimits(std::string_view label, const KIVParamUVBox& limits) {
    for (int i = 0; i < 4; ++i) KIVZMDOutput::GetOut() << label << " oUVLimits[" << i << "] = " << limits[i] << '\n';
}
