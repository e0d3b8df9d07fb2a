/*
 * Implements the two built-in radial kernels, one a half-integer power and one of compact support,
 * and creates, recognises and records them. Each kernel states its formula once, in WithPhi; the
 * shared base passes that formula to the bulk loops, so a virtual call is made per batch and not
 * per source. EvaluateRadial serves single radii and adds derivatives. Writing and reading must
 * agree on the sequence of tag, order and length.
 */
#include "MarshKernels.h"

#include "KIVMathStream.h"
#include "MarshKernelLoops.h"

#include <algorithm>
#include <new>

namespace {

constexpr double kDefaultMultiQuadC = 0.01;
constexpr double kAtCentre = 1e-30; // a squared scaled radius that is only rounding

enum KernelTag : short { kNoKernel, kPowerKernel, kWendlandKernel };

/// Gives a kernel the vectorised loops. Kernel::WithPhi hands its argument an inlinable phi.
template <class Kernel>
class VectorisedKernel : public KIVMathMarshExternFunction {
public:
    void EvaluateInPlace(double* values, int count) const override {
        Self().WithPhi([&](auto phi) { kiv::ApplyKernel(phi, values, count); });
    }
    KIVMathVector Sum(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const override {
        return Self().WithPhi([&](auto phi) { return kiv::SumKernel(phi, point, sources); });
    }
    double SumFirst(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const override {
        return Self().WithPhi([&](auto phi) { return kiv::SumKernelFirst(phi, point, sources); });
    }

private:
    const Kernel& Self() const { return static_cast<const Kernel&>(*this); }
};

/// (-1)^(power + 1) q^(power + 1/2), by multiplications and one root.
inline double SignedPower(double q, int power) {
    if (power < 0) return 1 / std::sqrt(q);
    double value = -std::sqrt(q);
    for (int i = 0; i < power; ++i) value *= -q;
    return value;
}

template <int kPower>
auto PhiOfPower(double c) {
    // The shift is captured by value and the power is a compile-time constant, so the loop in
    // SignedPower can be unrolled inside the vector loop.
    return [shift = c * c](double squaredRadius) { return SignedPower(squaredRadius + shift, kPower); };
}

/// With q = r^2 + C^2: q^(-1/2) at order 0, -q^(1/2) at orders 1 and 2, then q^(3/2), -q^(5/2)...
class PowerKernel final : public VectorisedKernel<PowerKernel> {
public:
    // Orders 1 and 2 share power 0. Order 4 gives power 2, so the kernel is -q^(5/2) and
    // GetExponent returns 5.
    PowerKernel(int order, double constant) : _order(order), _power(order < 2 ? order - 1 : order - 2), _c(constant) {}

    int GetOrder() const override { return _order; }
    int GetExponent() const { return 2 * _power + 1; }
    double GetMultiQuadC() const override { return _c; }
    int GetMaxConstraintOrder() const override {
        // With C = 0 the kernel is an odd power of r, which is only finitely smooth at the centre.
        // Order 3 gives r^3 and a limit of 1; orders 0 and 1 give a negative limit, so not even a
        // plain value constraint is within it.
        return _c > 0 ? KIVMathMarshExternFunction::GetMaxConstraintOrder() : _order - 2;
    }

    // Fills values[n] with (1/r d/dr) applied n times to the kernel; `values` needs room for
    // highest + 1 numbers.
    void EvaluateRadial(double squaredRadius, int highest, double* values) const override {
        const double q = squaredRadius + _c * _c;
        values[0] = SignedPower(q, _power);
        if (highest == 0) return;
        // At the centre with C = 0 the division would give infinity or NaN, so the derivatives are
        // set to 0 there. With C = 0.01, q is at least 1e-4 and the test has no effect.
        const double inverse = q > kAtCentre ? 1 / q : 0;
        // Each step multiplies by twice the current exponent and lowers it by 1. For power 1,
        // q^(3/2) gets the factor 3 and becomes 3 q^(1/2), then the factor 1 and becomes 3
        // q^(-1/2).
        for (int n = 1; n <= highest; ++n) values[n] = values[n - 1] * (2 * (_power - n) + 3) * inverse;
    }

    template <class Use>
    auto WithPhi(Use use) const {
        // Turns the run-time power into a template argument for orders 0 to 6. Higher orders take
        // the default branch, which computes the same formula with a run-time loop count.
        switch (_power) {
        case -1: return use(PhiOfPower<-1>(_c));
        case 0: return use(PhiOfPower<0>(_c));
        case 1: return use(PhiOfPower<1>(_c));
        case 2: return use(PhiOfPower<2>(_c));
        case 3: return use(PhiOfPower<3>(_c));
        case 4: return use(PhiOfPower<4>(_c));
        default: return use([this](double squaredRadius) { return SignedPower(squaredRadius + _c * _c, _power); });
        }
    }

private:
    int _order;
    int _power;
    double _c;
};

class WendlandKernel final : public VectorisedKernel<WendlandKernel> {
public:
    explicit WendlandKernel(double support) : _support(support) {}

    int GetOrder() const override { return 0; }
    double GetSupport() const override { return _support; }
    int GetMaxConstraintOrder() const override { return 1; }

    template <class Use>
    auto WithPhi(Use use) const {
        return use([inverse = 1 / _support](double squaredRadius) {
            const double t = std::sqrt(squaredRadius) * inverse;
            const double rest = 0.5 * ((1 - t) + std::abs(1 - t)); // max(1 - t, 0) without a branch
            // This is (1 - t)^4 (4t + 1): at t = 0.5 it gives 0.0625 * 3 = 0.1875, and from t = 1
            // on it is 0.
            return (rest * rest) * (rest * rest) * (4 * t + 1);
        });
    }

    void EvaluateRadial(double squaredRadius, int highest, double* values) const override {
        values[0] = WithPhi([=](auto phi) { return phi(squaredRadius); });
        if (highest == 0) return;
        // Outside the support, and for the higher derivatives at the centre, these zeros are the
        // result.
        std::fill_n(values + 1, highest, 0.0);
        const double t = std::sqrt(squaredRadius) / _support;
        if (t >= 1) return;

        // phi = 1 - 10 t^2 + 20 t^3 - 15 t^4 + 4 t^5, and (1/t) d/dt turns t^k into k t^(k - 2).
        const double unit = 1 / (_support * _support);
        values[1] = -20 * unit * (1 - t) * (1 - t) * (1 - t);
        // The second derivative value holds a term in 1/t, which has no finite limit at the
        // centre, and the loop below divides by the squared radius.
        if (t * t <= kAtCentre) return;
        double terms[] = {60 * t * unit, -60 * t * t * unit, 20 * t * t * t * unit}; // of t^3, t^4 and t^5 in values[1]
        for (int n = 2; n <= highest; ++n)
            for (int k = 3; k <= 5; ++k) {
                // In values[n - 1] the term of t^k has the exponent k - 2(n - 1), which is the
                // factor here. For n = 2 the factors are 1, 2 and 3; for n = 3 the t^4 term gets 0
                // and stays 0. The constant -20 has no entry because it vanishes at the first
                // step.
                terms[k - 3] *= (k - 2 * (n - 1)) / squaredRadius;
                values[n] += terms[k - 3];
            }
    }

private:
    double _support;
};

} // namespace

KIVMathMarshExternFunction* CreateKIVMathMarshWedlandFunction(short dimension, double support, short smoothness) {
    // Besides infinity and NaN, isnormal turns away subnormal supports, whose inverse could
    // overflow.
    if (dimension != 3 || smoothness != 1 || !(support > 0) || !std::isnormal(support)) return nullptr;
    return new (std::nothrow) WendlandKernel(support);
}

namespace kiv {

KIVRef<KIVMathMarshExternFunction> CreateKernelOfOrder(int order, std::optional<double> constant, int constraintOrder) {
    const double c = constant.value_or(0);
    // The test matches the limit that PowerKernel reports for C = 0. At order 3, constraints of
    // order 1 keep C = 0, while order 2 exceeds 3 - 2 and brings in 0.01.
    return new PowerKernel(order, c == 0 && constraintOrder > order - 2 ? kDefaultMultiQuadC : c);
}

bool IsBuiltInKernel(const KIVMathMarshExternFunction& kernel) {
    return dynamic_cast<const PowerKernel*>(&kernel) || dynamic_cast<const WendlandKernel*>(&kernel);
}

std::optional<int> GetKernelExponent(const KIVMathMarshExternFunction& kernel) {
    const auto* power = dynamic_cast<const PowerKernel*>(&kernel);
    return power ? std::optional(power->GetExponent()) : std::nullopt;
}

void WriteKernel(KIVMathStream& stream, const KIVMathMarshExternFunction* kernel) {
    const bool isWendland = dynamic_cast<const WendlandKernel*>(kernel);
    // Any kernel that is not Wendland's is tagged as a power kernel, so the precondition that it
    // is built in matters here. Null writes the tag alone.
    stream.WriteShort(!kernel ? kNoKernel : isWendland ? kWendlandKernel : kPowerKernel);
    if (!kernel) return;
    stream.WriteLong(kernel->GetOrder());
    stream.WriteDouble(isWendland ? kernel->GetSupport() : kernel->GetMultiQuadC());
}

KIVRef<KIVMathMarshExternFunction> ReadKernel(KIVMathStream& stream) {
    short tag = kNoKernel;
    stream.ReadShort(tag);
    // Null is a valid result here, so a caller tells it from a failure by the stream.
    if (tag == kNoKernel) return {};
    int order = 0;
    double length = 0;
    stream.ReadLong(order);
    stream.ReadDouble(length);

    // Each takes what its creation takes: a solve can use, and so record, every kernel that can be made. Wendland's
    // kernel is written with order 0.
    KIVRef<KIVMathMarshExternFunction> kernel;
    if (tag == kWendlandKernel && order == 0) kernel = CreateKIVMathMarshWedlandFunction(3, length, 1);
    if (tag == kPowerKernel && order >= 0 && order <= kMaxMarshOrder && length >= 0 && std::isfinite(length))
        kernel = new PowerKernel(order, length);
    if (!kernel) stream.SetFailed();
    return kernel;
}

} // namespace kiv
