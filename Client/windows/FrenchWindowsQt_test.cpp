// The client's windows in French, as a user meets them under a real display: no caption, header,
// list value or message shows an English word, and no window is narrower than its title. The
// interface language is fixed for a process, so these tests run in a process of their own that
// chooses French at start (the client_windows_french test); in any other process they are skipped.
// Screenshots of the main window, the login dialog and the language window go to the test
// artefacts folder.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/EventGuard.h"
#include "Client/windows/InterfaceLanguage.h"
#include "Client/windows/KeyboardSelect.h"
#include "Client/windows/LiveUpdate.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/LocalServer.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PromptServerURL.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SelectRespondent.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/StreamErrors.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "respondents/AddressBook.h"
#include "respondents/Respondent.h"
#include "session/OxbrowInfo.h"
#include "survey/SurveyLanguages.h"
#include "session/LocalStore.h"
#include "respondents/SurveyHeaders.h"
#include "session/ComManager.h"
#include "session/SingleSignOn.h"
#include "session/SoapTransport.h"
#include "session/UserFailureText.h"
#include "session/UserAccountBackup.h"
#include "styling/TextAttributes.h"
#include "survey/Survey.h"
#include "tests/clientqt/NoServerProbe.h"
#include "tests/clientqt/OneCampaignStore.h"
#include "tests/clientqt/QtLoginDialog.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/surveyrun/SurveyRunFixture.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// One finding a line, for failure messages.
std::string Lines(const QStringList& found) {
    return found.join(QLatin1Char('\n')).toStdString();
}

QStringList WordsOf(const QString& text) {
    QStringList words;
    for (const QString& word :
         text.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
        if (word.size() > 1)
            words << word;
    return words;
}

template <class Texts> void AddWords(QSet<QString>& words, const Texts& texts) {
    for (const std::string& text : texts)
        for (const QString& word : WordsOf(QString::fromStdString(AnsiToUtf8(text))))
            words.insert(word);
}

// The words of the program's English texts that none of its French texts uses: a caption holding
// one of them was left in English.
const QSet<QString>& EnglishOnlyWords() {
    static const QSet<QString> words = [] {
        QSet<QString> english, french;
        for (auto [catalogue, into] : {std::pair{FindResourceCatalogue("en"), &english},
                                       std::pair{FindResourceCatalogue("fr"), &french}}) {
            const TResourceTexts& t = catalogue->Texts;
            AddWords(*into, t.MainWindowTexts);
            AddWords(*into, t.SurveyWindowTexts);
            AddWords(*into, t.MessageDialogButtons);
            AddWords(*into, t.MessageDialogTitles);
            AddWords(*into, t.PasswordRecoveryTexts);
            AddWords(*into, t.PasswordRequirementTexts);
            AddWords(*into, t.CampaignKinds);
            AddWords(*into, catalogue->ThreadTexts);
            for (const auto& [key, text] : catalogue->WordedTexts)
                AddWords(*into, std::vector<std::string>{text});
        }
        // Words of the windows' English wording that the tables above may not hold.
        for (const char* word : {"the",
                                 "your",
                                 "and",
                                 "to",
                                 "of",
                                 "is",
                                 "not",
                                 "cancel",
                                 "yes",
                                 "no",
                                 "about",
                                 "user",
                                 "login",
                                 "password",
                                 "language",
                                 "interface",
                                 "server",
                                 "connection",
                                 "select",
                                 "choose",
                                 "keyboard",
                                 "forgot",
                                 "authentication",
                                 "enter",
                                 "answer"})
            english.insert(QString::fromLatin1(word));
        return english - french;
    }();
    return words;
}

// "where: text (word)" for every text the window shows that holds an English word.
void CollectEnglish(const QString& where, const QString& text, QStringList& found) {
    const QString plain =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    for (const QString& word : WordsOf(QString(plain).remove(QLatin1Char('&'))))
        if (EnglishOnlyWords().contains(word))
            found << where + QStringLiteral(": ") + plain + QStringLiteral(" (") + word + QStringLiteral(")");
}

void CollectHeaders(const QString& where, QAbstractItemModel& model, QStringList& found) {
    for (int c = 0; c < model.columnCount(); ++c)
        CollectEnglish(where + QStringLiteral(" header"), model.headerData(c, Qt::Horizontal).toString(),
                       found);
}

// The captions, labels, buttons, commands, list headers and list values (beyond the first
// column, which holds names) of a window that hold an English word.
QStringList EnglishCaptions(QWidget& window) {
    QStringList found;
    const QString name = window.objectName();
    CollectEnglish(name + QStringLiteral(" title"), window.windowTitle(), found);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        const QString where = name + QLatin1Char('/') + widget->objectName();
        CollectEnglish(where + QStringLiteral(" hint"), widget->toolTip(), found);
        if (auto* label = qobject_cast<QLabel*>(widget))
            CollectEnglish(where, label->text(), found);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            CollectEnglish(where, button->text(), found);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            CollectEnglish(where, group->title(), found);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            CollectEnglish(where, edit->placeholderText(), found);
        else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
            CollectHeaders(where, *tree->model(), found);
        else if (auto* table = qobject_cast<QTableView*>(widget)) {
            QAbstractItemModel& model = *table->model();
            CollectHeaders(where, model, found);
            for (int r = 0; r < model.rowCount(); ++r)
                for (int c = 1; c < model.columnCount(); ++c)
                    CollectEnglish(where, model.index(r, c).data().toString(), found);
        }
    }
    for (QAction* action : window.findChildren<QAction*>())
        CollectEnglish(name + QStringLiteral(" command ") + action->objectName(), action->text(), found);
    return found;
}

