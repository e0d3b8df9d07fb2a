#pragma once

#include "KIVMathTransformation.h"
#include "KIVUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// The version of the format in which records are saved.
constexpr int KIVZMDStreamVersionOfKIVPartSaved() {
    return 1700;
}

/// A record of typed values in memory. Writes append to it; reads go through it from the start.
///
/// Each value is a tag byte and its little-endian bytes; labels are not stored. A read returns 0, or 1 when the record
/// is truncated or holds another type there: the value is then its type's default and every later read fails too, so a
/// reader may test IsFailed once after a run of reads. To store a record, save GetBytes and construct from them.
class KIV_EXPORT KIVMathStream {
public:
    KIVMathStream() = default;
    explicit KIVMathStream(std::vector<std::byte> bytes);

    std::span<const std::byte> GetBytes() const { return _bytes; }
    /// Saves GetBytes, replacing the file. Returns 0, or 1 when it cannot be written or is a symbolic link.
    int WriteToFile(const KIVUnicodeString& path) const;
    /// What is left to read: a bound on any count that the record claims.
    std::size_t GetRemainingBytes() const { return _bytes.size() - _readPosition; }

    bool IsFailed() const { return _failed; }
    /// For a reader that finds well-typed but impossible values. Returns 1.
    int SetFailed();
    /// Reads from the start again and forgets a failure.
    void Rewind();

    /// Starts a section of the given version. `position` is for CloseWriteStreamHeader; `depth` counts up by one.
    void OpenWriteStreamHeader(std::size_t& position, short& depth, short version);
    /// Ends the section, storing its length and final version in its header. Returns 0, or 1 when no section that is
    /// still open starts at `position`: the stream is then failed, and no byte of it changes.
    int CloseWriteStreamHeader(std::size_t position, short version);
    /// Fails when the section was never closed, is cut short, or has a version that does not fit a short.
    int OpenReadStreamHeader(short& version);

    void WriteLong(std::int32_t value, const char* label = "");
    void WriteShort(short value, const char* label = "");
    void WriteUChar(unsigned char value, const char* label = "");
    void WriteBoolean(unsigned char value, const char* label = "");
    void WriteDouble(double value, const char* label = "");
    /// The count is not stored.
    void WriteDouble(const double* values, int count, const char* label = "");
    void WritePoint(const KIVMathPoint& value, const char* label = "");
    void WriteVector(const KIVMathVector& value, const char* label = "");
    void WriteTransformation(const KIVMathTransformation& value, const char* label = "");

    int ReadLong(std::int32_t& value, const char* label = "");
    int ReadShort(short& value, const char* label = "");
    int ReadUChar(unsigned char& value, const char* label = "");
    int ReadBoolean(unsigned char& value, const char* label = "");
    int ReadDouble(double& value, const char* label = "");
    int ReadDouble(double* values, int count, const char* label = "");
    int ReadPoint(KIVMathPoint& value, const char* label = "");
    int ReadVector(KIVMathVector& value, const char* label = "");
    int ReadTransformation(KIVMathTransformation& value, const char* label = "");

private:
    enum class Tag : unsigned char;

    template <class T>
    void Write(Tag tag, const T& value);
    template <class T>
    int Read(Tag tag, T& value);

    std::vector<std::byte> _bytes;
    std::size_t _readPosition = 0;
    bool _failed = false;
};
