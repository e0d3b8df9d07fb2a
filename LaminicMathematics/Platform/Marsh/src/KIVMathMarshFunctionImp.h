#pragma once

#include "KIVMarshFrame.h"
#include "KIVMarshSourceGroup.h"
#include "KIVMathMarshMetric.h"
#include "KIVMathMarshSolvingFunction.h"
#include "KIVRef.h"
#include "KIVSoftwareConfiguration.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

class KIVMarshMultipole;

/// A radial-basis function. In the coordinates u of its frame, with sources at u_j of derivative orders a_j,
///
///     G(u) = sum over j of (-1)^|a_j| w_j D^(a_j) phi(u - u_j) + sum over m of b_m u^m.
///
/// A symmetric frame adds the mirror image of every source. Values are never scaled.
///
/// A conditioner calls SetSources, a solver writes the coefficients, and ForceFunctionOK(true) makes it evaluable.
class KIVMathMarshFunctionImp : public KIVMathMarshSolvingFunction {
public:
    /// What the solver knows before it looks at the constraints. Only the kernel and the order bear on the values; the
    /// rest is for the conditioner, for sub-solvers and for the solver's record.
    struct Setup {
        KIVRef<KIVMathMarshExternFunction> kernel;
        int order = 0; ///< the polynomial part has a degree below it
        short codeLevel = 0;
        std::optional<double> multiQuadC; ///< as the caller set it; the kernel knows the one in use
        KIVMathTransformation transformation;
        KIVRef<KIVMathMarshMetric> metric;
        KIVRef<KIVMathMarshFunction> preFunction;
        KIVRef<const KIVSoftwareConfiguration> configuration;
    };

    static constexpr int CountTerms(int order) { return order * (order + 1) * (order + 2) / 6; }

    KIVMathMarshFunctionImp() = default;
    explicit KIVMathMarshFunctionImp(Setup setup);
    KIVMathMarshFunctionImp(const KIVMathMarshFunctionImp&) = default;
    KIVMathMarshFunctionImp(KIVMathMarshFunctionImp&&) = default;
    KIVMathMarshFunctionImp& operator=(const KIVMathMarshFunctionImp&) = default;
    KIVMathMarshFunctionImp& operator=(KIVMathMarshFunctionImp&&) = default;
    /// A chain of pre-functions, however long, is released without recursing.
    ~KIVMathMarshFunctionImp() override;

    using KIVMathMarshFunction::Evaluate;
    using KIVMathMarshFunction::EvaluateDerivative;

