// The main of a test program whose tests need a QApplication on the main thread (windows),
// numbers in the "C" form, and the platform's one-time set-up.
#pragma once

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "Translation.h"
#include "WndImpl.h"

inline int RunQtTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AfxInitPlatform();
    AfxInstallTranslators(); // the Japanese texts, answering while the language is Japanese
    return RUN_ALL_TESTS();
}
