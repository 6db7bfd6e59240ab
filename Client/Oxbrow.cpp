// The program block of the field client: one instance per program folder, logging, the windows
// in their order, the deferred start-up step 100 ms after the main window shows, the timers of
// the connection probe and the auto-save, and the message loop.
#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Client/UiScript.h"
#include "Client/windows/AccountCommands.h"
#include "Client/windows/ComManagerConnection.h"
#include "Client/windows/ConnectionForm.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/ClientStartup.h"
#include "Client/windows/ConfigFile.h"
#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/EventGuard.h"
#include "Client/windows/InterfaceLanguage.h"
#include "Client/windows/KeyboardSelect.h"
#include "Client/windows/LiveUpdate.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PromptServerURL.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/ServerAddressProbe.h"
#include "Client/windows/SelectRespondent.h"
#include "Client/windows/SurveyWindow.h"
#include "Client/windows/WebResourceSync.h"
#include "Commun/GlobalConst.h"
#include "Commun/LogUtil.h"
#include "Commun/Multilangues.h"
#include "Commun/Random.h"
#include "Commun/ResourceTexts.h"
#include "session/ComManager.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/UserFailureText.h"
#include "session/SoapTransport.h"
#include "session/UserAccountBackup.h"
#include "session/Workstation.h"
#include "session/ZorvSynaUtil.h"
#include "updater/InstanceLock.h"
#include "updater/LanguageChoice.h"
#include "updater/PosixPorts.h"

namespace oxbrow {

namespace {

constexpr const char* UsageLine = "Usage: oxbrow [--help] [--version]";

// The client application: an exception that a handler let through ends in the message box and the
// log, not in the end of the program (every handler also catches its own).
class TClientApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Every event passes here: no work is wrapped, only a failure is handled.
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            try {
                ReportEventError("Event", error);
            } catch (...) {
            }
        } catch (...) {
            // Thrown again inside the guard, which reports it as an unexpected error.
            GuardEvent("Event", [] { throw; });
        }
        return false;
    }
};

std::vector<std::pair<QtMsgType, std::string>> heldMessages;
QtMessageHandler toolkitHandler = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages.emplace_back(type, message.toStdString());
        return;
    }
    std::string reason = message.toStdString();
    reason = reason.substr(0, reason.find('\n'));
    std::fprintf(stderr, "oxbrow: cannot open the window (%s)\n", reason.c_str());
    std::_Exit(2);
}

std::string ProgramFile() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("./oxbrow") : self.string();
}

// Everything the run holds, created in the program's order and freed in the reverse one.
struct TClientRun {
    TClientFolders Folders;
    TStoreCheck Store;
    TClientConfiguration Configuration;
    std::unique_ptr<IMessageBoxPort> Messages;
    std::unique_ptr<TComManager> Manager;
    std::unique_ptr<TComManagerConnection> Operations;
    std::unique_ptr<IConnectionView> ConnectionView;
    std::unique_ptr<TConnectionForm> Connection;
    std::unique_ptr<IPasswordDlgView> LoginView;
    std::unique_ptr<IPasswordRecoveryView> RecoveryView;
    std::unique_ptr<TPasswordDlg> Login;
    std::unique_ptr<IEditPasswordView> EditPasswordView;
    std::unique_ptr<TLocalHTMLEngine> Engine;
    std::unique_ptr<ISelectRespondentView> SelectView; // the respondent chooser, for the whole run
    std::shared_ptr<void> StoreProgress;                // the progress window of the local store
    std::unique_ptr<TMainMobile> Main;
    QMainWindow* MainWindow = nullptr;
    std::unique_ptr<TSurveyWindow> SurveyWindow;
    std::unique_ptr<ISurveyWindowView> SurveyView;
    std::unique_ptr<IKeyboardSelectView> KeyboardView;
    std::unique_ptr<IPromptServerURLView> PromptView;
    std::unique_ptr<ILanguageSelectView> LanguageView;
    std::unique_ptr<IAccountCommandsHost> Host;
    std::unique_ptr<TAccountCommands> Commands;
    TLiveUpdateContext LiveUpdate;
    std::string ChosenLanguage; // the interface language in force in this run (three letters)
    TConnectionProbe Probe;
    QTimer ProbeTimer;
    QTimer AutoSaveTimer;
    std::unique_ptr<TRunningReceiveTimeout> ReceiveTimeout; // while the main window lives
};

