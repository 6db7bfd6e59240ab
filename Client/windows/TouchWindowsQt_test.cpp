// Touch mode in the client's windows: the on-screen keyboard starts from each dialog's fields, and
// the lists follow a finger dragged over a touch screen.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Client/windows/LoginDialog.h"
#include "Client/windows/PromptServerURL.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SelectRespondent.h"
#include "Client/windows/ServerAddressProbe.h"
#include "respondents/AddressBook.h"
#include "respondents/Respondent.h"
#include "session/Workstation.h"
#include "tests/clientqt/QtLoginDialog.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

template <class T> T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (child == nullptr)
        throw std::runtime_error(std::string("no widget ") + name);
    return *child;
}

// Touch mode on, and the keyboard program's starts counted instead of run.
class TTouchKeyboardStarts {
public:
    TTouchKeyboardStarts() {
        SetTouchKeyboardLauncher([this](const std::string&) {
            ++starts;
            return true;
        });
        SetTouchKeyboardMode(true);
    }
    ~TTouchKeyboardStarts() {
        SetTouchKeyboardMode(false);
        SetTouchKeyboardLauncher(nullptr);
    }
    // Starts while the user moves into the field.
    // A field receives focus only in the active window, and the display makes a window active in
    // its own time: each step waits for it.
    int Entering(QWidget& window, const char* field) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget& away = Child<QWidget>(window, "BtnCancel");
        away.setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return away.hasFocus(); }));
        const int before = starts;
        QWidget& entered = Child<QWidget>(window, field);
        entered.setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return entered.hasFocus(); }));
        QCoreApplication::processEvents();
        return starts - before;
    }
    int starts = 0;
};

TEST(TouchWindowsQt, EnteringADialogFieldStartsTheOnScreenKeyboard) {
    test::TScriptedMessages messages;
    TTouchKeyboardStarts keyboard;

    TQtLoginDialog login;
    std::vector<int> loginStarts;
    WhenShown("PasswordDlg", [&](QWidget& window) {
        loginStarts = {keyboard.Entering(window, "EdLogin"), keyboard.Entering(window, "EdPassword")};
        DismissShown(window);
    });
    login.Dialog.Execute("https://server/soap", false);
    EXPECT_EQ(loginStarts, (std::vector<int>{1, 1}));

    TServerAddressProbe probe([] {});
    auto promptView = CreateQtPromptServerURLView();
    TPromptServerURL prompt(probe, *promptView);
    int addressStarts = 0;
    WhenShown("PromptServerURL", [&](QWidget& window) {
        addressStarts = keyboard.Entering(window, "EdServerURL");
        DismissShown(window);
    });
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "oxbrow_touch_prompt.ini";
    prompt.Execute(config.string(), "NumBackUp", 2, false);
    EXPECT_EQ(addressStarts, 1);

    TAdressBook book;
    auto chooserView = CreateQtSelectRespondentView();
    TSelectNewRespondent chooser(*chooserView);
    int searchStarts = 0;
    WhenShown("SelectNewRespondent", [&](QWidget& window) {
        searchStarts = keyboard.Entering(window, "EdSearch");
        DismissShown(window);
    });
    chooser.Execute(book, nullptr, true, false, nullptr, false);
    EXPECT_EQ(searchStarts, 1);

    // Without touch mode no field starts it.
    SetTouchKeyboardMode(false);
    int physicalStarts = -1;
    WhenShown("PasswordDlg", [&](QWidget& window) {
        physicalStarts = keyboard.Entering(window, "EdPassword");
        DismissShown(window);
    });
    login.Dialog.Execute("https://server/soap", false);
    EXPECT_EQ(physicalStarts, 0);
}

// A touch screen the lists see as the system's (made before the list registers for touch).
QPointingDevice* TouchScreen() {
    static QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return screen;
}

// One finger put down on the list and moved up by `pixels` in four steps (the list acts on the
// fourth move), then lifted.
void DragUp(QAbstractItemView& list, int pixels) {
    QPointingDevice* screen = TouchScreen();
    QWidget* viewport = list.viewport();
    const QPoint start(20, viewport->height() - 20);
    QTest::touchEvent(viewport, screen).press(0, start, viewport);
    for (int step = 1; step <= 4; ++step)
        QTest::touchEvent(viewport, screen).move(0, start - QPoint(0, pixels * step / 4), viewport);
    QTest::touchEvent(viewport, screen).release(0, start - QPoint(0, pixels), viewport);
    QCoreApplication::processEvents();
}

int TopRow(QAbstractItemView& list) { return list.indexAt(QPoint(2, 2)).row(); }

