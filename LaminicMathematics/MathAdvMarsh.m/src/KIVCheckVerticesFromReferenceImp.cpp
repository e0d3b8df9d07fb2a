/*
 * Checks that vertices lie within a tolerance of at least one of the planes added beforehand, and
 * keeps counts and the largest distance met. Planes have to be added before the vertices they
 * should accept; while there are none, a vertex passes but still counts as checked.
 */
#include "KIVCheckVerticesFromReference.h"

#include <new>
#include <vector>

namespace {

constexpr double kRelativeTolerance = 1e-12;

class KIVCheckVerticesFromReferenceImp final : public KIVCheckVerticesFromReference {
public:
    // A negative tolerance asks for a relative one: a box whose extent has norm 10 gives 1e-11.
    KIVCheckVerticesFromReferenceImp(const KIVMathBox& box, double tolerance)
        : _box(box),
          _tolerance(tolerance < 0 && !box.IsEmpty() ? kRelativeTolerance * box.GetExtent().Norm() : tolerance) {}

    int AddPlane(const KIVMathPlane& plane) override {
        _planes.push_back(plane);
        return 0;
    }

    int Check(const KIVMathPoint& vertex, unsigned char testBox) override {
        if (testBox && IsOnBoxBoundary(vertex)) return 0;
        ++_nbChecks;
        if (_planes.empty()) return 0;

        double distance = std::numeric_limits<double>::infinity(); // and stays so for a vertex that is not finite
        for (const KIVMathPlane& plane : _planes) distance = std::min(distance, plane.DistanceTo(vertex));
        _maxDistance = std::max(_maxDistance, distance);
        // The finiteness test matters when the tolerance is infinite, since an infinite distance
        // would then pass the comparison.
        if (distance <= _tolerance && std::isfinite(distance)) return 0;
        ++_nbFailures;
        return -1;
    }

    int GetNbChecks() const override { return _nbChecks; }
    int GetNbFailures() const override { return _nbFailures; }
    double GetMaxDistance() const override { return _maxDistance; }

    unsigned char IsOnBoxBoundary(const KIVMathPoint& point) const override {
        if (_box.IsEmpty()) return 0;
        // The comparison is exact, and one coordinate equal to a limit is enough.
        for (int axis = 0; axis < 3; ++axis)
            if (point[axis] == _box.GetLowLimit()[axis] || point[axis] == _box.GetHighLimit()[axis]) return 1;
        return 0;
    }

private:
    KIVMathBox _box;
    double _tolerance;
    std::vector<KIVMathPlane> _planes;
    int _nbChecks = 0;
    int _nbFailures = 0;
    double _maxDistance = 0;
};

} // namespace

KIVCheckVerticesFromReference* KIVCheckVerticesFromReference::Create(const KIVMathBox& box, double tolerance) {
    return new (std::nothrow) KIVCheckVerticesFromReferenceImp(box, tolerance);
}