// The main window as the account commands see it.
class TMainWindowHost final : public IAccountCommandsHost {
public:
    explicit TMainWindowHost(TClientRun& run) : run_(run) {}
    TOxbrowInfo& ClientInfo() override { return run_.Main->ClientInfo(); }
    TUAInfo* SelectedAccount() override { return run_.Main->SelectedAccount(); }
    void SelectedSurveyAndCampaign(int32_t& surveyID, int32_t& campaignID) override {
        run_.Main->SelectedSurveyAndCampaign(surveyID, campaignID);
    }
    void RefreshLists(TUAInfo* account, int32_t surveyID, int32_t campaignID) override {
        run_.Main->RefreshLists(account, surveyID, campaignID);
    }
    void FillAccountListAndSelect(TUAInfo* account) override {
        run_.Main->FillAccountList();
        run_.Main->SelectAccountEntry(account);
    }
    void DeselectAccount() override { run_.Main->SelectAccountEntry(nullptr); }
    void SetAutoSaveAllowed(bool allowed) override { run_.Main->SetAutoSaveAllowed(allowed); }
    void SetRebuildPages(bool rebuild) override { run_.Main->SetRebuildPages(rebuild); }
    void SetUseDataViews(bool use) override { run_.Main->SetUseDataViews(use); }
    void ForgetShownCampaign() override { run_.Main->ForgetShownCampaign(); }
    void ReleaseSurveys() override { run_.Main->ReleaseSurveys(); }
    void SetMigrationPending(bool pending) override { run_.Main->SetMigrationPending(pending); }
    void SetLiveUpdateRunning(bool running) override { run_.Main->SetLiveUpdateRunning(running); }
    void CloseMainWindow() override {
        QTimer::singleShot(0, run_.MainWindow, [this] { run_.MainWindow->close(); });
    }
    // Through the window's closing, so that the other accounts' answers are saved (or the user told
    // that they cannot be) rather than dropped with the process.
    void TerminateApplication() override { CloseMainWindow(); }

private:
    TClientRun& run_;
};

// Loads a known account's store when it is chosen and not loaded yet.
void LoadAccount(TClientRun& run, TUAInfo& account) {
    if (account.AccountBackup)
        return;
    try {
        auto backup = TUserAccountBackup::CreateForLogin(run.Folders.BackupFolder, account.I, account.IR);
        bool resynchronise = false;
        backup->LoadFromFiles("", resynchronise, run.Configuration.InstallationKey);
        account.AccountBackup = std::move(backup);
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, std::string("Loading the account failed: ") + e.what());
        ShowMessageDialog(UserFailureText(e), mtError, mbOKSet, true);
    }
}

TMainWindowCommands MainCommands(TClientRun& run) {
    TMainWindowCommands commands;
    commands.AccountChosen = [&run](TUAInfo& account) {
        if (run.Commands)
            run.Commands->AccountChosen(account);
        else
            LoadAccount(run, account);
    };
    commands.LoadNewAccount = [&run] {
        if (run.Commands)
            run.Commands->LoadNewAccountInfo();
    };
    commands.SynchronizeAccount = [&run] {
        if (run.Commands)
            run.Commands->SynchronizeAccount();
    };
    commands.PostAllLog = [&run] {
        if (run.Commands)
            run.Commands->PostAllLogs();
    };
    commands.ModifyOwnPassword = [&run] {
        if (run.Commands)
            run.Commands->ModifyOwnPassword();
    };
    WireRespondentChooser(commands, *run.SelectView);
    commands.OpenSurvey = [&run](int32_t accountID, TSurvey& survey, TCampaign& campaign, TRespondentStatus& status,
                                 TUAInfo& account, bool rebuild, int32_t upload) {
        try {
            run.SurveyWindow->OpenSurvey(accountID, survey, campaign, status, true, rebuild, true, &account, true,
                                         upload);
        } catch (const std::exception& e) {
            RootLog(TLogLevel::Error, std::string("Opening the survey failed: ") + e.what());
            ShowMessageDialog(UserFailureText(e), mtError, mbOKSet, true);
        }
    };
    commands.ChooseKeyboard = [&run](int32_t current) {
        TVirtKeybForm form(*run.KeyboardView);
        return form.Execute(current == -1 ? -1 : 0);
    };
    commands.ChooseLanguage = [&run] {
        return ChooseInterfaceLanguage(*run.LanguageView, run.Folders.DataFolder);
    };
    // A language other than the built-in one: its library is asked of the server (the client
    // keeps running).
    commands.LanguageUpdate = [&run] {
        if (run.Commands && ReadLanguageChoice(run.Folders.DataFolder) != BuiltInLanguageChoice)
            run.Commands->CheckLiveUpdate(1);
    };
    commands.ShowAbout = [] { ShowQtAboutBox(); };
    commands.OpenHelp = [&run] {
        // A newer guide is only asked for once the connection window has its server.
        OpenHelp(UserGuidePrefix, LiveUpdateUserGuideKind,
                 run.Operations != nullptr ? ConnectionDownload(*run.Connection) : TLiveUpdateDownload(),
                 run.LiveUpdate);
    };
    return commands;
}

