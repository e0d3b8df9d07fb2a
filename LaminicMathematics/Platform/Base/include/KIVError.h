#pragma once

#include "KIVExport.h"

#include <exception>
#include <string>

/// The base of every error that the library throws, and the type of a failed assertion.
class KIV_EXPORT KIVError : public std::exception {
public:
    explicit KIVError(int id, std::string message = {});

    /// Throws a copy of this error, of its own dynamic type, that remembers the given place.
    [[noreturn]] void Throw(const char* file, int line);

    int GetId() const { return _id; }
    /// The source file that threw, relative to the repository; empty when unknown.
    const char* GetFile() const { return _file; }
    int GetLine() const { return _line; }
    const char* what() const noexcept override { return _message.c_str(); }

private:
    virtual std::exception_ptr Copy() const { return std::make_exception_ptr(*this); }

    int _id;
    std::string _message;
    const char* _file = "";
    int _line = 0;
};

/// An internal inconsistency, or a case that the library does not support.
class KIV_EXPORT KIVMathInternalError : public KIVError {
public:
    static constexpr int kId = 0x20008;

    KIVMathInternalError() : KIVError(kId, "KIVMathInternalError") {}

private:
    std::exception_ptr Copy() const override { return std::make_exception_ptr(*this); }
};

/// An invalid argument.
class KIV_EXPORT KIVMathInputError : public KIVError {
public:
    static constexpr int kInvalidInput = 0x20003;
    static constexpr int kOutOfRange = 0x20007;

    explicit KIVMathInputError(int id) : KIVError(id, "KIVMathInputError") {}

private:
    std::exception_ptr Copy() const override { return std::make_exception_ptr(*this); }
};

/// An index or argument error of the bounded arrays and of the routines built on them. Its message is often empty.
class KIV_EXPORT KIVStandard_Error : public KIVError {
public:
    explicit KIVStandard_Error(const char* message) : KIVError(0, message ? message : "") {}

    [[noreturn]] static void Raise(const char* message = nullptr);

private:
    std::exception_ptr Copy() const override { return std::make_exception_ptr(*this); }
};

/// Traces the message and throws it as a KIVError.
[[noreturn]] KIV_EXPORT void KIVFatalError(const char* message, const char* file, int line);

/// Checked in every build. The message is "AssertionFailed:" followed by the condition as written.
#define KIV_ASSERT(condition) ((condition) ? void() : KIVFatalError("AssertionFailed:" #condition, __FILE__, __LINE__))

/// Throws a KIVError from the current source line.
#define KIV_THROW(error) (error).Throw(__FILE__, __LINE__)

/// Marks the scope of a guarded computation. It holds nothing: destructors free the partial results.
class [[maybe_unused]] ZMDTkCompatCtx {};