TEST(TouchWindowsQt, ADragMovesTheListAsFarAsTheFinger) {
    TouchScreen();
    QStandardItemModel model(100, 2);
    for (int row = 0; row < 100; ++row)
        model.setItem(row, 0, new QStandardItem(QString::number(row)));
    QTableView list;
    list.setModel(&model);
    list.verticalHeader()->setMinimumSectionSize(30);
    list.verticalHeader()->setDefaultSectionSize(30);
    list.resize(300, 400);
    ASSERT_TRUE(RegisterQtTouchScrolling(&list));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // 40 pixels over 30-pixel rows: the second row is at the top, a third of it hidden.
    DragUp(list, 40);
    EXPECT_EQ(TopRow(list), 1);
    EXPECT_EQ(list.rowAt(list.viewport()->height() / 2), (list.viewport()->height() / 2 + 40) / 30);
}

// A finger that touches a row and lifts without moving picks the row, as a click does, and a
// second tap on it double-clicks; a drag that scrolls picks none.
TEST(TouchWindowsQt, ATapSelectsTheTouchedRowAndADragSelectsNone) {
    TouchScreen();
    QStandardItemModel model(100, 2);
    for (int row = 0; row < 100; ++row)
        model.setItem(row, 0, new QStandardItem(QString::number(row)));
    QTableView list;
    list.setModel(&model);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.verticalHeader()->setMinimumSectionSize(30);
    list.verticalHeader()->setDefaultSectionSize(30);
    list.resize(300, 400);
    ASSERT_TRUE(RegisterQtTouchScrolling(&list));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    QWidget* viewport = list.viewport();
    const QPoint third(20, 2 * 30 + 15);
    QTest::touchEvent(viewport, TouchScreen()).press(0, third, viewport);
    QTest::touchEvent(viewport, TouchScreen()).release(0, third, viewport);
    QCoreApplication::processEvents();
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list.selectionModel()->selectedRows().front().row(), 2);

    // A second tap on the same row soon after is a double click (the main window opens the row).
    int doubleClickedRow = -1;
    QObject::connect(&list, &QAbstractItemView::doubleClicked,
                     [&doubleClickedRow](const QModelIndex& index) { doubleClickedRow = index.row(); });
    QTest::touchEvent(viewport, TouchScreen()).press(0, third, viewport);
    QTest::touchEvent(viewport, TouchScreen()).release(0, third, viewport);
    QCoreApplication::processEvents();
    EXPECT_EQ(doubleClickedRow, 2);

    DragUp(list, 90);
    EXPECT_GT(TopRow(list), 0);
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());
}

TEST(TouchWindowsQt, TheRespondentListScrollsByTouchAndSearchesTheChosenFieldForAKey) {
    TouchScreen();
    TAdressBook book;
    std::vector<std::unique_ptr<TRespondent>> people;
    TGroup& contacts = *book.Root().GroupAt(0);
    for (int i = 0; i < 80; ++i) {
        auto person = std::make_unique<TRespondent>();
        person->ID = i + 1;
        // First names run A.., surnames the other way, so that a search in one field finds
        // another row than a search in the other.
        person->FirstName = std::string(1, char('A' + i % 26)) + "first" + std::to_string(100 + i);
        person->Surname = std::string(1, char('Z' - i % 26)) + "last" + std::to_string(100 + i);
        contacts.Members.Add(std::to_string(person->ID), person.get());
        people.push_back(std::move(person));
    }
    auto view = CreateQtSelectRespondentView();
    TSelectNewRespondent dialog(*view);
    int topAfterDrag = -1;
    std::string foundSurname;
    WhenShown("SelectNewRespondent", [&](QWidget& window) {
        auto& groups = Child<QComboBox>(window, "CBGroups");
        groups.setCurrentIndex(1);
        emit groups.activated(1);
        auto& list = Child<QTreeWidget>(window, "LVRespondent");
        DragUp(list, 60);
        topAfterDrag = TopRow(list);

        auto& fields = Child<QComboBox>(window, "cbField");
        const int surname = fields.findText(QStringLiteral("Surname"));
        fields.setCurrentIndex(surname);
        emit fields.activated(surname);
        list.setFocus();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("C"));
        QApplication::sendEvent(&list, &key);
        const QList<QTreeWidgetItem*> selected = list.selectedItems();
        if (selected.size() == 1)
            foundSurname = selected[0]->text(2).toStdString();
        DismissShown(window);
    });
    dialog.Execute(book, nullptr, true, false, nullptr, false);
    // A drag of 60 pixels moves rows shorter than 60 pixels by a few rows, never by 60.
    EXPECT_GT(topAfterDrag, 0);
    EXPECT_LT(topAfterDrag, 6);
    EXPECT_EQ(foundSurname.substr(0, 5), "Clast");
}

} // namespace
} // namespace oxbrow
