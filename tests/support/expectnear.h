// Component-wise closeness of engine vectors, each axis reported on its own.
#pragma once

#include <gtest/gtest.h>

#include "ekvec.h"

namespace TestSupport {

inline void ExpectNear(const EKC::EKVec3d& actual, const EKC::EKVec3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace TestSupport
