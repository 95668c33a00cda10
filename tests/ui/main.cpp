// Test main for the dialog toolkit: its windows need a QApplication on this thread.
#include <QApplication>
#include <gtest/gtest.h>

#include "QuavioResources.h"
#include "Translation.h"
#include "WndImpl.h"

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AfxInitPlatform();
    AfxInstallTranslators();
    QuavioRegisterResources(); // the about dialog and the program icon
    return RUN_ALL_TESTS();
}
