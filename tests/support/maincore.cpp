// Test main for tests without a display: a QCoreApplication.
#include "testmain.h"

int main(int argc, char** argv)
{
    return TestSupport::RunAllTests(argc, argv, false);
}