// A window with a title is wide enough to show it beside the frame's icon and buttons.
void ExpectWholeTitle(QWidget& window) {
    EXPECT_GE(window.width(), window.fontMetrics().horizontalAdvance(window.windowTitle()) + 100)
        << window.objectName().toStdString() << ": " << window.windowTitle().toStdString();
}

std::string Artefact(const char* file) {
    const char* folder = std::getenv("OXBROW_TEST_ARTEFACTS");
    const fs::path dir =
        folder != nullptr && folder[0] != '\0' ? fs::path(folder) : fs::temp_directory_path();
    fs::create_directories(dir);
    return (dir / file).string();
}

void Screenshot(QWidget& window, const char* file) {
    const std::string path = Artefact(file);
    EXPECT_TRUE(window.grab().save(QString::fromStdString(path), "PNG")) << path;
}

class FrenchWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (InterfaceLanguageCode() != "fr")
            GTEST_SKIP() << "the interface language of this process is not French";
    }
};

TEST_F(FrenchWindows, TheMainWindowAndItsStatusListSpeakFrench) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_french_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    std::vector<std::unique_ptr<TRespondent>> people;
    {
        // Adams has started answering (an answer date, not finished); Clark has finished.
        auto backup = OneCampaignStore(folder, {"Adams", "Clark"}, people, "202612171252");
        auto& store = dynamic_cast<TSurveyBackup&>(*backup->SurveyBackups.ObjectAt(0));
        auto* spring = dynamic_cast<TCampaign*>(store.Survey().Campaigns().ObjectAt(0));
        ASSERT_NE(spring, nullptr);
        spring->RespondentStatuses()->FindStatus("2")->HasAnswered = true;
        TMainMobile main(folder, TMainWindowCommands{});
        main.FormCreate();
        main.ClientInfo().Accounts.Add("7", new TUAInfo(folder, std::move(backup)));
        main.FillAccountList();
        main.SelectAccount(0);
        std::unique_ptr<QMainWindow> window(CreateQtMainWindow(main, nullptr));
        window->resize(1300, 600);
        window->show();
        QTimer::singleShot(300, qApp, [] { QApplication::exit(); });
        QApplication::exec(); // the idle update fills the status bar
        QApplication::processEvents(); // and the status bar lays out its panels anew
        auto& list = *window->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
        ASSERT_EQ(list.model()->rowCount(), 2);
        EXPECT_EQ(Lines(EnglishCaptions(*window)), "");
        // The values are the French ones.
        QStringList values;
        for (int r = 0; r < 2; ++r)
            for (int c : {1, 3})
                values << list.model()->index(r, c).data().toString();
        EXPECT_TRUE(values.contains(QStringLiteral("Oui"))) << values.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(values.contains(QStringLiteral("Non")));
        EXPECT_TRUE(values.contains(QStringLiteral("Partiellement")));
        Screenshot(*window, "client-windows-french-main-window.png");
    }
    fs::remove_all(dir);
}

