// Test main for widget and GL tests: a QApplication.
#include "testmain.h"

int main(int argc, char** argv)
{
    return TestSupport::RunAllTests(argc, argv, true);
}
