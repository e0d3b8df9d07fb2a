/*
 * Fits the flattened points to the box the caller asked for. Requests are stored first, Init then
 * lends the points and their limits, and Apply changes both in place, so they must stay alive and
 * agree with each other. Explicit limits override the stored requests; otherwise the box is
 * scaled, then moved, and last u and v may be swapped so that the height of the mesh runs along v.
 */
#include "KIVParamPostProc.h"

#include "KIVMathReport.h"
#include "KIVMathStream.h"
#include "KIVParamDbgFunctions.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"

#include <array>

using kiv::kFailure;

namespace {

// Below this the short side counts as zero, since stretching and scaling divide by the sides of
// the box.
constexpr double kMinBoxSide = 1e-15;
constexpr double kFlatHeight = 0.01;    // of the median extent
constexpr double kExchangeRatio = 1.01; // by which u must climb more than v
constexpr int kIsoSamples = 11;
constexpr int kMinIsoSamplesFound = 4;

} // namespace

int KIVParamPostProc::SetUVBoxLowerCorner(const double* corner) {
    return corner ? RequestPosition(Anchor::LowerCorner, {corner[0], corner[1]}) : KIV_REPORT_NULL(kFailure);
}

// The first request wins. A position that is not finite is refused before anything is stored, so a
// valid one can still follow.
int KIVParamPostProc::RequestPosition(Anchor anchor, const KIVMathPoint2D& position) {
    if (_anchor != Anchor::None) return KIV_REPORT(" ChangePositionRequest Is already defined", kFailure);
    if (!position.IsFinite()) return KIV_REPORT_NULL(kFailure);
    _anchor = anchor;
    _position = position;
    return 0;
}

int KIVParamPostProc::SetTheLargestUVDirectionsLength(double length) {
    if (!std::isfinite(length) || length <= 0) return KIV_REPORT(" SetTheLargestUVDirectionsLength:: failed", kFailure);
    _boxLength = length;
    return 0;
}

int KIVParamPostProc::GetUVBoxLowerCorner(double* corner) const {
    if (!IsDefinedUVBoxLowerCorner())
        return KIV_REPORT(" UVBoxLowerCorner is not defined, call IsDefinedUVBoxLowerCorner before", kFailure);
    if (!corner) return KIV_REPORT_NULL(kFailure);
    corner[0] = _position.x;
    corner[1] = _position.y;
    return 0;
}

int KIVParamPostProc::GetUVBoxMaxLength(double& length) const {
    length = IsDefinedUVBoxMaxLength() ? _boxLength : -1.0;
    return IsDefinedUVBoxMaxLength() ? 0 : KIV_REPORT(" UVBoxMaxLength is not defined", kFailure);
}

void KIVParamPostProc::Init(KIVParamImplementation& implementation, std::span<KIVMathPoint2D> uv,
                            KIVParamUVBox& limits) {
    _implementation = &implementation;
    _uv = uv;
    _limits = &limits;
}

int KIVParamPostProc::Apply(const double* limits) {
    if (limits) {
        if (const int code = CheckBoxHasArea()) return code;
        // Maps the current box onto the given one, each direction with its own factor, so
        // proportions may change.
        _limits->StretchOnto(KIVParamUVBox::FromLimits(limits), _uv);
        return 0;
    }
    if (const int code = ApplyUVBoxLengthModification()) return code;
    ApplyPositionRequest();
    ExchangeUV();
    return 0;
}

int KIVParamPostProc::CheckBoxHasArea() const {
    return _limits->ShortSide() < kMinBoxSide ? KIV_REPORT("division par 0 ", kFailure) : 0;
}

int KIVParamPostProc::ApplyUVBoxLengthModification() {
    if (!IsDefinedUVBoxMaxLength()) return 0;
    if (const int code = CheckBoxHasArea()) return code;
    // One factor serves both directions and keeps the shape: a 2 by 4 box with length 10 is scaled
    // by 2.5 to 5 by 10.
    _limits->Scale(_boxLength / std::max(_limits->Extent().x, _limits->Extent().y), _uv);
    return 0;
}

void KIVParamPostProc::ApplyPositionRequest() {
    if (_anchor == Anchor::None) return;
    // With the low corner at (1, 1) and an extent of (4, 2) the centre is (3, 2); a request for
    // (0, 0) then shifts all points by (-3, -2).
    const KIVMathPoint2D anchor = _anchor == Anchor::Centre ? _limits->low + _limits->Extent() / 2 : _limits->low;
    const KIVMathVector2D shift = _position - anchor;
    _limits->Transform(_uv, [&](const KIVMathPoint2D& point) { return point + shift; });
}

