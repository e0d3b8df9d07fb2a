/*
 * Packs typed values into one byte array and reads them back in the same order. The typed methods
 * all go through Write, which appends a tag and the raw bytes, or Read, which checks both tag and
 * size before it advances. A failure sticks until Rewind, so later reads cannot pick up misplaced
 * values. Sections are written in two steps: the header is reserved on opening and filled in on
 * closing, when the length is known.
 */
#include "KIVMathStream.h"

#include "KIVFile.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

static_assert(std::endian::native == std::endian::little, "values are stored as they lie in memory");
// These types are copied whole, so padding or an extra member would change the record's layout.
static_assert(sizeof(KIVMathTransformation) == 12 * sizeof(double) && sizeof(KIVMathPoint) == 3 * sizeof(double));

enum class KIVMathStream::Tag : unsigned char {
    // The letters are part of the stored format: changing one makes existing records unreadable.
    Long = 'L',
    Short = 'S',
    UChar = 'U',
    Boolean = 'B',
    Double = 'D',
    Point = 'P',
    Vector = 'V',
    Transformation = 'T',
    Header = 'H',
};

namespace {

constexpr std::int64_t kOpenSection = -1;

// Takes 16 bytes, 17 with its tag. The version is wider than the short that callers use, hence the
// range check on reading.
struct SectionHeader {
    std::int64_t version = 0;
    std::int64_t length = kOpenSection; // of what follows the header; negative until the section is closed
};

constexpr std::size_t kTagSize = 1;

} // namespace

template <class T>
void KIVMathStream::Write(Tag tag, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t position = _bytes.size();
    _bytes.resize(position + kTagSize + sizeof value);
    _bytes[position] = static_cast<std::byte>(tag);
    // The tag leaves the value unaligned, so it is copied bytewise and not assigned through a
    // pointer. A Long takes 5 bytes in all, a Double 9.
    std::memcpy(&_bytes[position + kTagSize], &value, sizeof value);
}

template <class T>
int KIVMathStream::Read(Tag tag, T& value) {
    // Reset before any check, so that a failed read leaves a default and not the caller's old
    // value.
    value = T();
    if (_failed || GetRemainingBytes() < kTagSize + sizeof value) return SetFailed();
    if (_bytes[_readPosition] != static_cast<std::byte>(tag)) return SetFailed();
    std::memcpy(&value, &_bytes[_readPosition + kTagSize], sizeof value);
    _readPosition += kTagSize + sizeof value;
    return 0;
}

KIVMathStream::KIVMathStream(std::vector<std::byte> bytes) : _bytes(std::move(bytes)) {}

// The failure flag is not consulted: a failed stream is saved as it stands.
int KIVMathStream::WriteToFile(const KIVUnicodeString& path) const {
    return kiv::WriteFile(path, _bytes) == 0 ? 0 : 1;
}

int KIVMathStream::SetFailed() {
    _failed = true;
    return 1;
}

void KIVMathStream::Rewind() {
    _readPosition = 0;
    _failed = false;
}

void KIVMathStream::OpenWriteStreamHeader(std::size_t& position, short& depth, short version) {
    position = _bytes.size();
    ++depth;
    Write(Tag::Header, SectionHeader{version});
}

int KIVMathStream::CloseWriteStreamHeader(std::size_t position, short version) {
    // The first test keeps the subtraction after it from wrapping round, and the second keeps the
    // header copy within the array.
    if (position > _bytes.size() || _bytes.size() - position < kTagSize + sizeof(SectionHeader) ||
        _bytes[position] != static_cast<std::byte>(Tag::Header))
        return SetFailed();
    SectionHeader header;
    std::memcpy(&header, &_bytes[position + kTagSize], sizeof header);
    // A length that is already set means that the section was closed before.
    if (header.length != kOpenSection) return SetFailed();
    const std::size_t start = position + kTagSize + sizeof header;
    // Counts everything since the header, nested sections included. For a section opened at 0 that
    // holds one Long, the start is 17, the size 22 and the length 5.
    header = {version, static_cast<std::int64_t>(_bytes.size() - start)};
    std::memcpy(&_bytes[position + kTagSize], &header, sizeof header);
    return 0;
}

int KIVMathStream::OpenReadStreamHeader(short& version) {
    version = 0;
    SectionHeader header;
    // Read has already moved past the header, so the length is compared with what follows it. It
    // is only checked, not kept: nothing stops a reader at the section's end.
    if (Read(Tag::Header, header) || header.length < 0 || std::cmp_greater(header.length, GetRemainingBytes()) ||
        !std::in_range<short>(header.version))
        return SetFailed();
    version = static_cast<short>(header.version);
    return 0;
}

void KIVMathStream::WriteLong(std::int32_t value, const char*) {
    Write(Tag::Long, value);
}

void KIVMathStream::WriteShort(short value, const char*) {
    Write(Tag::Short, value);
}

void KIVMathStream::WriteUChar(unsigned char value, const char*) {
    Write(Tag::UChar, value);
}

// Same size as a UChar but another tag, so reading one as the other fails; points and vectors
// differ likewise.
void KIVMathStream::WriteBoolean(unsigned char value, const char*) {
    Write(Tag::Boolean, value);
}

void KIVMathStream::WriteDouble(double value, const char*) {
    Write(Tag::Double, value);
}

void KIVMathStream::WriteDouble(const double* values, int count, const char*) {
    for (int i = 0; i < count; ++i) Write(Tag::Double, values[i]);
}

void KIVMathStream::WritePoint(const KIVMathPoint& value, const char*) {
    Write(Tag::Point, value);
}

void KIVMathStream::WriteVector(const KIVMathVector& value, const char*) {
    Write(Tag::Vector, value);
}

void KIVMathStream::WriteTransformation(const KIVMathTransformation& value, const char*) {
    Write(Tag::Transformation, value);
}

int KIVMathStream::ReadLong(std::int32_t& value, const char*) {
    return Read(Tag::Long, value);
}

int KIVMathStream::ReadShort(short& value, const char*) {
    return Read(Tag::Short, value);
}

int KIVMathStream::ReadUChar(unsigned char& value, const char*) {
    return Read(Tag::UChar, value);
}

int KIVMathStream::ReadBoolean(unsigned char& value, const char*) {
    return Read(Tag::Boolean, value);
}

int KIVMathStream::ReadDouble(double& value, const char*) {
    return Read(Tag::Double, value);
}

int KIVMathStream::ReadDouble(double* values, int count, const char*) {
    // Goes on after a failure, so that the remaining values are reset to 0 too.
    for (int i = 0; i < count; ++i) Read(Tag::Double, values[i]);
    return _failed;
}

int KIVMathStream::ReadPoint(KIVMathPoint& value, const char*) {
    return Read(Tag::Point, value);
}

int KIVMathStream::ReadVector(KIVMathVector& value, const char*) {
    return Read(Tag::Vector, value);
}

int KIVMathStream::ReadTransformation(KIVMathTransformation& value, const char*) {
    return Read(Tag::Transformation, value);
}
