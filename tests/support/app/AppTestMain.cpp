// The main of every model, view and end-to-end test: an isolated process (see TestSupport::isolate) on a
// QApplication, on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "TestSupport.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    const auto home = TestSupport::isolate();
    if (!home)
        return 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
