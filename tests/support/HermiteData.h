#pragma once

#include "KIVIMathMarshLSCArray.h"
#include "MarshProblems.h"
#include "Random.h"

#include <array>

namespace support {

/// A point of a surface and its unit normal.
struct Oriented {
    KIVMathPoint point;
    KIVMathVector normal;
};

/// Random points of a bumpy sphere of radius about 1, with their normals. Like the vertices of a scan, every tenth
/// point comes again `twin` away, with its normal turned by about 0.01: 0 leaves them out.
inline std::vector<Oriented> BumpySphere(int count, double twin = 0, std::uint64_t seed = 3) {
    const auto radius = [](const KIVMathVector& u) { return 1 + 0.15 * std::sin(3 * u.x) * std::cos(2 * u.y); };
    Random random(seed);
    std::vector<Oriented> points;
    while (std::ssize(points) < count) {
        const KIVMathVector u = random.Vector();
        if (!(u.Norm() > 0.1 && u.Norm() < 1)) continue;
        const KIVMathVector direction = u / u.Norm();
        // The gradient of |p| / radius(p / |p|) - 1, at the point, by central differences along each axis.
        const KIVMathPoint point(radius(direction) * direction);
        const auto field = [&](const KIVMathVector& p) { return p.Norm() / radius(p / p.Norm()) - 1; };
        KIVMathVector normal;
        for (int axis = 0; axis < 3; ++axis) {
            KIVMathVector h;
            h[axis] = 1e-6;
            normal[axis] = (field(point.AsVector() + h) - field(point.AsVector() - h)) / 2e-6;
        }
        points.push_back({point, normal / normal.Norm()});
        if (twin > 0 && points.size() % 10 == 1) {
            const KIVMathVector turned = normal / normal.Norm() + 0.01 * random.Vector();
            points.push_back({point + twin * random.Vector(), turned / turned.Norm()});
        }
    }
    return points;
}

/// Where the values of Hermite data are pinned, one site a point.
using Sites = std::vector<KIVMathPoint>;

/// Sites for the values of Hermite data `apart` from their points along a tangent, as when a surface is scanned twice.
inline Sites SitesApart(const std::vector<Oriented>& points, double apart) {
    Sites sites;
    for (const auto& [point, normal] : points) {
        const KIVMathVector across =
            normal.Cross(std::abs(normal.x) < 0.9 ? KIVMathVector(1, 0, 0) : KIVMathVector(0, 1, 0));
        sites.push_back(point + apart * across / across.Norm());
    }
    return sites;
}

/// Sites for the values of Hermite data at their points in single precision, as a scan that stores floats gives them.
inline Sites SitesInSinglePrecision(const std::vector<Oriented>& points) {
    Sites sites;
    for (const auto& [point, normal] : points)
        sites.emplace_back(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
    return sites;
}

/// The three slopes at `at` of the identity plus a field carried in x whose gradient is the normal: d/d(axis) of the
/// whole deformation is the unit vector of the axis, plus the normal's component along x.
inline std::array<KIVMathMarshPinpointConstraint, 3> NormalSlopePins(const KIVMathPoint& at,
                                                                     const KIVMathVector& normal) {
    const auto slope = [&](int axis) {
        KIVMathVector value;
        value[axis] = 1;
        value.x += normal[axis];
        return KIVMathMarshPinpointConstraint(at, value, axis == 0, axis == 1, axis == 2);
    };
    return {slope(0), slope(1), slope(2)};
}

/// Hermite data for a field carried in x: the field is 0 at each point, and its gradient the normal there. The slopes
/// are three pinned derivatives at each point, and the values are pinned at the sites, if given, else at the points.
inline PinpointArray HermitePinpoints(const std::vector<Oriented>& points, const Sites& sites = {}) {
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (int i = 0; i < std::ssize(points); ++i) {
        const auto& [point, normal] = points[i];
        const KIVMathPoint site = sites.empty() ? point : sites[i];
        constraints.emplace_back(site, site);
        const std::array slopes = NormalSlopePins(point, normal);
        constraints.insert(constraints.end(), slopes.begin(), slopes.end());
    }
    return Pinpoints(constraints);
}

/// The values of the Hermite data alone, at the sites if given.
inline PinpointArray HermiteValues(const std::vector<Oriented>& points, const Sites& sites = {}) {
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (int i = 0; i < std::ssize(points); ++i) {
        const KIVMathPoint site = sites.empty() ? points[i].point : sites[i];
        constraints.emplace_back(site, site);
    }
    return Pinpoints(constraints);
}

/// The slopes of the Hermite data as one linear-scalar constraint per point: the slope along the normal is 1.
inline KIVRef<KIVIMathMarshLSCArray> NormalSlopes(const std::vector<Oriented>& points) {
    auto array = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(static_cast<int>(points.size())));
    for (int i = 0; i < std::ssize(points); ++i) {
        const auto& [point, normal] = points[i];
        const std::array slopes = NormalSlopePins(point, normal);
        const std::vector<KIVMathMarshPinpointConstraint> members(slopes.begin(), slopes.end());
        KIVMathVector coefficients[3];
        for (int axis = 0; axis < 3; ++axis) coefficients[axis] = {normal[axis], 0, 0};
        array->SetConstraint(i, Pinpoints(members).Detach(), coefficients, 1);
    }
    return array;
}

} // namespace support
