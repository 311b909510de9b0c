// The default sampling step of a profile for the line's length.
#include "tool/kvrtreewidgettool.h"

#include <gtest/gtest.h>

TEST(ProfileStep, EveryBoundIsInclusive)
{
    const std::pair<double, int> cases[] = {
        {-1, -1},    {0, -1},      {100, 10},     {100.5, 20},    {1000, 20},     {1000.1, 50},
        {5000, 50},  {10000, 100}, {10001, 500},  {100000, 500},  {250000, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVR::KVRTreeWidgetTool::StepByLength(c.first), c.second) << c.first;
}