TEST_F(FrenchWindows, TheLoginDialogAndItsWarningSpeakFrench) {
    test::TScriptedMessages messages;
    TQtLoginDialog login;
    QStringList found;
    bool shown = false;
    WhenShown("PasswordDlg", [&](QWidget& window) {
        found = EnglishCaptions(window);
        ExpectWholeTitle(window);
        Screenshot(window, "client-windows-french-login-dialog.png");
        shown = true;
        static_cast<QDialog&>(window).reject();
    });
    login.Dialog.Execute("https://server/soap", false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Lines(found), "");

    // A browser sign-in over plain HTTP is refused with a warning in French.
    TSSOWebServiceCollec services;
    auto campus = std::make_unique<TSSOWebService>();
    campus->WSN = "Campus";
    campus->AUTH = 1;
    campus->LOGPG = "about:blank";
    services.Add("Campus", campus.release());
    TQtLoginDialog browserLogin;
    browserLogin.Dialog.SetServices(&services);
    WhenShown("PasswordDlg", [](QWidget& window) {
        auto& choice = *window.findChild<QComboBox*>(QStringLiteral("cbServicesWeb"));
        choice.setCurrentIndex(1);
        emit choice.activated(1);
        QTimer::singleShot(0, &window, [&window] { static_cast<QDialog&>(window).reject(); });
    });
    browserLogin.Dialog.Execute("http://server/soap", false);
    ASSERT_EQ(messages.shownMessages.size(), 1u);
    QStringList warning;
    CollectEnglish(QStringLiteral("warning"), QString::fromStdString(messages.shownMessages[0].Text),
                   warning);
    EXPECT_EQ(Lines(warning), "");
    EXPECT_NE(messages.shownMessages[0].Text.find("Campus"), std::string::npos);
}

TEST_F(FrenchWindows, TheLanguageWindowShowsItsWholeTitleAndSaysWhatToChoose) {
    auto view = CreateQtLanguageSelectView();
    QStringList found;
    bool shown = false;
    WhenShown("LanguageForm", [&](QWidget& window) {
        found = EnglishCaptions(window);
        ExpectWholeTitle(window);
        auto* label = window.findChild<QLabel*>(QStringLiteral("LbLanguage"));
        EXPECT_TRUE(label != nullptr && label->isVisible() && !label->text().isEmpty());
        Screenshot(window, "client-windows-french-language-window.png");
        shown = true;
        static_cast<QDialog&>(window).reject();
    });
    view->ShowModal({{"ENU", "English"},
                     {"FRA", "Fran\xc3\xa7"
                             "ais"}},
                    1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Lines(found), "");
}

// Notes what the visible window of that name shows in English once shown, then closes it.
void NoteEnglishAndClose(const char* name, QStringList& found, int& shown) {
    WhenShown(name, [&found, &shown](QWidget& window) {
        found << EnglishCaptions(window);
        ExpectWholeTitle(window);
        ++shown;
        DismissShown(window);
    });
}

TEST_F(FrenchWindows, TheSmallWindowsSpeakFrench) {
    QStringList found;
    int shown = 0;

    NoteEnglishAndClose("AboutBox", found, shown);
    ShowQtAboutBox();
    for (int waited = 0; shown < 1 && waited < 5000; waited += 20) { // not modal
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }

    auto keyboardView = CreateQtKeyboardSelectView();
    TVirtKeybForm keyboard(*keyboardView);
    NoteEnglishAndClose("VirtKeybForm", found, shown);
    keyboard.Execute(0);

    TNoProbe probe;
    auto promptView = CreateQtPromptServerURLView();
    TPromptServerURL prompt(probe, *promptView);
    NoteEnglishAndClose("PromptServerURL", found, shown);
    promptView->ShowModal(prompt);

    auto passwordView = CreateQtEditPasswordView();
    TEditPasswordDialog password(*passwordView);
    TPasswordValidator policy;
    std::string typed;
    NoteEnglishAndClose("EditPasswordDialog", found, shown);
    password.Execute(policy, true, typed);

    TAdressBook book;
    TRespondent person;
    person.ID = 1;
    person.FirstName = "Anna";
    book.Root().GroupAt(0)->Members.Add("1", &person);
    auto chooserView = CreateQtSelectRespondentView();
    TSelectNewRespondent chooser(*chooserView);
    NoteEnglishAndClose("SelectNewRespondent", found, shown);
    chooser.Execute(book, nullptr, true, false, nullptr, true);

    EXPECT_EQ(shown, 5);
    EXPECT_EQ(Lines(found), "");
}

