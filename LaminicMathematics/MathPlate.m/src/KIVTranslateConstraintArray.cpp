/*
 * Builds translated copies of plate constraint arrays: each pinpoint value gains the matching
 * derivative of fx, fy and fz, and positions also lose the origin. All overloads end in
 * Translation::Copy, which works on one pinpoint array. The linear ones reach it through
 * TranslateLinear, once for each constraint, and pass the coefficients on unchanged.
 */
#include "KIVTranslateConstraintArray.h"

#include "KIVIMathPlatePPCArrayImp.h"

namespace {

using Derivative = double (KIVMathFunctionXY::*)(double, double) const;

Derivative DerivativeOf(int idu, int idv) {
    using F = KIVMathFunctionXY;
    constexpr int kMaxOrder = 3;
    constexpr Derivative kByOrders[kMaxOrder + 1][kMaxOrder + 1] = {
        {&F::Eval, &F::EvalFirstDerivY, &F::EvalSecondDerivY2, &F::EvalThirdDerivY3},
        {&F::EvalFirstDerivX, &F::EvalSecondDerivXY, &F::EvalThirdDerivXY2},
        {&F::EvalSecondDerivX2, &F::EvalThirdDerivX2Y},
        {&F::EvalThirdDerivX3}};
    // Bounds the total order: (2, 1) passes, while (2, 2) throws because 2 > 3 - 2. The cells shut
    // out here hold null member pointers, which must not be called.
    if (idu < 0 || idv < 0 || idu > kMaxOrder - idv) KIV_THROW(KIVMathInputError(KIVMathInputError::kOutOfRange));
    return kByOrders[idu][idv];
}

// Borrows the functions and the origin, so it must not outlive the call that supplies them.
struct Translation {
    const KIVMathFunctionXY* iFx;
    const KIVMathFunctionXY* iFy;
    const KIVMathFunctionXY* iFz;
    const KIVMathPoint& origin;

    void Apply(KIVMathPlatePinpointConstraint& ppc) const {
        // Checked for each pinpoint, so an empty or null array never needs the functions.
        KIV_ASSERT((iFx && iFy && iFz));
        const Derivative derivative = DerivativeOf(ppc.Idu(), ppc.Idv());
        const auto [u, v] = ppc.Pnt2d();
        ppc.ChangeValue() +=
            KIVMathVector{(iFx->*derivative)(u, v), (iFy->*derivative)(u, v), (iFz->*derivative)(u, v)};
        // A constant origin vanishes from every derivative, so only order (0, 0) subtracts it.
        // With value 5, function 2 and origin 3, a position becomes 5 + 2 - 3 = 4, but a first
        // derivative becomes 7.
        if (ppc.Idu() == 0 && ppc.Idv() == 0) ppc.ChangeValue() -= origin.AsVector();
    }

    KIVRef<KIVIMathPlatePPCArray> Copy(const KIVIMathPlatePPCArray* array) const {
        if (!array) return nullptr;
        kiv::PlatePinpoints pinpoints = kiv::ReadPinpoints(array);
        for (auto& ppc : pinpoints) Apply(ppc);
        return kiv::NewPinpointArray(pinpoints);
    }
};

const KIVMathGridOfPoints& CoefficientsOf(const KIVIMathPlateLScalarCArray& array, int index) {
    // Starts null so that a getter that leaves it unset is noticed below.
    KIVMathGridOfPoints* grid = nullptr;
    array.GetCoefficients(index, grid);
    if (!grid) KIVFatalError("AssertionFailed:NULL != Grid", __FILE__, __LINE__);
    return *grid;
}

const KIVMathMxNFullMatrix& CoefficientsOf(const KIVIMathPlateLXYZCArray& array, int index) {
    KIVMathMxNFullMatrix* matrix = nullptr;
    array.GetMatrix(index, matrix);
    if (!matrix) KIVFatalError("AssertionFailed:NULL != MAT", __FILE__, __LINE__);
    return *matrix;
}

template <class Array>
Array* TranslateLinear(const Translation& translation, const Array* array, Array* (*create)(int)) {
    if (!array) return nullptr;
    return kiv::HandOutPlateArray([&] {
        const int count = kiv::CountConstraints(*array);
        const auto result = KIVRef<Array>::Adopt(create(count));
        // A null result skips the loop and is returned as it is.
        for (int i = 0; result && i < count; ++i) {
            const auto& coefficients = CoefficientsOf(*array, i);
            // The temporary reference from Copy holds the new pinpoint array until SetConstraint
            // has returned.
            result->SetConstraint(i, translation.Copy(kiv::PinpointsOf(*array, i)).Get(), coefficients);
        }
        return result;
    });
}

} // namespace

KIVIMathPlatePPCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                           const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                           KIVIMathPlatePPCArray* array) {
    return kiv::HandOutPlateArray([&] { return Translation{fx, fy, fz, origin}.Copy(array); });
}

KIVIMathPlateLScalarCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                                const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                                KIVIMathPlateLScalarCArray* array) {
    return TranslateLinear({fx, fy, fz, origin}, array, CreateLScalarCArray);
}

KIVIMathPlateLXYZCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                             const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                             KIVIMathPlateLXYZCArray* array) {
    return TranslateLinear({fx, fy, fz, origin}, array, CreateLXYZCArray);
}
