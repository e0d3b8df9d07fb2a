/*
 * Moves a cell of the octree as one rigid body and splits it where the surface bends. A voxel with
 * enough targets derives a target motion from a fitted plane, and blending turns a fraction of it
 * into the increment; a free voxel takes the rotation and shift solved for it. Either motion acts
 * on the current corners and centre, while the geometry at rest stays as it is. Splitting hands
 * points and motions down to eight children.
 */
#include "Voxel.h"

#include "KIVMVDCrossMatrix.h"
#include "KIVMVDFitPlane.h"
#include "KIVMVDRigidTransfoBlender.h"
#include "KIVMathNxNFullMatrix.h"
#include "KIVMathQuaternion.h"
#include "KIVZMDOutput.h"
#include "VoxelTree.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::size_t kMinConstrainedPoints = 3;
constexpr double kRefinementAngle = 20; // degrees
constexpr double kFaceThickness = 0.001;
constexpr double kParallelSine = 1e-12;
constexpr KIVMathVector kUp(0, 0, 1);

/// The constrained points of one label.
struct Group {
    KIVMVDPoints sources;
    KIVMathVector restSum;
    KIVMathVector targetSum;

    KIVMathPoint Mean(const KIVMathVector& sum) const {
        return KIVMathPoint(sum / static_cast<double>(sources.size()));
    }
};

/// The group whose mean at rest is nearest to the centre, the lowest label among equals. Its sources are moved.
Group NearestGroup(const std::vector<ConjugatedPt>& records, const KIVMathPoint& centre,
                   const KIVMathTransformation& move) {
    std::map<int, Group> groups;
    for (const ConjugatedPt& record : records) {
        Group& group = groups[record.label];
        group.sources.push_back(kiv::ToArray(move * record.source));
        group.restSum += record.source.AsVector();
        group.targetSum += record.target.AsVector();
    }
    const auto distance = [&](const auto& entry) {
        return entry.second.Mean(entry.second.restSum).SquareDistanceTo(centre);
    };
    // The map yields the labels in increasing order and the first minimum wins. At least one
    // record is needed, or there is no group to return.
    return std::move(std::ranges::min_element(groups, {}, distance)->second);
}

/// The least rotation that takes a unit vector of the upper half space onto z, by Rodrigues' formula.
KIVMath3x3Matrix RotationToUp(const KIVMathVector& normal) {
    const KIVMath3x3Matrix k = kiv::CrossMatrix(normal.Cross(kUp));
    // The normal has z >= 0, so the divisor is at least 1. For (0.6, 0, 0.8) the cross product is
    // (0, -0.6, 0), the divisor is 1.8, and the normal lands on (0, 0, 1).
    return KIVMath3x3Matrix() + k + k * k * (1 / (1 + normal.Dot(kUp)));
}

} // namespace

Voxel::Voxel(int index, const KIVMathPoint& restCentre, double restHalfSize, const Octant* parentCell, bool isMarked,
             std::vector<int> pointIds, const VoxelTree& tree)
    : Octant(restCentre, restHalfSize, parentCell), _tree(tree), _index(index), _currentCentre(restCentre),
      _pointIds(std::move(pointIds)) {
    marked = isMarked;
    pointCount = static_cast<int>(_pointIds.size());
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 4 chooses x, 2 y and 1 z, so corner 5 is (+, -, +). Corner 0 is the lowest and 7 the
        // highest, as GetBox needs.
        const auto side = [&](int bit) { return corner & bit ? halfSize : -halfSize; };
        _corners[corner] = centre + KIVMathVector(side(4), side(2), side(1));
    }
}

bool Voxel::ComputeBounc(bool applyStart) {
    if (_pointIds.empty()) return false;
    std::vector<ConjugatedPt> records;
    _tree.GetConjugatedPts(_pointIds, records);
    if (records.size() < kMinConstrainedPoints) return false;

    const Group group = NearestGroup(records, centre, applyStart ? _start : KIVMathTransformation());
    const KIVMathPlane plane = FitPlane(group.sources);
    // Taking the upper of the two normals makes neighbours comparable in Refine and keeps the
    // divisor in RotationToUp away from zero.
    _planeNormal = plane.GetNormal().z < 0 ? -plane.GetNormal() : plane.GetNormal();
    // Otherwise the rotation stays: a child with too few points for a plane turns as its parent does.
    if (_planeNormal.Cross(kUp).Norm() > kParallelSine) _target.SetMatrix(RotationToUp(_planeNormal));
    // Solves R * origin + v = mean target for v, so the rotation must be set before.
    _target.SetVector(group.Mean(group.targetSum).AsVector() - _target.GetMatrix() * plane.GetOrigin().AsVector());
    return true;
}

void Voxel::BlendToTarget(double t) {
    KIVMathTransformation reached;
    KIVMVDRigidTransfoBlender(_start, _target).Blend(t, reached);
    // From an identity start the increment is simply the motion reached. _start is overwritten
    // last, since both parts of the increment refer to the old one.
    _increment.SetMatrix(_start.GetMatrix().Transposed() * reached.GetMatrix());
    _increment.SetVector(reached.GetVector() - _start.GetVector());
    _start = reached;
}

void Voxel::UpdatePosition(const KIVMathVector& omega, const KIVMathVector& tau) {
    TransformCorners(_bounced ? _increment : ComputeTransfo(omega, tau));
}

