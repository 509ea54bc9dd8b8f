#include <QGuiApplication>

#include <gtest/gtest.h>

// The desktop launcher needs a running GUI application, as in the program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
