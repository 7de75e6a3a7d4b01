#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry.h"
#include "recording_host.h"

namespace {

TEST(ModuleEntry, ReportsSuccessForEveryReasonAndCallsNothing)
{
    recording::Reset();
    int moduleHandle = 0;
    // Detach, attach, thread attach, thread detach, and one no loader sends.
    for (unsigned long reason : {0ul, 1ul, 2ul, 3ul, 99ul})
        EXPECT_EQ(DllMain(&moduleHandle, reason, nullptr), 1) << reason;
    EXPECT_EQ(recording::Calls(), std::vector<std::string>{});
}

} // namespace
