#include "app/qt/application.h"

#include <gtest/gtest.h>

// The tests run in the program's own application object, as its windows do.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
