/*
 * Drives the running windows from a text script and prints what happens to standard output. One
 * start function puts a printing object in place of the message boxes, and the other reads the
 * script and creates a player owned by the main window. The player works from a timer: a tick runs
 * one line, and a line that has to wait leaves a condition that later ticks test before the script
 * goes on. Widgets are looked up by object name at the moment they are needed, so a script must
 * wait for a window before it uses it. A step that fails or waits too long ends the process with
 * exit status 3.
 */
#include "Client/UiScript.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QStringList>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// An empty variable counts as unset, so callers only have to test for null.
const char* ScriptFile() {
    const char* file = std::getenv("OXBROW_UI_SCRIPT");
    return file != nullptr && file[0] != '\0' ? file : nullptr;
}

// Flushed line by line because the script can end the process through _Exit or SIGKILL, and
// neither writes out what stdio still buffers.
void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Prints the message and answers it with its default button.
class TPrintedMessages final : public IMessageBoxPort {
public:
    // The measures are constants, so a message's layout does not vary with the machine's fonts or
    // screen. Text counts as one line of 6 per UTF-16 unit: 10 units measure 60 by 13.
    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string& text, int, int& width, int& height) override {
        width = static_cast<int>(text.size()) * 6;
        height = 13;
    }
    int ScreenWidth() override { return 1024; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    // The rules are tried in the order the script gave them, and the first one whose words occur
    // in the text and whose button exists wins. A rule whose button is absent is passed over and
    // the later ones still count. After them come the default button, then the first button, then
    // mrNone for a message without buttons. A rule is not used up by a match.
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        Say("message title: " + (layout.UnicodeCaption ? layout.Caption : AnsiToUtf8(layout.Caption)));
        const std::string text = QString::fromStdU16String(layout.Text).toStdString();
        Say("message: " + text);
        for (const auto& [words, result] : answers)
            if (text.find(words) != std::string::npos)
                for (const TMessageButton& button : layout.Buttons)
                    if (button.Result == result)
                        return result;
        for (const TMessageButton& button : layout.Buttons)
            if (button.IsDefault)
                return button.Result;
        return layout.Buttons.empty() ? mrNone : layout.Buttons.front().Result;
    }
    // Messages holding these words are answered with that button (when they have it).
    std::vector<std::pair<std::string, uint16_t>> answers;
};

// The port and the "answer" step must share one object, or the rules would not reach the messages.
// Being static, it also outlives the player.
TPrintedMessages& PrintedMessages() {
    static TPrintedMessages messages;
    return messages;
}

// A widget of a shown window by name; "Window/Name" looks only inside that window.
template <class T> T* FindWidget(const QString& name) {
    // "MainMobile/LVRespondentStatus" searches for LVRespondentStatus in MainMobile only. Without
    // a slash the shown windows are searched in turn and the first match wins, so a name used in
    // two windows needs the prefix.
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString window = slash < 0 ? QString() : name.left(slash);
    const QString child = slash < 0 ? name : name.mid(slash + 1);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only the window has to be visible. A hidden child is still found, which "wait-hidden"
        // depends on.
        if (!top->isVisible() || (!window.isEmpty() && top->objectName() != window))
            continue;
        // findChild looks at descendants only, so the window itself is tested separately; this
        // lets a step name a whole window.
        if (auto* self = qobject_cast<T*>(top); self != nullptr && top->objectName() == child)
            return self;
        if (T* found = top->findChild<T*>(child))
            return found;
    }
    return nullptr;
}

QWebEngineView* Browser() { return FindWidget<QWebEngineView>(QStringLiteral("EmbeddedWB1")); }

class TScriptPlayer : public QObject {
public:
    // The main window's commands are kept by reference and must live as long as the player can
    // tick.
    TScriptPlayer(std::vector<std::string> lines, TMainMobile& main) : lines_(std::move(lines)), main_(main) {
        connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start(50);
    }

private:
    // Does not return, so the steps use a pointer after its null test without an else branch.
    // _Exit runs no destructors and no exit handlers.
    void Fail(const std::string& why) {
        Say("script error: " + why);
        std::fflush(stdout);
        std::_Exit(3);
    }

