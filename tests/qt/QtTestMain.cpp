// The test program of the Qt-using units (kept apart so that the main test program starts
// without Qt). Fonts and rich text need a QGuiApplication; it runs on the offscreen platform.
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
