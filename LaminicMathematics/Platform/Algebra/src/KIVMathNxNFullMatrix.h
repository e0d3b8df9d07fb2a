#pragma once

#include "KIVMathNxNMatrix.h"

/// The dense square matrix in which linear systems are assembled: (size, fill value).
class KIVMathNxNFullMatrix : public KIVMathNxNMatrix {
public:
    using KIVMathNxNMatrix::KIVMathNxNMatrix;
};
