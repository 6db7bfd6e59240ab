// How the client's windows look under a real display.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/support/FakeConnectionOperations.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// A question asked while the connection window (which stays on top) runs its action belongs to
// that window and stays on top as well, so that it is never hidden behind it.
TEST(ConnectionWindowLook, ItsRetryQuestionComesInFront) {
    auto messages = CreateQtMessageBoxPort();
    IMessageBoxPort* previous = SetMessageBoxPort(messages.get());
    auto view = CreateQtConnectionView();
    TConnectionForm form(*view);
    test::TFakeOperations operations;
    form.SetManager(&operations, false);
    bool asked = false;
    QWidget* connectionWindow = nullptr;
    QWidget* question = nullptr;
    bool questionOnTop = false;
    operations.body = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("ConnectionForm") && widget->isVisible())
                connectionWindow = widget;
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget != connectionWindow && qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    question = widget;
                    questionOnTop = widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                                    widget->windowHandle() != nullptr && connectionWindow != nullptr &&
                                    widget->windowHandle()->transientParent() == connectionWindow->windowHandle();
                    static_cast<QDialog*>(widget)->reject();
                    return;
                }
        });
        timer->start();
        asked = TConnectionForm::AskRetryConnection("The server did not answer.");
    };
    form.ProbeServer();
    SetMessageBoxPort(previous);
    ASSERT_NE(connectionWindow, nullptr);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(questionOnTop);
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace oxbrow
