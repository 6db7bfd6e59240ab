// The test program of the Qt-using units (kept apart so that the main test program starts
// without Qt). Fonts, rich text, charts and dialogs need a QApplication; it runs on the
// offscreen platform.
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
