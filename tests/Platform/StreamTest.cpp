/*
 * Checks the byte stream by writing records, damaging or misreading them, and looking at both the
 * return codes and the failed state. Record writes a versioned section followed by a loose number,
 * and ReadsBack reads the same items in the same order. Calls return 0 on success and 1 on
 * failure.
 */
#include "KIVMathStream.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const KIVMathTransformation kTransformation({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0.1, 0.2, 0.3});

std::vector<std::byte> Record() {
    KIVMathStream stream;
    std::size_t position = 0;
    short depth = 0;
    stream.OpenWriteStreamHeader(position, depth, 2);
    stream.WriteLong(-7);
    stream.WriteTransformation(kTransformation);
    stream.CloseWriteStreamHeader(position, 2);
    // Lies behind the closed section, so cutting the last byte damages only this number.
    stream.WriteDouble(0.1);
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

// Takes the stream by value, so reading moves only the copy. It also demands that the failed state
// agrees with the outcome: a wrong value without a reported failure fails the test.
bool ReadsBack(KIVMathStream stream) {
    short version = 0;
    int integer = 0;
    KIVMathTransformation transformation;
    double real = 0;
    stream.OpenReadStreamHeader(version);
    stream.ReadLong(integer);
    stream.ReadTransformation(transformation);
    stream.ReadDouble(real);
    const bool same = version == 2 && integer == -7 && transformation == kTransformation && real == 0.1;
    EXPECT_EQ(stream.IsFailed(), !same);
    return same;
}

TEST(RecordStream, ReadsBackWholeRecordsOnly) {
    std::vector<std::byte> bytes = Record();
    EXPECT_TRUE(ReadsBack(KIVMathStream(bytes)));
    // Tries every shorter prefix, down to no bytes at all.
    while (!bytes.empty()) {
        bytes.pop_back();
        EXPECT_FALSE(ReadsBack(KIVMathStream(bytes)));
    }
}

TEST(RecordStream, AMistypedReadFailsAllLaterOnes) {
    KIVMathStream stream;
    stream.WriteDouble(1);
    int integer = 5;
    double real = 5;
    EXPECT_EQ(stream.ReadLong(integer), 1);
    // The number itself is intact; the read fails because the failed state sticks until Rewind
    // clears it.
    EXPECT_EQ(stream.ReadDouble(real), 1);
    stream.Rewind();
    EXPECT_EQ(stream.ReadDouble(real), 0);
}

TEST(RecordStream, ClosesOnlyASectionThatIsOpen) {
    KIVMathStream stream;
    // These put ordinary values ahead of the section, so that position 0 is a real record but not
    // an open header.
    for (const int value : {11, 22, 33, 44}) stream.WriteLong(value);
    std::size_t position = 0;
    short depth = 0;
    stream.OpenWriteStreamHeader(position, depth, 1);
    stream.WriteLong(55);
    const std::vector<std::byte> before(stream.GetBytes().begin(), stream.GetBytes().end());
    // In turn: another record, the inside of the header, the end of the bytes and a place beyond
    // them.
    for (const std::size_t wrong : {std::size_t{0}, position + 1, before.size(), before.size() + 20}) {
        KIVMathStream copy(before);
        EXPECT_EQ(copy.CloseWriteStreamHeader(wrong, 1), 1) << wrong;
        EXPECT_TRUE(copy.IsFailed());
        // A refused close must not have patched any byte.
        EXPECT_TRUE(std::ranges::equal(copy.GetBytes(), before));
    }
    EXPECT_EQ(stream.CloseWriteStreamHeader(position, 1), 0);
    const std::vector<std::byte> closed(stream.GetBytes().begin(), stream.GetBytes().end());
    // The section is closed by now, so the same position is no longer valid.
    EXPECT_EQ(stream.CloseWriteStreamHeader(position, 1), 1);
    EXPECT_TRUE(std::ranges::equal(stream.GetBytes(), closed));
}

TEST(RecordStream, RefusesAVersionThatNoShortHolds) {
    std::vector<std::byte> bytes = Record();
    // The header's tag, then its version in 64 little-endian bits: 2 becomes 2 + 65536.
    bytes[1 + 2] = std::byte{1};
    KIVMathStream stream(bytes);
    // Cut down to 16 bits, 65538 would pass for version 2. The starting value 5 shows that a
    // refusal sets the output to 0.
    short version = 5;
    EXPECT_EQ(stream.OpenReadStreamHeader(version), 1);
    EXPECT_TRUE(stream.IsFailed());
    EXPECT_EQ(version, 0);
}

} // namespace