// What the live update works with: the updater is the one installed beside the program, and the
// system's TLS libraries are used (the program carries no copies of its own).
TLiveUpdateContext LiveUpdateContext(TClientRun& run, const std::string& userData) {
    TLiveUpdateContext context;
    context.ProgramFile = run.Folders.ProgramFile;
    context.ProgramFolder = run.Folders.ProgramFolder;
    context.DownloadFolder = (userData.empty() ? run.Folders.DataFolder : userData) + "/";
    context.ProgramFilesFolder = "/usr/";
    context.StartProcess = [](const std::string& program, const std::vector<std::string>& arguments,
                              std::string& error) {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        QProcess process;
        process.setProgram(QString::fromStdString(program));
        process.setArguments(list);
        if (process.startDetached())
            return true;
        error = process.errorString().toStdString();
        return false;
    };
    context.StoredLanguage = [&run] { return ReadLanguageChoice(run.Folders.DataFolder); };
    context.StoreLanguage = [&run](const std::string& language) {
        WriteLanguageChoice(run.Folders.DataFolder, language);
    };
    context.CurrentLanguage = [&run] { return run.ChosenLanguage; };
    context.CloseMainWindow = [&run] {
        QTimer::singleShot(0, run.MainWindow, [&run] { run.MainWindow->close(); });
    };
    return context;
}

