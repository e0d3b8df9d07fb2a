#pragma once

#include "KIVMathDebug.h"
#include "KIVMathVector.h"
#include "KIVParamUVBox.h"

#include <optional>
#include <span>

class KIVMathStream;
class KIVParamImplementation;
class KIVParamMesh;

/// Keeps the caller's requests for the size and place of the UV box, and applies them to a result.
/// Operations that return an int return 0, or 1 after a report.
class KIVParamPostProc {
public:
    explicit KIVParamPostProc(const KIVParamMesh& mesh) : _mesh(mesh) {}

    /// Only one position may be requested, a corner or a centre.
    int SetUVBoxLowerCorner(const double* corner);
    int SetBoxCenterAs(double u, double v) { return RequestPosition(Anchor::Centre, {u, v}); }
    int SetTheLargestUVDirectionsLength(double length);
    /// Whether u and v may be exchanged to bring the z direction along v.
    void SetExchangeRequest(bool exchange) { _exchangeRequest = exchange; }

    bool IsDefinedUVBoxLowerCorner() const { return _anchor == Anchor::LowerCorner; }
    bool IsDefinedUVBoxMaxLength() const { return _boxLength > 0; }
    int GetUVBoxLowerCorner(double* corner) const;
    int GetUVBoxMaxLength(double& length) const;

    /// Borrows the result on which the next Apply works.
    void Init(KIVParamImplementation& implementation, std::span<KIVMathPoint2D> uv, KIVParamUVBox& limits);
    /// Stretches the result onto the caller's limits when they are given; else applies the requests.
    int Apply(const double* limits);

    void Dump() const;
    void Record(KIVMathStream& stream) const;

private:
    enum class Anchor { None = 0, LowerCorner = 1, Centre = 2 }; // the values are those of the record

    int RequestPosition(Anchor anchor, const KIVMathPoint2D& position);
    int CheckBoxHasArea() const;
    int ApplyUVBoxLengthModification();
    void ApplyPositionRequest();
    void ExchangeUV();
    bool IsHeightAlongU();
    /// The extent in space of a line of the result along axis 0 (u) or 1 (v), if enough of it lies on the mesh.
    std::optional<KIVMathVector> ComputeIsoDirection(int axis);

    const KIVParamMesh& _mesh;
    KIVParamImplementation* _implementation = nullptr;
    std::span<KIVMathPoint2D> _uv;
    KIVParamUVBox* _limits = nullptr;
    Anchor _anchor = Anchor::None;
    KIVMathPoint2D _position;
    double _boxLength = 0;
    bool _exchangeRequest = false;
    int _debugLevel = KIVMathDebug::GetSwitch("LNQ_DebugParamOp");
};
