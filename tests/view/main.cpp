// Test main for the result view: its windows and pictures need a QApplication.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "Translation.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AfxInstallTranslators();
    return RUN_ALL_TESTS();
}