    unsigned char IsAKindOf(const char* className) const override;
    void Init() override { *this = KIVMathMarshFunctionImp(); }
    int Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const override;
    int Evaluate(const KIVMathVector& point, KIVMathVector& value) const override;
    int EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz, KIVMathVector& value) const override;
    unsigned char IsStreamable(short version) const override;
    int Stream(KIVMathStream& stream) const override;

    // The record: the setup, up to whether a pre-function follows; the pre-function's record; the rest.
    /// Whether this function, apart from its pre-function, can be recorded in that version.
    bool HasRecordableParts(short version) const;
    void WriteSetup(KIVMathStream& stream) const;
    void WriteRest(KIVMathStream& stream) const;
    /// Whether a pre-function follows. The stream fails when the setup cannot hold.
    static bool ReadSetup(KIVMathStream& stream, Setup& setup);
    /// The function of that setup, with its pre-function if one followed; null when the stream fails.
    static KIVRef<KIVMathMarshFunctionImp> ReadRest(KIVMathStream& stream, Setup setup);

    const Setup& GetSetup() const { return _setup; }
    /// A copy that has the given setup, but for the kernel and the order.
    KIVRef<KIVMathMarshFunctionImp> CopyWith(Setup setup) const;
    int GetOrder() const { return _setup.order; }
    short GetCodeLevel() const { return _setup.codeLevel; }
    /// The kernel, also when it goes by order.
    KIVMathMarshExternFunction* GetExternFunction() const { return _setup.kernel.Get(); }
    const KIVSoftwareConfiguration* GetConfiguration() const { return _setup.configuration.Get(); }

    /// The centres are in the frame's coordinates. All coefficients become 0.
    void SetSources(const KIVMarshFrame& frame, std::vector<KIVMathPoint> centres, std::vector<KIVMarshOrders> orders);
    const KIVMarshFrame& GetFrame() const { return _frame; }
    double GetScale() const override { return _frame.scale; }
    std::span<const KIVMathPoint> GetScaledCenters() const { return _centres; }
    std::span<const KIVMarshOrders> GetSourceOrders() const { return _orders; }
    /// The origin of the frame and the centres of the sources, in the caller's coordinates.
    KIVMathPoint GetCenter() const;
    std::vector<KIVMathPoint> CopyCenters() const;

    /// The exponents of the polynomial terms, ordered by x, then y, then z: the constant is first.
    std::span<const KIVMarshOrders> GetMonomials() const { return _monomials; }

    int GetCoefficients(const double*& coefficients, int& centreCount, int& termCount) const override;
    /// The live array. A change to a polynomial triple shows at once, one to a centre's after ForceFunctionOK(true).
    int GetCoefficients(double*& coefficients, int& centreCount, int& termCount);
    /// True takes the centres' coefficients as they are now and allows evaluation; false forbids it.
    void ForceFunctionOK(bool ok);
    bool IsFunctionOK() const { return _ok; }

    /// True for the library's own kernels without a metric.
    unsigned char CanUseFastEvaluation() const override;
    /// Lasts until SetSources.
    int ActivateFastEvaluation(unsigned char active, double tolerance, KIVMathProgressContext* progress) override;
    /// Has fast evaluation, if active, take the coefficients as they are now. It then errs by at most this accuracy,
    /// and never by more than the tolerance of its activation: an iterative solve would keep the errors of a looser
    /// one.
    int UpdateFastCoef(double accuracy, KIVMathProgressContext* progress);
    /// The first component at many points: the work of KIVFMMMultiEval.
    int EvaluateFirst(std::span<const KIVMathPoint> points, double* values, int threadCount) const;

    double GetEnergy() const { return _energy; }
    void SetEnergy(double energy) { _energy = energy; }

    /// A derivative of the kernel, and one of a monomial, in the frame's coordinates.
    double SolEm(const KIVMathVector& d, const KIVMarshOrders& orders) const {
        return _setup.kernel->Derivative(d, orders);
    }
    static double Polm(const KIVMathPoint& u, const KIVMarshOrders& exponents, const KIVMarshOrders& orders);

    /// A derivative of the polynomial part alone, in the frame's coordinates.
    KIVMathVector SumPolynomial(const KIVMathPoint& u, const KIVMarshOrders& orders) const;
    /// A derivative of G.
    KIVMathVector EvaluateInFrame(const KIVMathPoint& u, const KIVMarshOrders& orders) const {
        return SumSources(u, orders) + SumPolynomial(u, orders);
    }

    /// Groups the centres into boxes as wide as the kernel's support, until CleanBoxes. Null unless it is compact.
    const KIVMarshBoxList* BuildListofBoxes();
    const KIVMarshBoxList* GetBoxes() const { return _boxes ? &*_boxes : nullptr; }
    void CleanBoxes() { _boxes.reset(); }

private:
    struct Sources {
        std::vector<KIVMathPoint> centres;
        std::vector<KIVMathVector> weights;
    };

    struct FastEvaluation {
        double tolerance;
        double accuracy;
        std::shared_ptr<const KIVMarshMultipole> multipole; ///< of the sources that are no derivatives; clones share it
    };

    KIVMathVector GetTriple(std::size_t index) const {
        return {_coefficients[3 * index], _coefficients[3 * index + 1], _coefficients[3 * index + 2]};
    }
    KIVMathTransformation InverseMap() const;
    Sources CollectSources(const KIVMarshOrders& orders) const;
    int SetFastAccuracy(double tolerance, double accuracy, KIVMathProgressContext* progress);
    std::shared_ptr<const KIVMarshMultipole> CurrentMultipole(double accuracy) const;
    bool IsSummedFast(const KIVMarshSourceGroup& group, const KIVMarshOrders& derivative) const {
        return _fast && (group.GetOrders() + derivative).Total() == 0;
    }
    KIVMathVector SumSources(const KIVMathPoint& u, const KIVMarshOrders& orders) const;
    KIVMathVector ChainRule(const KIVMathPoint& u, KIVMarshOrders pending, const KIVMarshOrders& inFrame) const;

    Setup _setup;
    KIVMarshFrame _frame;
    std::vector<KIVMathPoint> _centres;
    std::vector<KIVMarshOrders> _orders;
    std::vector<KIVMarshOrders> _monomials;
    std::vector<double> _coefficients;
    std::vector<KIVMarshSourceGroup> _groups; // the sources again, signed and mirrored, as evaluation reads them
    std::optional<KIVMarshBoxList> _boxes;
    std::optional<FastEvaluation> _fast;
    double _energy = 0;
    bool _ok = false;
};