void Voxel::TransformCorners(const KIVMathTransformation& motion) {
    for (KIVMathPoint& corner : _corners) corner = motion * corner;
    _currentCentre = motion * _currentCentre;
}

KIVMathTransformation Voxel::ComputeTransfo(const KIVMathVector& omega, const KIVMathVector& tau) const {
    // A default matrix is the identity: the sum needs an explicit zero, and the rotation is
    // already valid if nothing is computed below.
    KIVMath3x3Matrix correlation = KIVMath3x3Matrix::Zero(), rotation;
    for (const KIVMathPoint& corner : _corners) {
        const KIVMathVector arm = corner - _currentCentre;
        correlation += KIVMath3x3Matrix::Outer(arm, arm + omega.Cross(arm));
    }
    if (halfSize > 0) ComputeRigidRotation(correlation, rotation);
    // The centre goes exactly where the linear motion sends it. With omega = (0, 0, 1) that motion
    // turns by 45 degrees and stretches by sqrt(2) across the axis; the rotation keeps just the 45
    // degrees.
    const KIVMathVector from = _currentCentre.AsVector(), to = from + omega.Cross(from) + tau;
    return KIVMathTransformation(rotation, to - rotation * from);
}

/// Horn's method: the quaternion of the best rotation is the dominant singular vector of a symmetric 4 x 4 matrix.
void Voxel::ComputeRigidRotation(const KIVMath3x3Matrix& correlation, KIVMath3x3Matrix& rotation) {
    const double trace = kiv::Trace(correlation);
    const KIVMathVector twist = kiv::CrossOfOuter(correlation);
    const KIVMath3x3Matrix block = correlation + correlation.Transposed() - KIVMath3x3Matrix() * trace;
    KIVMathNxNFullMatrix n(4);
    n.SetCoef(0, 0, trace);
    for (int a = 0; a < 3; ++a) {
        n.SetCoef(0, a + 1, twist[a]);
        n.SetCoef(a + 1, 0, twist[a]);
        for (int b = 0; b < 3; ++b) n.SetCoef(a + 1, b + 1, block.GetCoef(a, b));
    }

    KIVMathMxNMatrix u, v;
    double sigma[4];
    if (n.SVD(u, sigma, v) != 0) {
        KIVZMDOutput::GetOut() << "Voxel::ComputeRigidRotation"
                               << " Coeffptr is null ! " << '\n';
        // The caller's identity stays, so the voxel only shifts.
        return;
    }
    // Singular values are magnitudes of eigenvalues. For a cube of half size h these are h^2 (8 +-
    // 16 sqrt(1 + |omega|^2)) and twice -8 h^2, so the largest belongs to the positive one wanted.
    // The vector's sign is free, as q and -q give the same rotation.
    const KIVMathQuaternion q(u.GetCoef(0, 0), u.GetCoef(1, 0), u.GetCoef(2, 0), u.GetCoef(3, 0));
    rotation = q.QuaternionToRotMatrix();
}

bool Voxel::Refine() {
    // A voxel without a plane counts with z, so one tilted by 25 degrees also splits beside a free
    // neighbour.
    const bool bends = std::ranges::any_of(_neighbours, [&](const Voxel* neighbour) {
        return _planeNormal.GetAngleTo(neighbour->GetNormal()) * KIVRadianToDegree > kRefinementAngle;
    });
    if (bends) Subdivide();
    return bends;
}

void Voxel::Subdivide() {
    leaf = false;
    bool anyBounced = false;
    std::array<std::vector<int>, 8> pointIds = DistributePoints();
    for (int number = 0; number < 8; ++number) {
        auto child = std::make_unique<Voxel>(_index, GetChildCentre(number), halfSize / 2, this, marked,
                                             std::move(pointIds[number]), _tree);
        // The motions come first: ComputeBounc moves the points by _start and may keep the
        // inherited rotation. The corners, made at rest, are then carried to where this voxel has
        // got to.
        child->SetTransfos(*this);
        child->_bounced = child->ComputeBounc(true);
        anyBounced |= child->_bounced;
        child->TransformCorners(_start);
        children[number] = std::move(child);
    }
    if (!_bounced || anyBounced) return;
    // The targets are too sparse for any child, so all follow this voxel.
    for (int number = 0; number < 8; ++number) GetRefinedChild(number)->SetBounced(1);
}

/// A point on a face between two children goes to the first.
std::array<std::vector<int>, 8> Voxel::DistributePoints() const {
    KIVMVDPoints positions;
    _tree.GetPts(_pointIds, positions);
    std::array<std::vector<int>, 8> pointIds;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        for (int child = 0; child < 8; ++child) {
            const KIVMathVector offset = kiv::FromArray(positions[k]) - GetChildCentre(child);
            // The margin is absolute. With halfSize 2 a point 0.0005 past a shared face lies
            // 1.0005 from one child centre and 0.9995 from the other, both below 1.001. A point
            // farther out than the margin goes to no child.
            if (std::max({std::abs(offset.x), std::abs(offset.y), std::abs(offset.z)}) <
                halfSize / 2 + kFaceThickness) {
                // Position k belongs to id k only as long as GetPts skips no index.
                pointIds[child].push_back(_pointIds[k]);
                break;
            }
        }
    }
    return pointIds;
}

void Voxel::SetTransfos(const Voxel& from) {
    _increment = from._increment;
    _start = from._start;
    _target = from._target;
}
