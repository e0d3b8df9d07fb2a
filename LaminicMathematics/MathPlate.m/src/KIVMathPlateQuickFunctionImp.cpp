#include "KIVMathPlateQuickFunctionImp.h"

#include "KIVMathPlateKernel.h"

#include <algorithm>

namespace {

constexpr double kMinPrecision = 10;
constexpr double kMaxPrecision = 60;
constexpr double kMinSplitWidth = 0.001;
/// A box is far from the points whose squared distance to its middle exceeds this many times its squared radius.
constexpr double kFarRatio = 2;
/// The centres that a leaf may hold for each unit of precision, by order from 1.
constexpr double kLeafFactors[KIVMathPlateQuickWorkspace::kMaxDegree + 1] = {0.4, 0.65, 0.95, 1.6, 2.2,
                                                                             2.4, 2.8,  3.2,  3.2};

double PrecisionFor(double tolerance) {
    return std::clamp(3 - std::log(tolerance) / std::log(1.8), kMinPrecision, kMaxPrecision);
}

struct Box {
    KIVgp_XY middle;
    KIVMathVector2D size;
};

Box BoxOf(std::span<const KIVMathPlateCentre> centres) {
    Box box;
    for (int axis = 0; axis < 2; ++axis) {
        const auto [low, high] = std::ranges::minmax(centres, {}, [axis](const auto& c) { return c.point[axis]; });
        box.middle[axis] = (low.point[axis] + high.point[axis]) / 2;
        box.size[axis] = high.point[axis] - low.point[axis];
    }
    return box;
}

/// Moves the centres of the low half of the box to the front and returns their number; 0 when the box is not to split.
std::size_t Split(std::span<KIVMathPlateCentre> centres, const Box& box) {
    if (box.size.x < kMinSplitWidth && box.size.y < kMinSplitWidth) return 0;
    const int axis = box.size.y <= box.size.x ? 0 : 1;
    const auto isLow = [&](const KIVMathPlateCentre& centre) { return centre.point[axis] < box.middle[axis]; };
    const std::size_t nbLow = std::stable_partition(centres.begin(), centres.end(), isLow) - centres.begin();
    return nbLow < centres.size() ? nbLow : 0; // with huge coordinates, rounding may leave a half empty
}

} // namespace

KIVMathPlateQuickFunctionImp::KIVMathPlateQuickFunctionImp(KIVMathPlateFunctionImp& function, double tolerance)
    : _order(function.Basis().Order()),
      _myIsValid(function.HasSolution() && _order >= 1 && _order <= std::ssize(kLeafFactors)) {
    if (_myIsValid) {
        _myTolerance = tolerance;
        _myPrecision = PrecisionFor(tolerance);
        _nTerms = std::min(KIVMathPlateQuickWorkspace::kMaxTerms, static_cast<int>(_myPrecision / std::log(kFarRatio)));
        for (int i = 0; i < function.NbCentres(); ++i) _centres.push_back(function.Centre(i));
        AddSubtree(_centres);
        BuildTrees();
    }
    _myFunction = &function; // last: if memory ran out, giving the reference back could delete the function
}

void KIVMathPlateQuickFunctionImp::AddSubtree(std::span<KIVMathPlateCentre> centres) {
    const std::size_t index = _nodes.size();
    KIVMathPlateQuickNode& node = _nodes.emplace_back();
    node.centres = centres;
    node.subtreeEnd = index + 1;
    if (centres.size() <= static_cast<std::size_t>(kLeafFactors[_order - 1] * _myPrecision)) return;
    const Box box = BoxOf(centres);
    const std::size_t nbLow = Split(centres, box);
    if (nbLow == 0) return;

    node.isLeaf = false;
    node.middle = box.middle;
    for (const auto& centre : centres) node.radius2 = std::max(node.radius2, (centre.point - box.middle).SquareNorm());
    node.logRadius2 = std::log(node.radius2);
    AddSubtree(centres.first(nbLow));
    AddSubtree(centres.subspan(nbLow));
    _nodes[index].subtreeEnd = _nodes.size();
}

void KIVMathPlateQuickFunctionImp::BuildTrees() {
    const KIVMathPlateQuickWorkspace workspace(_order);
    _myTrees[0][0].resize(_nodes.size());
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        const KIVMathPlateQuickNode& node = _nodes[i];
        if (!node.isLeaf) _myTrees[0][0][i] = {workspace, node.centres, node.middle, std::sqrt(node.radius2), _nTerms};
    }
    for (int dv = 0; dv <= kMaxTreeDerivative; ++dv) {
        if (dv > 0) _myTrees[0][dv] = DeriveTree(_myTrees[0][dv - 1], 1);
        for (int du = 1; du + dv <= kMaxTreeDerivative; ++du) _myTrees[du][dv] = DeriveTree(_myTrees[du - 1][dv], 0);
    }
}

auto KIVMathPlateQuickFunctionImp::DeriveTree(const Tree& source, int axis) const -> Tree {
    Tree derived(source.size());
    for (std::size_t i = 0; i < _nodes.size(); ++i)
        if (!_nodes[i].isLeaf) derived[i] = source[i].Derivative(axis);
    return derived;
}

KIVMathVector KIVMathPlateQuickFunctionImp::EvalDerivative(const KIVMathPoint2D& uv, int iDu, int iDv) const {
    if (!_myIsValid || !_myFunction->HasSolution()) return {};
    if (iDu < 0 || iDv < 0 || iDu > kMaxTreeDerivative - iDv) return _myFunction->EvalDerivative(uv, iDu, iDv);
    const KIVMathPlateBasis& basis = _myFunction->Basis();
    return EvalTree(basis.Scaled(uv), iDu, iDv) * basis.DerivativeScale(iDu, iDv) +
           _myFunction->EvalPolynomial(uv, iDu, iDv);
}

KIVMathVector KIVMathPlateQuickFunctionImp::EvalTree(const KIVgp_XY& x, int iDu, int iDv) const {
    KIVMathPlateKernel kernel(_order);
    KIVMathVector sum;
    for (std::size_t i = 0; i < _nodes.size();) {
        const KIVMathPlateQuickNode& node = _nodes[i];
        const KIVMathVector2D offset = x - node.middle;
        if (node.isLeaf) {
            for (const KIVMathPlateCentre& c : node.centres)
                sum += kernel.KernelDerivative(x - c.point, c.idu + iDu, c.idv + iDv) * c.coefficient;
            ++i;
        } else if (offset.SquareNorm() > kFarRatio * node.radius2) {
            const double logarithm = std::log(offset.SquareNorm());
            const int nTerms = std::clamp(static_cast<int>(_myPrecision / (logarithm - node.logRadius2)), 1, _nTerms);
            sum += _myTrees[iDu][iDv][i].Evaluate(offset, logarithm, nTerms);
            i = node.subtreeEnd;
        } else {
            ++i;
        }
    }
    return sum;
}
