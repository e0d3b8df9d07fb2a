#pragma once

#include "KIVMathApproxEvaluator.h"
#include "KIVMathApproxFunctionXY.h"
#include "KIVMathApproxTypes.h"
#include "KIVMathInterval.h"

/// Reads the caller's function of two parameters, or one of its derivatives across, along one iso.
class KIVMathApproxEvaluatorIsoFunctionXY final : public KIVMathApproxEvaluator {
public:
    KIVMathApproxEvaluatorIsoFunctionXY(KIVMathApproxFunctionXY* function, const KIVMathInterval& u,
                                        const KIVMathInterval& v)
        : _function(function), _u{u.low, u.high}, _v{v.low, v.high} {}

    /// The iso runs along the given direction, with the other parameter at the given value.
    void SetIso(KIVMathApproxDirection along, double value, int transversalOrder) {
        _along = along;
        _isoValue = value;
        _transversalOrder = transversalOrder;
    }

    int Evaluate(int count, int order, double* parameters, double* results) override;

private:
    KIVMathApproxFunctionXY* _function;
    double _u[2];
    double _v[2];
    KIVMathApproxDirection _along = kDirU;
    double _isoValue = 0;
    int _transversalOrder = 0;
};
