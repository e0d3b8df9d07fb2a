#pragma once

#include "KIVExport.h"
#include "KIVMathMxNMatrix.h"

/// The dense matrix that carries the coefficients of a linear constraint: (rows, columns, fill value).
class KIV_EXPORT KIVMathMxNFullMatrix : public KIVMathMxNMatrix {
public:
    using KIVMathMxNMatrix::KIVMathMxNMatrix;
};
