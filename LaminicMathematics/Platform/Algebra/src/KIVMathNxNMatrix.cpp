/*
 * Computes the determinant from a dense LU factorisation made on each call.
 */
#include "KIVMathNxNMatrix.h"

#include "DenseLu.h"

double KIVMathNxNMatrix::Determinant() const {
    return kiv::DenseLu(*this).Determinant();
}
