// The progress window of the local store, as the program installs it: shown while an account is
// written and read, full at the end, hidden afterwards.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Client/windows/ProgressBarForm.h"
#include "Client/windows/QtViews.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "tests/clientqt/OneCampaignStore.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// What the progress window showed: whether it appeared, the highest bar value and its range.
class TProgressWatch final : public QObject {
public:
    TProgressWatch() {
        qApp->installEventFilter(this);
        auto* bar = Window() != nullptr ? Window()->findChild<QProgressBar*>() : nullptr;
        if (bar == nullptr)
            throw std::runtime_error("no progress window");
        connect(bar, &QProgressBar::valueChanged, this, [this, bar](int value) {
            highest = std::max(highest, value);
            maximum = bar->maximum();
        });
    }
    ~TProgressWatch() override { qApp->removeEventFilter(this); }
    QWidget* Window() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("ProgressBarForm"))
                return widget;
        return nullptr;
    }
    bool shown = false;
    int highest = -1, maximum = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ProgressBarForm"))
            shown = true;
        return false;
    }
};

// A data folder of its own for the time of a test.
struct TDataFolder {
    explicit TDataFolder(const std::string& name)
        : folder(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~TDataFolder() { fs::remove_all(folder); }
    std::string Path() const { return folder.string() + "/"; }
    fs::path folder;
};

TEST(StoreProgressQt, TheWindowShowsWhileAnAccountIsWrittenAndRead) {
    const TDataFolder folder("oxbrow_store_progress");
    const std::string data = folder.Path();
    const std::shared_ptr<void> installed = InstallQtStoreProgressWindow();
    std::vector<std::unique_ptr<TRespondent>> people;
    {
        auto store = OneCampaignStore(data, {"Ames", "Berg", "Cole"}, people);
        TProgressWatch watch;
        store->SaveToFiles("key", true);
        EXPECT_TRUE(watch.shown);
        // One survey of one campaign: 2 + 4 + 3 steps, all taken.
        EXPECT_EQ(watch.maximum, 9);
        EXPECT_EQ(watch.highest, 9);
        ASSERT_NE(watch.Window(), nullptr);
        EXPECT_FALSE(watch.Window()->isVisible());
    }
    CommitNewFiles(data);
    {
        TProgressWatch watch;
        auto loaded = TUserAccountBackup::CreateForLogin(data, 7, 7);
        bool resynchronise = false;
        loaded->LoadFromFiles("", resynchronise, "key");
        EXPECT_TRUE(watch.shown);
        // The account record, its respondent book and its statuses, and five steps a listed
        // survey (none here).
        EXPECT_EQ(watch.maximum, 3);
        EXPECT_EQ(watch.highest, 3);
        EXPECT_FALSE(watch.Window()->isVisible());
    }
}

// A store write runs no other handler of the program while it shows its progress: the closing save
// writes under the page server's lock, which a list's paint or a timer would take again.
TEST(StoreProgressQt, AWriteRunsNoOtherHandlerWhileItShowsItsProgress) {
    const TDataFolder folder("oxbrow_store_reentry");
    const std::string data = folder.Path();
    const std::shared_ptr<void> installed = InstallQtStoreProgressWindow();
    std::vector<std::unique_ptr<TRespondent>> people;
    auto store = OneCampaignStore(data, {"Ames", "Berg", "Cole"}, people);
    bool ranDuringTheWrite = false;
    QTimer::singleShot(0, [&ranDuringTheWrite] { ranDuringTheWrite = true; });
    TProgressWatch watch;
    store->SaveToFiles("key", true);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.highest, 9);
    EXPECT_FALSE(ranDuringTheWrite);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranDuringTheWrite);
}

// The closing save shows the progress window too: once the main window has closed, the program
// ends even if that window is still up.
TEST(StoreProgressQt, TheProgressWindowNeverKeepsTheProgramRunning) {
    auto view = CreateQtProgressView();
    view->ShowWindow();
    QMainWindow main;
    main.show();
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    // A program kept running ends here with 1 instead.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    view->HideWindow();
}

} // namespace
} // namespace oxbrow
