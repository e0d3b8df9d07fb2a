/*
 * Records where an error was raised, then throws it, after a trace line in the case of a fatal
 * error.
 */
#include "KIVError.h"

#include "KIVMathReport.h"

#include <utility>

KIVError::KIVError(int id, std::string message) : _id(id), _message(std::move(message)) {}

void KIVError::Throw(const char* file, int line) {
    _file = file;
    _line = line;
    // Copy is virtual, so handlers for the derived class still match; throwing *this would slice
    // it to KIVError.
    std::rethrow_exception(Copy());
}

void KIVStandard_Error::Raise(const char* message) {
    throw KIVStandard_Error(message);
}

void KIVFatalError(const char* message, const char* file, int line) {
    KIVError(KIVMathErrorMessg(message, kiv::kFailure, file, line), message).Throw(file, line);
}
