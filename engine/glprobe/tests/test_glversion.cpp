// The OpenGL version and renderer as the probe reports them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "eksupportglinfo.h"

namespace {

// Sets or clears DISPLAY for one scope.
class ScopedDisplay
{
public:
    // With keep true the variable stays as it was found, whether set or not.
    explicit ScopedDisplay(bool keep)
    {
        const char* old = std::getenv("DISPLAY");
        m_bHad = old != nullptr;
        // Copied because the pointer from getenv may stop being valid once the environment
        // changes.
        if (m_bHad)
            m_strOld = old;
        if (!keep)
            unsetenv("DISPLAY");
    }
    ~ScopedDisplay()
    {
        // If it was unset before, there is nothing to undo, as the constructor sets no value.
        if (m_bHad)
            setenv("DISPLAY", m_strOld.c_str(), 1);
    }

private:
    bool m_bHad = false;
    std::string m_strOld;
};

TEST(GlProbe, ReportsVersionAndRendererWithAndWithoutDisplay)
{
    for (bool keepDisplay : {true, false}) {
        SCOPED_TRACE(keepDisplay ? "with DISPLAY" : "without DISPLAY");
        ScopedDisplay display(keepDisplay);
        // The non-empty start values would fail the checks below if the call returned true without
        // writing its outputs.
        EKC::EKString version = "stale", card = "stale";
        ASSERT_TRUE(EKC::EKSupportGLInfo::GetGLVersion(version, card));
        ASSERT_FALSE(version.IsEmpty());
        EXPECT_TRUE(std::isdigit((unsigned char)version.Cstr()[0])) << version.Cstr();
        EXPECT_EQ(std::string(version.Cstr()).find(' '), std::string::npos) << version.Cstr();
        // Mesa's software renderer is expected, so a machine rendering on a GPU fails here.
        EXPECT_NE(std::string(card.Cstr()).find("llvmpipe"), std::string::npos) << card.Cstr();
    }
}

} // namespace
