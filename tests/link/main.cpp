#include <QCoreApplication>

#include <gtest/gtest.h>

// The link needs an event loop for the connect wait and the connection's reports.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