// The deferred start-up step; false when the program is to end.
bool DeferredStart(TClientRun& run) {
    // The installation's configuration beside the program is only read; what the client writes
    // (the first start's answers included) goes to the user's own file.
    const auto configured = [&run] {
        return std::filesystem::exists(run.Folders.ConfigFile) || std::filesystem::exists(run.Folders.UserConfigFile);
    };
    if (!configured()) {
        TServerAddressProbe probe([] { std::exit(1); }, run.Connection.get());
        TPromptServerURL prompt(probe, *run.PromptView);
        if (!prompt.Execute(run.Folders.UserConfigFile, ConfigSectionNumBackUp, ClientTemplateMode, false))
            return false;
    }
    if (configured()) {
        try {
            run.Configuration = ReadConfiguration(run.Folders.ConfigFile, run.Folders.UserConfigFile);
            TakeOverTransNums(run.Folders.ConfigFile, run.Folders.UserConfigFile);
            run.Main->SetInstallationKey(run.Configuration.InstallationKey);
            SetTouchKeyboardCommand(run.Configuration.TouchKeyboard);
            if (run.Configuration.AutoSaveEnabled) {
                run.AutoSaveTimer.setInterval(static_cast<int>(run.Configuration.AutoSaveIntervalMs));
                run.AutoSaveTimer.start();
            }
            run.Engine->StartServer(run.Folders.TempFolder, run.Configuration.LocalURL,
                                    LocalServerFirstPort(run.Configuration.LocalHttpPort));
            run.Manager = std::make_unique<TComManager>(run.Configuration.ServerURL, TConnectionForm::AskRetryConnection,
                                                        run.Configuration.ProxyHttp11, ConfigSectionNumBackUp,
                                                        run.Folders.UserConfigFile);
            TConnectionForm& connection = *run.Connection;
            run.Manager->SetProgressCallbacks(
                [&connection](int maximum, const std::string& message) {
                    connection.ConnectionResetProgress(maximum, message);
                },
                [&connection](int steps, const std::string& size) { connection.ConnectionStepProgress(steps, size); });
            run.Operations = std::make_unique<TComManagerConnection>(*run.Manager);
            connection.SetManager(run.Operations.get(), false);

            TAccountCommandsSetup setup;
            setup.DataFolder = run.Folders.BackupFolder;
            setup.TempFolder = run.Folders.TempFolder;
            setup.ServerURL = run.Configuration.ServerURL;
            setup.InstallationKey = run.Configuration.InstallationKey;
            setup.Probe = [&run](std::string& error) { return run.Probe.ProbeServer(error); };
            setup.SetProbeAllowed = [](bool allowed) { SetProbeAllowed(allowed); };
            setup.Commit = [&run] { CommitNewFiles(run.Folders.BackupFolder); };
            setup.DisableLiveUpdate = run.Configuration.LiveUpdateDisabled;
            run.LiveUpdate.ServerURL = run.Configuration.ServerURL;
            run.LiveUpdate.BlockSize = run.Configuration.LiveUpdateBlockSize;
            run.LiveUpdate.NoAdminRights = NoAdminRights();
            setup.RefreshSSLLibraries = [&run](int) {
                return RefreshSSLLibraries(run.Folders.InstanceName, run.LiveUpdate);
            };
            setup.CheckUserGuide = [&run] {
                std::string fingerprint, path;
                try {
                    DownloadHelpFile(fingerprint, path, UserGuidePrefix, ConnectionDownload(*run.Connection),
                                     LiveUpdateUserGuideKind, run.LiveUpdate);
                } catch (const TCFDisconnected&) {
                    throw;
                } catch (const std::exception& e) {
                    // An installed program folder is not writable: the guide is fetched when opened.
                    RootLog(TLogLevel::Warn, std::string("The user guide was not stored: ") + e.what());
                }
            };
            setup.CheckProgram = [&run](int mode) {
                return CheckAndLaunchLiveUpdate(mode, LiveUpdateProgramKind, run.Folders.InstanceName,
                                                ConnectionDownload(*run.Connection), run.LiveUpdate);
            };
            setup.SyncWebResources = [&run] { SyncClientWebResources(*run.Connection, run.Folders.TempFolder); };
            run.Host = std::make_unique<TMainWindowHost>(run);
            run.Commands = std::make_unique<TAccountCommands>(*run.Host, connection, *run.Login,
                                                              *run.EditPasswordView, std::move(setup));
        } catch (const std::exception& e) {
            RootLog(TLogLevel::Error, std::string("Start-up: ") + e.what());
            ShowMessageDialog(UserFailureText(e), mtError, mbOKSet, true);
        }
    }
    // The probe knows the server before a command that the store messages lead to probes it.
    run.Probe.SetServerURL(run.Configuration.ServerURL);
    if (run.Store.StoreArchived) {
        ShowMessageDialog(StoreArchivedMessage(), mtWarning, mbOKSet);
        // The flag stays set: selecting the account offers the synchronisation recommended here.
        if (run.Commands)
            run.Commands->StoreArchived = true;
    }
    if (const std::string damaged = ClientInfoDamagedText(run.Main->ClientInfoRecovery()); !damaged.empty())
        ShowMessageDialog(damaged, mtWarning, mbOKSet, true);
    if (run.Store.StoreUnusable) {
        ShowMessageDialog(StoreUnusableMessage(), mtError, mbOKSet);
        run.Store.StoreUnusable = false;
        // No probe has answered yet, so the command is not enabled: it runs all the same, since it
        // probes the server itself first.
        if (run.Commands)
            run.Commands->LoadNewAccountInfo();
    }
    SetProbeAllowed(true);
    run.Probe.StartProbe();
    // An account whose files are damaged stays unopened with its message; the start goes on.
    if (!run.Main->AccountEntries().empty())
        GuardEvent("Account choice", [&run] { run.Main->SelectAccount(0); });
    run.Main->SetAutoSaveAllowed(true);
    run.ProbeTimer.start(5000);
    run.Main->AskKeyboardAtStart();
    return true;
}

// The folder holding the stored interface language: the data folder, or before the first start of
// this version the earlier one it is about to take over.
std::string LanguageFolder(const TClientFolders& folders) {
    std::error_code error;
    if (!std::filesystem::exists(folders.DataFolder, error) && std::filesystem::is_directory(folders.EarlierDataFolder, error))
        return folders.EarlierDataFolder;
    return folders.DataFolder;
}

