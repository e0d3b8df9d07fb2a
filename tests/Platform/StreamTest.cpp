#include "KIVMathStream.h"

#include <gtest/gtest.h>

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
    stream.WriteDouble(0.1);
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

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
    EXPECT_EQ(stream.ReadDouble(real), 1);
    stream.Rewind();
    EXPECT_EQ(stream.ReadDouble(real), 0);
}

} // namespace
