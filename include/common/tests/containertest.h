// Shared fixture of the container tests: records the checks the containers report.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ekassert.h"

// The same sources build a checked and an unchecked binary; ctest needs distinct case names.
#if defined(EK_CONTAINER_CHECKS) && EK_CONTAINER_CHECKS
#define EK_SUITE(name) name##Checks
constexpr bool kChecksOn = true;
#else
#define EK_SUITE(name) name##NoChecks
constexpr bool kChecksOn = false;
#endif

struct CheckReport
{
    std::string expr;
    std::string file;
};

// Routes ekassert to a list for one test; every report must be claimed with ExpectReports.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reports().clear();
        m_previous = EKC::SetAssertHandler(&ContainerTest::Record);
    }

    void TearDown() override
    {
        EKC::SetAssertHandler(m_previous);
        EXPECT_TRUE(Reports().empty()) << "unexpected report: " << Reports().front().expr;
    }

    // Claims the reports made since the last call: exactly `count` of (expr, file) when checks
    // are built in, none otherwise.
    void ExpectReports(const char* expr, const char* file, size_t count = 1)
    {
        const size_t expected = kChecksOn ? count : 0;
        EXPECT_EQ(Reports().size(), expected) << expr;
        for (const CheckReport& report : Reports())
        {
            EXPECT_EQ(report.expr, expr);
            EXPECT_EQ(report.file, file);
        }
        Reports().clear();
    }

    void ExpectNoReports()
    {
        EXPECT_TRUE(Reports().empty()) << "unexpected report: " << Reports().front().expr;
        Reports().clear();
    }

private:
    static std::vector<CheckReport>& Reports()
    {
        static std::vector<CheckReport> s_reports;
        return s_reports;
    }

    static void Record(const char* expr, const char* file, int line)
    {
        EXPECT_GT(line, 0);
        Reports().push_back({expr, file});
    }

    EKC::EKAssertHandler m_previous = nullptr;
};