int RunClient(int argc, char** argv) {
    // The interface language chosen in an earlier run, before any text is read.
    ApplyStoredInterfaceLanguage(LanguageFolder(ClientFolders(ProgramFile(), ZorvexDataFolder())), ProgramFile());
    InitLanguageTables();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Until the window system answers, the toolkit's messages are held: when it fails, the user
    // gets one line instead of the toolkit's own account, and the program ends.
    toolkitHandler = qInstallMessageHandler(HoldStartMessage);
    TClientApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const auto& [type, text] : heldMessages)
        qt_message_output(type, QMessageLogContext(), QString::fromStdString(text));
    heldMessages.clear();
    InstallQtInterfaceLanguage(InterfaceLanguageCode());

    TClientRun run;
    run.Messages = CreateQtMessageBoxPort();
    SetMessageBoxPort(run.Messages.get());
    StartUiScriptMessages();

    const std::string userData = ZorvexDataFolder();
    run.Folders = ClientFolders(ProgramFile(), userData, ZorvexConfigFolder());
    run.ChosenLanguage = ReadLanguageChoice(LanguageFolder(run.Folders));
    // The per-user folder receives the instance lock and the data folders: it is the user's alone.
    std::string reason;
    if (const TFolderCheck check = MakePrivateFolder(run.Folders.UserFolder, reason); check != TFolderCheck::fcPrivate) {
        ShowMessageDialog(FolderRefusedText(check, run.Folders.UserFolder, reason), mtError, mbOKSet, true);
        return 1;
    }
    TInstanceLock instance(InstanceLockPath(run.Folders.UserFolder, run.Folders.InstanceName));
    if (!instance.Acquired()) {
        if (!instance.CannotCreate().empty())
            ShowMessageDialog(DataFolderNotWritableText(run.Folders.UserFolder, instance.CannotCreate()), mtError,
                              mbOKSet, true);
        else
            ShowMessageDialog(AlreadyOpenMessage(), mtWarning, mbOKSet);
        return 1;
    }
    const std::string adopted = AdoptEarlierDataFolder(run.Folders, [&run](const std::string& name) {
        return IsInstanceLocked(InstanceLockPath(run.Folders.UserFolder, name));
    });
    if (const TFolderCheck check = MakePrivateFolder(run.Folders.DataFolder, reason); check != TFolderCheck::fcPrivate) {
        ShowMessageDialog(FolderRefusedText(check, run.Folders.DataFolder, reason), mtError, mbOKSet, true);
        return 1;
    }
    // The user's settings (the signing key among them) are theirs alone too.
    for (const std::string& folder : {std::filesystem::path(run.Folders.UserConfigFolder).parent_path().parent_path().string(),
                                      run.Folders.UserConfigFolder}) {
        if (const TFolderCheck check = MakePrivateFolder(folder, reason); check != TFolderCheck::fcPrivate) {
            ShowMessageDialog(FolderRefusedText(check, folder, reason), mtError, mbOKSet, true);
            return 1;
        }
    }
    CreateWorkFolders(run.Folders);
    run.LiveUpdate = LiveUpdateContext(run, userData);
    RefreshUpdater(run.LiveUpdate);
    ConfigureLogging(ConfigFileWithSection(run.Folders.ConfigFile, run.Folders.UserConfigFile, ConfigSectionLogs),
                     run.Folders.LogFile);
    if (!adopted.empty())
        RootLog(TLogLevel::Info, adopted);
    Randomize();
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // No pass phrase is built in: the installation's own is kept in its data folder.
    SetHttpHelperSettings(
        {run.Folders.ProgramFolder, "", nullptr, run.Folders.ProxyPassPhraseFile, run.Folders.UserConfigFile});

    int status = 0;
    try {
        run.Store = CheckLocalStore(run.Folders.BackupFolder, run.Folders.ArchiveFolder);
        run.ConnectionView = CreateQtConnectionView();
        run.Connection = std::make_unique<TConnectionForm>(*run.ConnectionView);
        run.LoginView = CreateQtPasswordDlgView();
        run.RecoveryView = CreateQtPasswordRecoveryView();
        run.Login = std::make_unique<TPasswordDlg>(*run.LoginView, *run.Connection, *run.RecoveryView);
        run.EditPasswordView = CreateQtEditPasswordView();
        run.Engine = std::make_unique<TLocalHTMLEngine>();
        run.Engine->SetScriptResourceFile(
            (std::filesystem::path(run.Folders.ProgramFolder) / "ProtoScripta.js").string());
        run.SurveyWindow = std::make_unique<TSurveyWindow>(*run.Engine);
        run.SelectView = CreateQtSelectRespondentView();
        run.StoreProgress = InstallQtStoreProgressWindow();
        run.Main = std::make_unique<TMainMobile>(run.Folders.BackupFolder, MainCommands(run));
        run.Main->SetSurveyEngine(run.Engine.get());
        // Each answer step, new and deleted status of the survey window is on the disk before the
        // window goes on (the page's reply included).
        run.SurveyWindow->SetChangeKeeper([&run](TCampaign& campaign) { run.Main->KeepCampaignChanges(campaign); });
        run.Main->FormCreate();
        run.ReceiveTimeout = std::make_unique<TRunningReceiveTimeout>();
        run.MainWindow = CreateQtMainWindow(*run.Main, [&run] {
            run.ProbeTimer.stop();
            run.AutoSaveTimer.stop();
            SetProbeAllowed(false);
            run.ReceiveTimeout.reset();
            // Closing the main window ends the program, whatever other window is still up.
            QCoreApplication::quit();
        });
        run.SurveyView = CreateQtSurveyWindowView(*run.SurveyWindow);
        run.KeyboardView = CreateQtKeyboardSelectView();
        run.PromptView = CreateQtPromptServerURLView();
        run.LanguageView = CreateQtLanguageSelectView();

        // A keyboard that cannot be started is said once, on the main thread (a page's request for
        // it comes on the local server's).
        SetTouchKeyboardMissingReporter([window = run.MainWindow](const std::string& command) {
            RootLog(TLogLevel::Warn, "The on-screen keyboard " + command + " could not be started");
            QMetaObject::invokeMethod(window, [command] {
                GuardEvent("On-screen keyboard", [&] {
                    std::string text = InterfaceText(TouchKeyboardMissingMessage);
                    if (const size_t at = text.find("%s"); at != std::string::npos)
                        text.replace(at, 2, command);
                    ShowMessageDialog(text, mtWarning, mbOKSet);
                });
            }, Qt::QueuedConnection);
        });
        QObject::connect(&run.ProbeTimer, &QTimer::timeout, [&run] {
            GuardEvent("Connection probe", [&run] { run.Probe.StartProbe(); }, TEventErrorDisplay::LogOnly);
        });
        QObject::connect(&run.AutoSaveTimer, &QTimer::timeout, [&run] { run.Main->TiASTimerTimer(); });
        run.MainWindow->showMaximized();
        QTimer::singleShot(100, run.MainWindow, [&run] {
            StartUiScript(*run.MainWindow, *run.Main, *run.SurveyWindow);
            bool keepRunning = true;
            GuardEvent("Start-up", [&] { keepRunning = DeferredStart(run); });
            if (!keepRunning)
                run.MainWindow->close();
        });
        status = application.exec();
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Fatal, e.what());
        // The next start uses the built-in language, as the message tells the user.
        if (!WriteLanguageChoice(run.Folders.DataFolder, BuiltInLanguageChoice))
            RootLog(TLogLevel::Error,
                    "The interface language could not be stored in " + run.Folders.DataFolder);
        ShowMessageDialog(InterfaceText(TranslationsOutOfDateMessage), mtError, mbOKSet);
        status = 1;
    }
    SetTouchKeyboardMissingReporter(nullptr);
    SetProbeAllowed(false);
    // A probe of a server that does not answer is ended, not waited for.
    run.Probe.Cancel();
    run.Commands.reset();
    run.SurveyView.reset();
    run.StoreProgress.reset();
    delete run.MainWindow;
    if (run.Engine)
        run.Engine->StopServer();
    SetMessageBoxPort(nullptr);
    return status;
}

// The platform's window system is named in the environment.
bool DisplayConfigured() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

} // namespace

} // namespace oxbrow

int main(int argc, char** argv) {
    // What the client keeps (answers, logs, printable pages) is its user's alone.
    ::umask(077);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << oxbrow::UsageLine << "\n"
                      << "Starts the Oxbrow survey field client.\n"
                      << "  --help     print this help and exit\n"
                      << "  --version  print the program's name and version and exit\n"
                      << "The interface is in English or French: choose it in Options > User Interface Language\n"
                      << "(from the next start on), or start a program file whose name holds \"fr\" (such as a\n"
                      << "copy named oxbrow-fr) to start in French while no language has been chosen.\n";
            return 0;
        }
        if (argument == "--version") {
            std::cout << "Oxbrow " << oxbrow::BuildVersion << '\n';
            return 0;
        }
        std::cerr << "oxbrow: unknown option '" << argument << "'\n" << oxbrow::UsageLine << '\n';
        return 2;
    }
    if (!oxbrow::DisplayConfigured()) {
        std::cerr << "oxbrow: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";
        return 2;
    }
    return oxbrow::RunClient(argc, argv);
}
