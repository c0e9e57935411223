#pragma once

// QTEST_MAIN for widget tests of the app: the app's names, QStandardPaths test mode
// (settings and vault stay away from the real user's) and the app's theme.
#include "ui/theme.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#define KELMORA_WIDGET_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));                                    \
        QCoreApplication::setApplicationName(QStringLiteral("kelmora"));                                     \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        Theme::apply(app);                                                                                   \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
