#pragma once

#include <string_view>

namespace kiv {

// The status codes that several subsystems share; 0 is success.
constexpr int kFailure = 1;
constexpr int kNotSupported = 33;
constexpr int kInterrupted = 110;
constexpr int kNullInput = 666; // also incoherent input and exhausted memory

} // namespace kiv

/// Traces a failure, or a warning when the code is 0, and returns the code.
int KIVMathErrorMessg(std::string_view message, int code, const char* file, int line);

/// Traces a null or incoherent input and returns the code.
int KIVMathErrorPtrNULL(const char* file, int line, int code);

/// Traces a null pointer.
void KIVMathWarningPtrNULL(const char* file, int line);

#define KIV_REPORT(message, code) KIVMathErrorMessg(message, code, __FILE__, __LINE__)
#define KIV_REPORT_NULL(code) KIVMathErrorPtrNULL(__FILE__, __LINE__, code)
#define KIV_WARN_NULL() KIVMathWarningPtrNULL(__FILE__, __LINE__)
