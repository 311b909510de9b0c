// Shared start of the test mains: process set-up, then every test.
#pragma once

namespace TestSupport {

// Sets UTF-8 text, Asia/Shanghai time and a private app-data folder, creates the
// application (a QApplication when gui), sets LC_NUMERIC to "C" and runs every test.
int RunAllTests(int argc, char** argv, bool gui);

} // namespace TestSupport
