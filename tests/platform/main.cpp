// Test main for the platform layer: the windows need a QApplication on this thread.
#include <QApplication>
#include <gtest/gtest.h>

#include "TestResources.h"
#include "Translation.h"
#include "WndImpl.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AfxInitPlatform();
    AfxInstallTranslators();
    RegisterTestResources();
    return RUN_ALL_TESTS();
}
