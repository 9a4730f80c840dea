#include <QCoreApplication>

#include <gtest/gtest.h>

// The links and exchanges run over Qt objects (the connect wait, a connection's reports
// of a closed peer), so a suite of them runs under one application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
