// The test program of the client's Qt windows, run under a virtual display (xvfb-run). The web
// engine of the login dialog runs without its sandbox and without the GPU there.
#include <QApplication>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Commun/ResourceTexts.h"

// Freeing a web page that has loaded content trips the sanitizer's new/delete type check inside
// the web engine's own library; everything else stays checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char** argv) {
    // The interface language of the windows, as a user's stored choice makes it at start ("fr").
    if (const char* language = std::getenv("OXBROW_INTERFACE_LANGUAGE");
        language != nullptr && language[0] != '\0')
        if (!oxbrow::SelectInterfaceLanguage(language))
            return 2;
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    // The web views draw in software, and no OpenGL context is made at all: the web engine's
    // shared context would load the display's software GL driver through GLX, whose start-up
    // keeps an allocation it never frees and which is unloaded before the leak check runs, so the
    // report could not even name the library it came from.
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
