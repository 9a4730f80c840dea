#include <QCoreApplication>

#include <gtest/gtest.h>

// The exchanges run over Qt objects, so the suite runs under one application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