TEST_F(FrenchWindows, ThePagesTextsOfTheProgramSpeakFrench) {
    // The date picker's texts, given to a French page's date question.
    TOpenDateQuestionItem date(true, nullptr, "fr");
    const auto text = [](const TDrawingItem* item) {
        const auto* attribute = item != nullptr ? FindAttr<const TTextAttributeBase>(*item, "TTextAttribute") : nullptr;
        return attribute != nullptr ? MarkedToUTF8(attribute->PlainText().mGetString("fr")) : std::string("(none)");
    };
    EXPECT_EQ(text(date.GetMonthNameItem(1)), "Janvier");
    EXPECT_EQ(text(date.GetDayNameItem(1)), "Lu");
    EXPECT_EQ(text(date.GetTodayButtonItem()), "Aujourd'hui");
    EXPECT_EQ(text(date.GetCloseButtonItem()), "Fermer");

    // A document the survey does not hold, asked for in the survey window.
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_french_doc_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::unique_ptr<TSurvey> survey = BuildPrintSurvey();
        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey("3"));
        ASSERT_NE(campaign, nullptr);
        TRespondentStatus status(5);
        TLocalHTMLEngine engine;
        engine.StartServer(dir.string() + "/", "", 20000 + (::getpid() + 11) % 20000);
        TSurveyWindow window(engine);
        std::unique_ptr<ISurveyWindowView> view = CreateQtSurveyWindowView(window);
        window.OpenSurvey(7, *survey, *campaign, status, false, true, false, nullptr, false, -1);
        TObjectCollection uploads(1);
        TServerRequest request;
        request.Method = "POST";
        request.Document = "/HE";
        request.QueryText = "P=10&D=now";
        request.Params = {"P=10", "TDownloadDocumentItemX5=12"};
        request.Uploads = &uploads;
        TServerResponse response;
        {
            std::lock_guard<std::mutex> guard(engine.Server().Lock());
            engine.HandleRequest(request, response);
        }
        EXPECT_EQ(response.Content, "Document non disponible");
        EXPECT_EQ(response.ContentType, "text/plain");
        view->CloseWindow();
        view.reset();
        engine.StopServer();
    }
    fs::remove_all(dir);
}

// A survey kept without a language of its own is opened in the interface language.
TEST_F(FrenchWindows, AStoredSurveyWithoutLanguageOpensInTheInterfaceLanguage) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_french_language_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = dir.string() + "/";
    std::vector<std::unique_ptr<TRespondent>> people;
    {
        auto store = OneCampaignStore(data, {"Ames"}, people);
        store->Account().SurveyHeaders.Add("12", new TSurveyHeader(12, nullptr, "Customers"));
        store->SaveToFiles("key", true);
    }
    CommitNewFiles(data);
    auto loaded = TUserAccountBackup::CreateForLogin(data, 7, 7);
    bool resynchronise = false;
    loaded->LoadFromFiles("", resynchronise, "key");
    ASSERT_EQ(loaded->SurveyBackups.Count(), 1);
    const TSurvey& survey = dynamic_cast<TSurveyBackup&>(*loaded->SurveyBackups.ObjectAt(0)).Survey();
    ASSERT_EQ(survey.Languages().Languages().Count(), 1);
    EXPECT_EQ(survey.Languages().LanguageAt(0).ISOCode, "fr");
    loaded.reset();
    fs::remove_all(dir);
}

