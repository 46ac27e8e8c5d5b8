// The main of every core test: an isolated process (see TestSupport::isolate) on a QCoreApplication.
#include "TestSupport.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    const auto home = TestSupport::isolate();
    if (!home)
        return 3;
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
