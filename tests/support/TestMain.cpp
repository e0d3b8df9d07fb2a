#include "KIVZMDOutput.h"

#include <gmock/gmock.h>

#include <cstdlib>

// Traces are silenced unless KIV_TEST_TRACES is set.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (!std::getenv("KIV_TEST_TRACES")) KIVZMDOutput::SetDestination(nullptr);
    return RUN_ALL_TESTS();
}