void KIVParamPostProc::ExchangeUV() {
    // The geometric test stands last because it samples the surface, which is wasted work when the
    // exchange is not requested or is disabled.
    if (!_exchangeRequest || KIVMathDebug::_integerGetEnv("KIVParamDisableUVExchange") != 0 || !IsHeightAlongU())
        return;
    if (_debugLevel > 1) WriteSTL(LiftToSpace(_uv), _mesh.GetTriangles(), "Before_exchange_uv");
    TraceLimits("Before exchange uv", *_limits);

    // This mirrors the result: callers rely on it.
    for (KIVMathPoint2D& point : _uv) std::swap(point.x, point.y);
    *_limits = KIVParamUVBox::Around(_uv);
    // The swap also moves the anchor, for instance a low corner from (1, 5) to (5, 1), so the
    // position is applied again. The length needs no second pass: the longer side keeps its size.
    ApplyPositionRequest();
    // Must follow the swap and precede any new lookup, as a grid from before would describe the
    // old coordinates.
    _implementation->ClearPixelGrid();
    if (_debugLevel != 0 && ComputeIsoDirection(0)) ComputeIsoDirection(1); // for their traces
}

bool KIVParamPostProc::IsHeightAlongU() {
    const KIVMathVector extent = _mesh.GetBox().GetExtent();
    if (_debugLevel != 0)
        KIVZMDOutput::GetOut() << " (dx,dy,dz) (" << extent.x << ", " << extent.y << ", " << extent.z << ")\n";
    std::array sides{extent.x, extent.y, extent.z};
    std::sort(sides.begin(), sides.end());
    // A nearly level mesh has no useful height. With extents 100, 50 and 0.3 the median is 50 and
    // the threshold 0.5, so nothing is exchanged.
    if (extent.z < kFlatHeight * sides[1]) return false;

    const std::optional<KIVMathVector> alongU = ComputeIsoDirection(0);
    const std::optional<KIVMathVector> alongV = alongU ? ComputeIsoDirection(1) : std::nullopt;
    // The margin leaves near ties alone: climbs of 1.005 along u and 1 along v cause no exchange.
    return alongV && alongU->z > kExchangeRatio * alongV->z;
}

// Samples a line of the box along the given axis, 0 for u and 1 for v, and returns the extent in
// space of the points found. These are sizes without sign, not a direction vector.
std::optional<KIVMathVector> KIVParamPostProc::ComputeIsoDirection(int axis) {
    const KIVMathVector2D range = _limits->Extent();
    // The middle line comes first; the two near the sides are tried only when too few samples hit
    // the mesh, as with a hole in the middle.
    for (const double across : {0.5, 0.1, 0.9}) {
        KIVMathPoint2D sample = _limits->low;
        sample[1 - axis] += across * range[1 - axis];
        KIVMathBox box;
        int nbFound = 0;
        // Eleven samples make ten steps, so both ends are included. The advance belongs to the
        // loop header because a miss skips the rest of the body.
        for (int i = 0; i < kIsoSamples; ++i, sample[axis] += range[axis] / (kIsoSamples - 1)) {
            KIVMathPoint point;
            if (_implementation->GetXYZforUV(sample.x, sample.y, point.x, point.y, point.z) == 0) continue;
            box.AddInside(point);
            ++nbFound;
        }
        if (nbFound < kMinIsoSamplesFound) continue;

        const KIVMathVector extent = box.GetExtent();
        if (_debugLevel != 0)
            KIVZMDOutput::GetOut() << (axis == 0 ? 'U' : 'V') << "Direction_(dx,dy,dz) = (" << extent.x << ", "
                                   << extent.y << ", " << extent.z << ")\n";
        return extent;
    }
    KIVZMDOutput::GetOut() << " IsoV non signifiant\n";
    return std::nullopt;
}

void KIVParamPostProc::Dump() const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_anchor != Anchor::None)
        out << " - request :  " << (_anchor == Anchor::LowerCorner ? "BoxLowerConner" : "CenterBox") << "  location ("
            << _position.x << ", " << _position.y << ")\n";
    if (IsDefinedUVBoxMaxLength()) out << " - request : box length " << _boxLength << '\n';
    if (_exchangeRequest) out << " - Request : high dimension to V \n";
}

void KIVParamPostProc::Record(KIVMathStream& stream) const {
    // The number of the enumerator goes into the stream and tells a reader whether two coordinates
    // follow, so renumbering Anchor changes the meaning of recorded data.
    stream.WriteLong(static_cast<int>(_anchor));
    if (_anchor != Anchor::None) {
        stream.WriteDouble(_position.x);
        stream.WriteDouble(_position.y);
    }
    stream.WriteDouble(_boxLength);
}
