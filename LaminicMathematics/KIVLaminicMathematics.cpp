/*
 * Defines a function that returns 1 and a constant.
 */
#include "KIVLaminicMathematics.h"

int VORANTEK_QUINTARE_QOB2_INTERNAL_KIVLaminicMathematics() {
    return 1;
}

const int KIVZMDLibrary = 1;