// What a user meets when saving, synchronising and asking for help, in French: a failing closing
// save names the login as written (stored in the code page) and says what happened; the progress
// of a transfer, a server error during a synchronisation, a lost connection and a file that
// cannot be written are told in French; deleting one status asks in the singular; the guide is
// the French one.
TEST_F(FrenchWindows, SavesSynchronisationAndTheGuideSpeakFrench) {
    test::TScriptedMessages messages;
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_french_save_" + std::to_string(::getpid()));
    const fs::path aside = dir.string() + "-aside";
    fs::remove_all(dir);
    fs::remove_all(aside);
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    std::vector<std::unique_ptr<TRespondent>> people;
    {
        TMainMobile main(folder, TMainWindowCommands{});
        main.FormCreate();
        auto* account = new TUAInfo(folder, OneCampaignStore(folder, {"Adams"}, people));
        account->L = "andr\xE9";
        main.ClientInfo().Accounts.Add("7", account);
        // The storage is gone: a file stands where the data folder was.
        fs::rename(dir, aside);
        std::ofstream(dir) << "not a folder";
        SetConnected(false);
        messages.answers = {mrIgnore};
        EXPECT_TRUE(main.FormClose());
        fs::remove(dir);
        fs::rename(aside, dir);
    }
    ASSERT_EQ(messages.shownMessages.size(), 1u);
    const std::string closing = messages.shownMessages[0].Text;
    // Each step that failed is named in French (the account's own step, with its name as written,
    // where the account's files are what could not be written).
    EXPECT_NE(closing.find("Enregistrement des informations du poste: Un fichier n'a pas pu \u00eatre \u00e9crit."),
              std::string::npos)
        << closing;
    EXPECT_EQ(closing.find("andr\xE9"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("Saving"), std::string::npos) << closing;

    // The progress of the transfers, a server error and a lost connection as the retry question
    // tells them, a status file that cannot be written in the auto-save's message, the delete
    // question for one status.
    EXPECT_EQ(TComManager::ProgressText(" Mb downloaded out of "), " Mo t\u00e9l\u00e9" "charg\u00e9s sur ");
    EXPECT_EQ(TComManager::ProgressText(" Mb uploaded out of "), " Mo envoy\u00e9s sur ");
    messages.shownMessages.clear();
    messages.answers = {mrNo, mrNo};
    TConnectionForm::AskRetryConnection(UserFailureText(ESOAPHTTPException(
        "Contenu re\xE7u du param\xE8tre de type de contenu incorrect : text/plain - SOAP s'attend \xE0 "
        "\"text/xml\"",
        500)));
    TConnectionForm::AskRetryConnection(UserFailureText(ESOAPHTTPException(
        "Couldn't connect - URL:https://server/soap - SOAPAction:urn:x#Op", 0, THTTPFailure::Connection)));
    GuardEvent("Auto-save", [] { throw EFOpenError("Cannot create file \"/x/OXI.srz\". Permission denied"); });
    ShowMessageDialog(DeleteStatusesQuestion(InterfaceText("Delete %d selected items and the corresponding answers?"), 1),
                      mtWarning, mbOKCancelSet);
    ASSERT_EQ(messages.shownMessages.size(), 4u);
    EXPECT_EQ(messages.shownMessages[0].Text.rfind("Le serveur a r\u00e9pondu par une erreur (HTTP 500).", 0), 0u)
        << messages.shownMessages[0].Text;
    EXPECT_EQ(messages.shownMessages[1].Text.rfind("La connexion au serveur a \u00e9t\u00e9 perdue.", 0), 0u)
        << messages.shownMessages[1].Text;
    EXPECT_EQ(messages.shownMessages[2].Text, "Un fichier n'a pas pu \u00eatre \u00e9crit.");
    EXPECT_EQ(messages.shownMessages[3].Text,
              "Supprimer l'\u00e9l\u00e9ment s\u00e9lectionn\u00e9 et les r\u00e9ponses correspondantes ?");
    QStringList found;
    CollectEnglish(QStringLiteral("closing"), QString::fromStdString(closing), found);
    for (const auto& shown : messages.shownMessages)
        CollectEnglish(QStringLiteral("message"), QString::fromStdString(shown.Text), found);
    EXPECT_EQ(Lines(found), "");

    // The user guide of the interface language.
    TLiveUpdateContext context;
    context.ProgramFolder = folder;
    context.ServerURL = "https://server/soap";
    context.BlockSize = 4096;
    std::string asked;
    const TLiveUpdateDownload download = [&](int32_t kind, const std::string& language, const std::string&,
                                             int32_t) {
        asked = std::to_string(kind) + " " + language;
        return TConnectionForm::TLiveUpdateResult{};
    };
    std::string fingerprint, path;
    DownloadHelpFile(fingerprint, path, UserGuidePrefix, download, LiveUpdateUserGuideKind, context);
    EXPECT_EQ(asked, std::to_string(LiveUpdateUserGuideKind) + " fr");
    EXPECT_EQ(path, folder + UserGuidePrefix + "fr.chm");
    fs::remove_all(dir);
}

// Qt's own texts and the locale the browsers take speak the interface language too.
TEST_F(FrenchWindows, QtsOwnTextsAndTheLocaleAreFrench) {
    InstallQtInterfaceLanguage(InterfaceLanguageCode());
    EXPECT_EQ(QLocale().language(), QLocale::French);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')).toStdString(), "Annuler");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')).toStdString(), "Ouvrir");
}

} // namespace
} // namespace oxbrow