    // One tick: the current line, or the wait it started.
    void Step() {
        if (busy_)
            return;
        // A pending wait holds back the next line. Once it is met, the same tick clears it and
        // goes on to that line.
        if (waitUntil_) {
            if (!waitUntil_()) {
                // The limit counts ticks: 2400 of 50 ms make 120 seconds. It covers "wait-ms" too,
                // so a pause of 130000 ms, about 2600 ticks, would fail. next_ has already moved
                // on, hence the - 1 to name the waiting line.
                if (++waitTicks_ > 2400) // two minutes
                    Fail("timed out: " + lines_[next_ - 1]);
                return;
            }
            waitUntil_ = nullptr;
        }
        // The end of the script stops only the player; the program runs on unless a step closed
        // it.
        if (next_ >= lines_.size()) {
            timer_.stop();
            return;
        }
        const std::string line = lines_[next_++];
        if (line.empty() || line[0] == '#')
            return;
        Say("step: " + line);
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        // For "answer No Try again?" the verb is "answer", rest is "No Try again?", name is "No"
        // and argument is "Try again?". Only one space is removed after the verb, and a name
        // cannot contain a space, while an argument can.
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        const QString name = QString::fromStdString(rest.substr(0, rest.find(' ')));
        const std::string argument = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
        // Reset for each step, so the time limit applies to a single wait and not to the whole
        // script.
        waitTicks_ = 0;
        if (verb == "print") {
            Say(rest);
        } else if (verb == "wait-ms") {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(rest));
            waitUntil_ = [until] { return std::chrono::steady_clock::now() >= until; };
        } else if (verb == "wait-connected") {
            waitUntil_ = [] { return Connected(); };
        } else if (verb == "wait-file") {
            const std::string file = rest;
            // Being able to open the file is enough; an empty one, or one still being written,
            // also ends the wait.
            waitUntil_ = [file] { return std::ifstream(file).good(); };
        } else if (verb == "wait-done") {
            // Every click and action started so far has returned (with the windows it opened).
            waitUntil_ = [this] { return pressing_ == 0; };
        } else if (verb == "wait-rows") {
            // The list shows at least that many rows.
            const int rows = std::stoi(argument);
            // The list is looked up again on each tick, so the wait may start before its window is
            // open.
            waitUntil_ = [name, rows] {
                auto* table = FindWidget<QTableView>(name);
                return table != nullptr && table->model()->rowCount() >= rows;
            };
        } else if (verb == "answer") {
            // "answer No Try again?": later messages holding the words get that button.
            static const std::pair<const char*, uint16_t> results[] = {
                {"Yes", mrYes}, {"No", mrNo}, {"OK", mrOk}, {"Cancel", mrCancel}};
            const std::string button = name.toStdString();
            bool known = false;
            for (const auto& [caption, result] : results)
                if (button == caption) {
                    // Stays in force for the rest of the script. An earlier rule that also matches
                    // a message keeps precedence over this one.
                    PrintedMessages().answers.emplace_back(argument, result);
                    known = true;
                }
            if (!known || argument.empty())
                Fail("answer needs Yes, No, OK or Cancel and the words of the message");
        } else if (verb == "autosave") {
            // What the auto-save timer does when it fires.
            main_.TiASTimerTimer();
        } else if (verb == "wait-widget") {
            waitUntil_ = [name] { return FindWidget<QWidget>(name) != nullptr; };
        } else if (verb == "wait-widget-gone") {
            // Also met when the window holding the widget is merely hidden, since hidden windows
            // are not searched.
            waitUntil_ = [name] { return FindWidget<QWidget>(name) == nullptr; };
        } else if (verb == "wait-shown" || verb == "wait-hidden") {
            // The widget is part of a shown window, and shown (or hidden) itself.
            const bool shown = verb == "wait-shown";
            // A widget that cannot be found satisfies neither form, so "wait-hidden" does not end
            // because its window was closed; "wait-widget-gone" covers that case.
            waitUntil_ = [name, shown] {
                QWidget* widget = FindWidget<QWidget>(name);
                return widget != nullptr && widget->isVisible() == shown;
            };
        } else if (verb == "print-action") {
            QWidget* main = FindWidget<QWidget>(QStringLiteral("MainMobile"));
            QAction* action = main != nullptr ? main->findChild<QAction*>(name) : nullptr;
            if (action == nullptr)
                Fail("no action " + name.toStdString());
            Say("action: " + action->text().toStdString());
        } else if (verb == "check-headers") {
            // Prints each header of the window's status list whose caption does not fit its column.
            QWidget* window = name == QStringLiteral("main") ? FindWidget<QWidget>(QStringLiteral("MainMobile"))
                                                            : FindWidget<QWidget>(QStringLiteral("LocalHTMLEngine"));
            auto* table = window != nullptr ? window->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"))
                                            : nullptr;
            if (table == nullptr || !table->isVisible())
                Fail("no status list in " + name.toStdString());
            QHeaderView* header = table->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                const QString caption = table->model()->headerData(c, Qt::Horizontal).toString();
                // The 8 pixels are a margin around the text: a caption 60 wide needs a column of
                // at least 68. A clipped header is printed and does not stop the script.
                if (header->sectionSize(c) < header->fontMetrics().horizontalAdvance(caption) + 8)
                    Say("clipped header: " + caption.toStdString());
            }
            Say("headers checked: " + name.toStdString());
        } else if (verb == "combo") {
            auto* combo = FindWidget<QComboBox>(name);
            if (combo == nullptr)
                Fail("no combo box " + name.toStdString());
            const int index = std::stoi(argument);
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so handlers connected to that signal need it sent here.
            emit combo->activated(index);
        } else if (verb == "select") {
            auto* table = FindWidget<QTableView>(name);
            if (table == nullptr)
                Fail("no list " + name.toStdString());
            // Cleared first so that exactly the named row ends up selected. Rows count from 0.
            table->clearSelection();
            table->selectionModel()->select(table->model()->index(std::stoi(argument), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if (verb == "text") {
            auto* edit = FindWidget<QLineEdit>(name);
            if (edit == nullptr)
                Fail("no edit " + name.toStdString());
            // A step without words after the name empties the field.
            edit->setText(QString::fromStdString(argument));
        } else if (verb == "click" || verb == "action") {
            // Clicks and actions may open modal windows: they run from the event loop, and the
            // player goes on inside the modal loop.
            QAbstractButton* button = verb == "click" ? FindWidget<QAbstractButton>(name) : nullptr;
            QAction* action = nullptr;
            // The main window's actions first: the survey window has actions of the same names.
            if (verb == "action")
                if (QWidget* main = FindWidget<QWidget>(QStringLiteral("MainMobile")))
                    action = main->findChild<QAction*>(name);
            // The target must exist when the line is read; only an action's enabled state is
            // waited for.
            if (button == nullptr && action == nullptr)
                Fail("nothing to press: " + name.toStdString());
            // An action is pressed once the window's idle update has enabled it.
            waitUntil_ = [this, button, action] {
                if (action != nullptr && !action->isEnabled())
                    return false;
                // Counted before the press is queued, so a "wait-done" on the next line already
                // sees it. A counter is needed because presses nest: a click that opens a dialog
                // makes 1, a click on the dialog's button makes 2, and both must return to reach
                // 0.
                ++pressing_;
                // Queued so that Step returns first and the timer can tick inside a modal loop.
                // The line after this one is read in the same tick, before the press runs, so a
                // step that depends on its effect needs a wait in between.
                QTimer::singleShot(0, this, [this, button, action] {
                    if (button != nullptr)
                        button->click();
                    else
                        action->trigger();
                    --pressing_;
                });
                return true;
            };
        } else if (verb == "wait-page") {
            // The browser's text holds the words.
            const QString words = QString::fromStdString(rest);
            // The browser answers through a callback on a later turn of the event loop. The flag
            // is shared because the condition and the callback both hold it, and either may be
            // destroyed first.
            auto found = std::make_shared<bool>(false);
            waitUntil_ = [words, found, this] {
                QWebEngineView* browser = Browser();
                if (*found)
                    return true;
                // One question at a time: without asking_, each tick would queue another request
                // while a slow page still owes its answer.
                if (browser != nullptr && !asking_) {
                    asking_ = true;
                    browser->page()->toPlainText([words, found, this](const QString& text) {
                        asking_ = false;
                        if (text.contains(words))
                            *found = true;
                    });
                }
                return false;
            };
        } else if (verb == "wait-page-gone") {
            const QString words = QString::fromStdString(rest);
            auto gone = std::make_shared<bool>(false);
            waitUntil_ = [words, gone, this] {
                QWebEngineView* browser = Browser();
                // A closed browser counts as gone here, whereas "wait-page" keeps waiting for one
                // to appear.
                if (*gone || browser == nullptr)
                    return true;
                if (!asking_) {
                    asking_ = true;
                    browser->page()->toPlainText([words, gone, this](const QString& text) {
                        asking_ = false;
                        if (!text.contains(words))
                            *gone = true;
                    });
                }
                return false;
            };
        } else if (verb == "wait-element" || verb == "wait-element-gone") {
            // A CSS selector that matches (or no longer matches) in the browser's page.
            const bool present = verb == "wait-element";
            // The selector is placed between single quotes, so quotes inside it are written
            // double: input[name="q"] becomes document.querySelector('input[name="q"]') != null.
            const QString query = QStringLiteral("document.querySelector(%1) != null")
                                      .arg(QString::fromStdString("'" + rest + "'"));
            auto done = std::make_shared<bool>(false);
            waitUntil_ = [query, present, done, this] {
                QWebEngineView* browser = Browser();
                if (*done)
                    return true;
                // Without a browser nothing is asked, so even "wait-element-gone" waits for one,
                // unlike "wait-page-gone".
                if (browser != nullptr && !asking_) {
                    asking_ = true;
                    browser->page()->runJavaScript(query, [present, done, this](const QVariant& found) {
                        asking_ = false;
                        if (found.toBool() == present)
                            *done = true;
                    });
                }
                return false;
            };
        } else if (verb == "print-page") {
            QWebEngineView* browser = Browser();
            if (browser == nullptr)
                Fail("no browser");
            Say("url: " + browser->url().toString().toStdString());
            // The address is printed at once but the page arrives by callback, so its text can
            // appear after the output of later steps. It is cut to 3000 characters.
            browser->page()->toHtml([](const QString& html) { Say("page: " + html.left(3000).toStdString()); });
        } else if (verb == "print-rows") {
            auto* table = FindWidget<QTableView>(name);
            if (table == nullptr)
                Fail("no list " + name.toStdString());
            QAbstractItemModel* model = table->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                // Read from the model and not from the view, so columns hidden on screen are
                // printed as well.
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                Say("row: " + cells.join(QStringLiteral(" | ")).toStdString());
            }
        } else if (verb == "js") {
            QWebEngineView* browser = Browser();
            if (browser == nullptr)
                Fail("no browser");
            // The script goes on without waiting for the result; a step that relies on the effect
            // needs a wait for the page first.
            browser->page()->runJavaScript(QString::fromStdString(rest));
        } else if (verb == "screenshot") {
            // Any name other than "main" means the LocalHTMLEngine window. The argument is the
            // path of the PNG file and may contain spaces.
            QWidget* window = name == QStringLiteral("main") ? FindWidget<QWidget>(QStringLiteral("MainMobile"))
                                                            : FindWidget<QWidget>(QStringLiteral("LocalHTMLEngine"));
            if (window == nullptr || !window->grab().save(QString::fromStdString(argument), "PNG"))
                Fail("no screenshot of " + name.toStdString());
        } else if (verb == "kill") {
            // This signal cannot be caught, so the process stops with nothing saved or closed, as
            // in a sudden loss of the program.
            std::raise(SIGKILL);
        } else if (verb == "quit") {
            // Closed from the event loop, after Step has returned, because closing may open a
            // question that later ticks must be able to answer.
            QTimer::singleShot(0, [] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* main = qobject_cast<QMainWindow*>(top))
                        main->close();
            });
            // A program still running long after the close tells which windows kept it.
            QTimer::singleShot(20000, [] {
                // This timer has no context object on purpose of its lifetime: it still fires
                // after the player has been freed with the main window.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        std::printf("still shown: %s\n", top->objectName().toStdString().c_str());
                std::fflush(stdout);
            });
        } else {
            Fail("unknown step " + verb);
        }
    }

    std::vector<std::string> lines_;
    TMainMobile& main_;
    size_t next_ = 0;
    // Presses that are queued or have not returned yet, including those held in a modal loop.
    int pressing_ = 0;
    QTimer timer_;
    // Empty while no step is waiting.
    std::function<bool()> waitUntil_;
    int waitTicks_ = 0;
    bool busy_ = false;
    // Shared by the page and element waits; set while the browser owes an answer.
    bool asking_ = false;
};

} // namespace

void StartUiScriptMessages() {
    if (ScriptFile() == nullptr)
        return;
    SetMessageBoxPort(&PrintedMessages());
    // An error in a page's script is printed and does not end the run.
    TSurveyWindow::SetPageErrorObserver([](const std::string& text) { Say("page script error: " + text); });
}

void StartUiScript(QMainWindow& mainWindow, TMainMobile& main, TSurveyWindow&) {
    const char* file = ScriptFile();
    if (file == nullptr)
        return;
    std::ifstream in(file);
    std::vector<std::string> lines;
    // The whole file is read before the first step, so changing it later has no effect on the run.
    // A file that gives no lines leaves a player that stops at its first tick.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Freed with the main window.
    (new TScriptPlayer(std::move(lines), main))->setParent(&mainWindow);
    Say("script started");
}

} // namespace oxbrow
