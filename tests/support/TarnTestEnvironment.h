// GoogleTest fixtures that give every test its own system root and HOME (see TarnTestRoot).
//   class MyTest : public TarnTestEnvironment {};            root and HOME only
//   class MyServiceTest : public TarnServiceTestEnvironment {};  plus the default application properties
#pragma once

#include <gtest/gtest.h>

#include "TarnTestRoot.h"

class TarnTestEnvironment : public ::testing::Test, protected TarnTestRoot {};

// For tests that build the service object: without EnableConsoleDebugOutput "1" it would send standard output
// and standard error, and with them GoogleTest's report, to /dev/null.
class TarnServiceTestEnvironment : public TarnTestEnvironment {
protected:
    TarnServiceTestEnvironment() { writeDefaultApplicationProperties(); }
};
