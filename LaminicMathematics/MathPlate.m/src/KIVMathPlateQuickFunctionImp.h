#pragma once

#include "KIVMathPlateQuickExpansion.h"
#include "KIVRef.h"

/// A box of the tree. Nodes are stored parent first, then the low half's subtree, then the high half's.
struct KIVMathPlateQuickNode {
    std::span<const KIVMathPlateCentre> centres;
    bool isLeaf = true;
    std::size_t subtreeEnd = 0;
    // The disc around the centres, unless it is a leaf.
    KIVgp_XY middle;
    double radius2 = 0;
    double logRadius2 = 0;
};

/// Evaluates a plate function through a binary tree of boxes: exactly over the centres of nearby leaves, and by the
/// expansion of each box that is far enough. The polynomial is read from the exact function.
class KIVMathPlateQuickFunctionImp final : public KIVMathPlateCountedFunction {
public:
    /// The tolerance is not negative.
    KIVMathPlateQuickFunctionImp(KIVMathPlateFunctionImp& function, double tolerance);
    KIVMathPlateQuickFunctionImp(const KIVMathPlateQuickFunctionImp&) = delete;

    KIVMathVector Eval(const KIVMathPoint2D& uv) const override { return EvalDerivative(uv, 0, 0); }
    KIVMathVector EvalDerivative(const KIVMathPoint2D& uv, int iDu, int iDv) const override;
    int GetContinuity() const override { return _myFunction->GetContinuity(); }
    bool GetData(int& nInts, int& nDoubles, int*& ints, double*& doubles) const override {
        return _myFunction->GetData(nInts, nDoubles, ints, doubles);
    }
    KIVMathPlateFunction* CreateQuickFunction(double tolerance) override {
        return tolerance < _myTolerance ? _myFunction->CreateQuickFunction(tolerance) : nullptr;
    }

    // An evaluator can be neither changed nor copied.
    void Reset() override {}
    void Clone(KIVMathPlateFunction*& copy) const override { copy = nullptr; }
    void SetPolynomialOnly(bool) override {}
    bool SetData(int, int, const int*, const double*) override { return false; }
    void ApplyTransformation(const KIVMathTransformation*) override {}

private:
    static constexpr int kMaxTreeDerivative = 2;

    /// The expansion of each node; an empty one for a leaf.
    using Tree = std::vector<KIVMathPlateQuickExpansion>;

    void AddSubtree(std::span<KIVMathPlateCentre> centres);
    void BuildTrees();
    Tree DeriveTree(const Tree& source, int axis) const;
    KIVMathVector EvalTree(const KIVgp_XY& x, int iDu, int iDv) const;

    KIVRef<KIVMathPlateFunctionImp> _myFunction;
    int _order;
    bool _myIsValid;
    double _myTolerance = 0;
    double _myPrecision = 0;
    int _nTerms = 0;
    std::vector<KIVMathPlateCentre> _centres; // those of each node lie together
    std::vector<KIVMathPlateQuickNode> _nodes;
    Tree _myTrees[kMaxTreeDerivative + 1][kMaxTreeDerivative + 1]; // by the orders of the derivative
};
