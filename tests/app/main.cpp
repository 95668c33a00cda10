// Test main for the application and its dialog: the windows's windows need a QApplication on this
// thread.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "WndImpl.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AfxInitPlatform();
    return RUN_ALL_TESTS();
}
