/*
 * Exercises error objects, trace output, worker threads, progress contexts, debug switches and
 * version levels, each test on its own. The trace tests install a TraceCapture first and then
 * compare its text, so the capture has to exist before anything is written. Two tests compute an
 * expected source position from __LINE__, which ties them to the layout of their own statements.
 */
#include "KIVError.h"
#include "KIVMathDebug.h"
#include "KIVMathProgressContext.h"
#include "KIVMathReport.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVWorkers.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <atomic>

using namespace support;

namespace {

TEST(Errors, KeepTheirTypeAndPlace) {
    try {
        KIV_THROW(KIVMathInputError(KIVMathInputError::kOutOfRange));
    } catch (const KIVMathInputError& error) {
        EXPECT_EQ(error.GetId(), 0x20007);
        EXPECT_STREQ(error.GetFile(), "tests/Platform/BaseTest.cpp");
        // The offset leads back to the KIV_THROW statement, so adding or removing a line between
        // the two needs a new offset.
        EXPECT_EQ(error.GetLine(), __LINE__ - 4);
    }
    const int* iFunc = nullptr;
    // The message must repeat the condition as it was spelled, with NULL left unexpanded.
    EXPECT_THAT([&] { KIV_ASSERT(NULL != iFunc); },
                testing::ThrowsMessage<KIVError>(testing::StrEq("AssertionFailed:NULL != iFunc")));
}

TEST(Traces, ReportsReturnTheirCodeAndNameTheirPlace) {
    TraceCapture trace;
    EXPECT_EQ(KIV_REPORT("no luck", 33), 33);
    EXPECT_EQ(trace.Text(), "tests/Platform/BaseTest.cpp:" + std::to_string(__LINE__ - 1) + ": error 33: no luck\n");
}

TEST(Traces, LinesOfDifferentThreadsDoNotMix) {
    TraceCapture trace;
    kiv::RunOnWorkers(4, [](int worker) {
        // Worker numbers have one digit, so worker 2 writes "2 of 0.25 2" and a whole line ends
        // with its own first character. Text from another thread inside it would break that match.
        for (int i = 0; i < 500; ++i) KIVZMDOutput::GetOut() << worker << " of " << 0.25 << ' ' << worker << '\n';
    });
    std::istringstream text(trace.Text());
    int count = 0;
    for (std::string line; std::getline(text, line); ++count)
        ASSERT_EQ(line.substr(1), " of 0.25 " + line.substr(0, 1));
    // 4 workers times 500 lines; a lost or split line changes the count.
    EXPECT_EQ(count, 2000);
}

TEST(Workers, AllEndBeforeAnErrorIsRethrown) {
    std::atomic<int> ended = 0;
    const auto work = [&](int worker) {
        // Worker 0 leaves before the increment, so only the other three can count themselves.
        if (worker == 0) KIVStandard_Error::Raise();
        ++ended;
    };
    EXPECT_THROW(kiv::RunOnWorkers(4, work), KIVStandard_Error);
    // Reaches 3 only if the error waited for the remaining workers; an early rethrow could be seen
    // here as a smaller number.
    EXPECT_EQ(ended, 3);
}

TEST(Progress, MapsNestedRangesAndRemembersAStop) {
    std::vector<double> seen;
    const auto callback = [&](double value) {
        seen.push_back(value);
        return seen.size() == 3;
    };
    const KIVRef root = new KIVMathProgressContext(callback, 100, 200);
    // Covers the part from 0.5 to 0.75 of the root, which is 150 to 175 on the callback's scale.
    // Its own 0.5 is therefore 0.625 of the root, or 162.5.
    const KIVRef step = new KIVMathProgressContext(root.Get(), 0.5, 0.75);

    EXPECT_FALSE(step->SetProgressValue(0.5));
    // Would map to 100, but progress never runs backwards, so the callback receives 162.5 again.
    EXPECT_FALSE(root->SetProgressValue(0));
    EXPECT_TRUE(step->SetProgressValue(1));
    // The third callback asked for a stop. From then on the answer is true without another call,
    // which is why seen holds three values and no 200.
    EXPECT_TRUE(root->SetProgressValue(1));
    EXPECT_TRUE(step->IsInterrupted());
    EXPECT_THAT(seen, testing::ElementsAre(162.5, 162.5, 175));
}

TEST(Debug, TheHostCanTurnTheSwitchesOff) {
    const ScopedEnvironment variable("KIV_TEST_SWITCH", "3");
    KIVZMDSetDebugAvailable(false);
    EXPECT_EQ(KIVMathDebug::GetSwitch("KIV_TEST_SWITCH"), 0);
    // Also leaves the switches available for whatever runs later in the same process.
    KIVZMDSetDebugAvailable(true);
    EXPECT_EQ(KIVMathDebug::GetSwitch("KIV_TEST_SWITCH"), 3);
}

TEST(Versions, LevelsRiseInTheOrderOfTheReleases) {
    const int levels[] = {KIVZMDVersionLevel_ZMDL18SP4HF1,
                          KIVZMDVersionLevel_PowerDef_ApplyOnTabulatedCylinder,
                          KIVZMDVersionLevel_ApproxNetwork_Level2,
                          KIVZMDVersionLevel_MarshMallow_Level10,
                          KIVZMDVersionLevel_ApproxNetwork_Level4,
                          KIVZMDVersionLevel_Apply_ImproveCutSens,
                          KIVZMDVersionLevel_PowerDef_ApproxLevel6,
                          KIVZMDVersionLevel_PowerDef_CanonicalV2,
                          KIVZMDVersionLevel_ParameterizeOperatorLevel1,
                          KIVZMDVersionLevel_KIVParamImplementation_NewtonMethod_nbIter,
                          KIVZMDVersionLevel_ParamOpDontSolveWithRatio,
                          KIVZMDVersionLevel_ParamOpAngleCstsImprovedMngmt,
                          KIVZMDVersionLevel_ParamOpStabilitySolve4NoIntVtx,
                          KIVZMDVersionLevel_ZMDL31GAHF1,
                          KIVZMDVersionLevel_ZMDL31GAHF10,
                          KIVZMDVersionLevel_ParamOpWeakConvergence};
    // The sixteen levels run from 10 to 160 in steps of 10, so a new level belongs at the end of
    // the list; one put in between would shift all that follow.
    for (std::size_t k = 0; k < std::size(levels); ++k) EXPECT_EQ(levels[k], 10 * int(k + 1)) << k;

    EXPECT_EQ(GetZMDLevel(nullptr, "Bid"), 0);
    // Asking for level 0 yields the newest configuration, whereas a null configuration above
    // yields level 0.
    const auto newest = KIVRef<KIVSoftwareConfiguration>::Adopt(GetZMDSoftwareConfiguration(0));
    EXPECT_EQ(GetZMDLevel(newest.Get(), "Bid"), KIVZMDVersionLevel_ParamOpWeakConvergence);
    const auto older =
        KIVRef<KIVSoftwareConfiguration>::Adopt(new KIVSoftwareConfiguration(KIVZMDVersionLevel_ZMDL31GAHF1));
    EXPECT_EQ(GetZMDLevel(older.Get(), "bid"), KIVZMDVersionLevel_ZMDL31GAHF1);
    EXPECT_FALSE(older->IsOpenConfig());
}

} // namespace
