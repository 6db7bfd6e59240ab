// The program block of the updater: one small window that swaps the client's downloaded files
// into place at its first activation and, on OK, starts the client again when asked.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>

#include "Commun/GlobalConst.h"
#include "updater/PosixPorts.h"
#include "updater/UpdaterLog.h"
#include "updater/WKivoLU.h"

namespace oxbrow {

namespace {

// Waits without freezing the window.
class TQtWaitClock : public TSystemClock {
public:
    void Sleep(int milliseconds) override {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

class TZorvLUDialog final : public QDialog, public IUpdaterView {
public:
    TZorvLUDialog() {

        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        LbInfo = new QLabel(this);
        LbInfo->setWordWrap(true);
        LbInfo->setMinimumWidth(320);
        LbInfo->setAlignment(Qt::AlignCenter);
        BtnOK = new QPushButton(QStringLiteral("OK"), this);
        BtnOK->setDefault(true);
        BtnOK->setEnabled(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(LbInfo);
        layout->addWidget(BtnOK, 0, Qt::AlignHCenter);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        connect(BtnOK, &QPushButton::clicked, this, [this] {
            Form->BtnOKClick();
            accept();
        });
    }

    void Attach(TZorvLUForm& form) {
        Form = &form;
        setWindowTitle(QString::fromStdU16String(form.Texts().Caption));
    }

    void SetInfo(const std::u16string& text) override { LbInfo->setText(QString::fromStdU16String(text)); }
    void EnableOK() override {
        BtnOK->setEnabled(true);
        BtnOK->setFocus();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (Started)
            return;
        Started = true;
        QTimer::singleShot(0, this, [this] {
            Busy = true;
            Form->FormActivate();
            Busy = false;
        });
    }
    // The window stays until the work is over.
    void closeEvent(QCloseEvent* event) override {
        if (Busy)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
    void reject() override {
        if (!Busy)
            QDialog::reject();
    }

private:
    TZorvLUForm* Form = nullptr;
    QLabel* LbInfo = nullptr;
    QPushButton* BtnOK = nullptr;
    bool Started = false;
    bool Busy = false;
};

} // namespace

} // namespace oxbrow

namespace {

// Until the window system answers, the toolkit's messages are held: when it fails, the user gets
// one line (and the log the same) instead of the toolkit's own account, and the program ends.
oxbrow::TUpdaterLog* startLog = nullptr;
std::vector<std::pair<QtMsgType, std::string>> heldMessages;
QtMessageHandler toolkitHandler = nullptr;

void ReportNoWindow(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    if (startLog != nullptr)
        startLog->Log(line);
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages.emplace_back(type, message.toStdString());
        return;
    }
    std::string reason = message.toStdString();
    reason = reason.substr(0, reason.find('\n'));
    ReportNoWindow("zorvlu: cannot open the update window (" + reason + "); nothing was updated");
    std::_Exit(2);
}

constexpr const char* UsageText =
    "Usage: zorvlu <instance name> <program> <program download> <library> <library download> <0|1>\n"
    "       zorvlu --help | --version\n"
    "Puts the downloaded files in place of the client's program and language library (\"rien rien\" for\n"
    "a pair that is absent); with 0, waits for the client to end and offers to start it again.";

} // namespace

int main(int argc, char** argv) {
    using namespace oxbrow;
    // The client that starts the updater keeps its own files private (umask 077); the program
    // files put in place here are for every user of the program folder.
    ::umask(022);
    // Taken before the toolkit removes the options it knows.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::printf("%s\n", UsageText);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("ZorvLU %s\n", BuildVersion);
        return 0;
    }
    std::string dataFolder = ZorvexDataFolder();
    TSystemClock startClock;
    TUpdaterLog log(dataFolder, startClock);
    if (const std::string problem = NoDisplayMessage(); !problem.empty()) {
        startLog = &log;
        ReportNoWindow(problem);
        return 2;
    }
    startLog = &log;
    toolkitHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const auto& [type, text] : heldMessages)
        qt_message_output(type, QMessageLogContext(), QString::fromStdString(text));
    heldMessages.clear();
    startLog = nullptr;

    std::error_code error;
    std::string currentFolder = std::filesystem::current_path(error).string();
    TPosixUpdateFiles files;
    TFlockInstanceProbe instance(dataFolder);
    TPosixProcessStarter processes;
    TQtWaitClock clock;
    TZorvLUDialog dialog;
    TZorvLUForm form(std::move(arguments), UpdaterProgramFolder(), currentFolder,
                     {files, instance, processes, clock, dialog, log});
    form.ChooseLanguage(dataFolder);
    dialog.Attach(form);
    form.FormCreate();
    QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
    dialog.show();
    const int status = application.exec();
    return status != 0 ? status : form.ExitCode();
}
