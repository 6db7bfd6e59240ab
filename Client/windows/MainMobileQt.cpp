// The main window drawn with Qt widgets: toolbar, menus, the account and survey-and-campaign lists,
// the respondent-status list and the status bar. An idle timer plays the part of the platform's
// idle update: it re-reads the controller's lists when they changed and refreshes the enabling of
// every command and the status bar.
#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <QPixmap>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Client/windows/EventGuard.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// Two kinds of text reach the window. The captions, status texts and icon hint go through
// MarkedToUTF8 here, while list entries, cells and column titles are taken as UTF-8 by FromUtf8. A
// new text must use the function that fits its source, or letters outside ASCII come out garbled.
QString FromAnsi(std::string_view text) { return QString::fromStdString(MarkedToUTF8(text)); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The virtual status list: rows are asked of the controller by index.
class TStatusListModel final : public QAbstractTableModel {
public:
    explicit TStatusListModel(TMainMobile& main) : main_(main) {}
    // Qt asks for children of every index, so a valid parent must give 0 rows and columns;
    // otherwise the flat table would look like a tree.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : main_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(main_.Columns().size());
    }
    // Nothing is cached: each cell asks the controller for its whole row again, so a changed
    // setting shows at the next read, even without a reset. Roles other than the display text get
    // an empty value.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const TListRow row = main_.RowData(index.row());
        if (index.column() == 0)
            return FromUtf8(row.Caption);
        // Column 0 is the row's caption, so the sub-items start one column later: column 3 reads
        // SubItems[2]. A row with too few sub-items gives an empty cell.
        const size_t sub = static_cast<size_t>(index.column() - 1);
        return sub < row.SubItems.size() ? FromUtf8(row.SubItems[sub]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        const auto& columns = main_.Columns();
        return section >= 0 && section < static_cast<int>(columns.size()) ? FromUtf8(columns[section].Caption)
                                                                         : QVariant();
    }
    // The controller has already changed its rows when this runs, so nothing stands between the
    // two calls. They make the view drop its state and ask again for the row and column counts.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    TMainMobile& main_;
};

// The connection icons: a green or a grey disc.
QPixmap ConnectionIcon(bool connected) {
    // The centre 12.5 is the middle of pixels 0 to 25. On row 12, pixel 2 gives 110.25 + 0.25 =
    // 110.5, within 121, and is painted; pixel 1 gives 132.5 and stays transparent. The disc thus
    // keeps a clear margin of two pixels.
    QImage image(26, 26, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QColor colour = connected ? QColor(0x2E, 0xA0, 0x43) : QColor(0x9A, 0x9A, 0x9A);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            if ((x - 12.5) * (x - 12.5) + (y - 12.5) * (y - 12.5) <= 11 * 11)
                image.setPixelColor(x, y, colour);
    return QPixmap::fromImage(image);
}

class TQtMainWindow final : public QMainWindow {
public:
    // Builds the actions first, because the toolbar, the menus and the list share the same QAction
    // objects, so enabling one changes it wherever it appears. The first Reload and ApplyTheme
    // come last, since they use nearly every widget made before. The window keeps a reference to
    // main, which must outlive it.
    TQtMainWindow(TMainMobile& main, std::function<void()> closing) : main_(main), closing_(std::move(closing)) {
        setObjectName(QStringLiteral("MainMobile"));
        setWindowTitle(FromAnsi(main.Caption()));
        resize(1024, 700);
        model_ = new TStatusListModel(main_);
        // The model's constructor takes no parent, so ownership is given to the window here;
        // setModel does not take it.
        model_->setParent(this);

        // The number a is at once the TMainAction value and the index into actions_ and
        // ActionNames. The lambda copies it, so each action runs its own command after the loop
        // has ended.
        for (int a = 0; a < maActionCount; ++a) {
            actions_[a] = new QAction(FromAnsi(MainActionCaption(static_cast<TMainAction>(a))), this);
            // A toolbar button shows the action's icon text, the menus its text.
            actions_[a]->setIconText(FromAnsi(MainActionToolbarCaption(static_cast<TMainAction>(a))));
            actions_[a]->setObjectName(QString::fromLatin1(ActionNames[a]));
            connect(actions_[a], &QAction::triggered, this, [this, a] { Run(static_cast<TMainAction>(a)); });
        }

        auto* toolbar = addToolBar(QStringLiteral("ToolBar"));
        toolbar->setObjectName(QStringLiteral("ToolBar1"));
        toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (TMainAction a : {maLoadNewAccountInfo, maSynchronizeAllAccount, maNewRespondentStatus,
                              maEditRespondentStatus, maDeleteRespondentStatus})
            toolbar->addAction(actions_[a]);
        // The menu is a child of the window because QToolButton::setMenu does not take ownership.
        auto* options = new QMenu(FromAnsi(main.OptionsCaption()), this);
        options->setObjectName(QStringLiteral("PMOptions"));
        options->addAction(actions_[maModifyOwnPassword]);
        options->addAction(actions_[maDeleteAccountInfo]);
        options->addAction(actions_[maWhichKB]);
        options->addAction(actions_[maUILanguage]);
        QMenu* appearance = options->addMenu(FromAnsi(main.AppearanceCaption()));
        auto* themes = new QActionGroup(this);
        for (int i = 0; i < ThemeMenuCount; ++i) {
            QAction* theme = appearance->addAction(FromAnsi(ThemeMenuCaption(i)));
            theme->setCheckable(true);
            themes->addAction(theme);
            themeActions_[i] = theme;
            // ApplyTheme runs after the guarded choice and reads the theme back from the
            // controller, so the tick follows the theme really in force and not merely the entry
            // clicked.
            connect(theme, &QAction::triggered, this, [this, i] {
                GuardEvent("Appearance", [this, i] { main_.ChooseTheme(i); });
                ApplyTheme();
            });
        }
        options->addAction(actions_[maHelpContent]);
        options->addAction(actions_[maHelpAbout]);
        auto* optionsButton = new QToolButton(toolbar);
        optionsButton->setObjectName(QStringLiteral("TBOptions"));
        optionsButton->setText(FromAnsi(main.OptionsCaption()));
        optionsButton->setMenu(options);
        optionsButton->setPopupMode(QToolButton::InstantPopup);
        toolbar->addWidget(optionsButton);

        QMenu* file = menuBar()->addMenu(FromAnsi(main.MenuCaption(0)));
        file->addAction(actions_[maLoadNewAccountInfo]);
        file->addAction(actions_[maDeleteAccountInfo]);
        QMenu* sync = menuBar()->addMenu(FromAnsi(main.MenuCaption(1)));
        sync->addAction(actions_[maSynchronizeAllAccount]);
        QMenu* help = menuBar()->addMenu(FromAnsi(main.MenuCaption(2)));
        help->addAction(actions_[maHelpContent]);
        help->addAction(actions_[maHelpAbout]);

        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        auto* lists = new QHBoxLayout();
        accounts_ = new QComboBox(central);
        accounts_->setObjectName(QStringLiteral("CBUAInfo"));
        accounts_->setMinimumWidth(260);
        campaigns_ = new QComboBox(central);
        campaigns_->setObjectName(QStringLiteral("CBSurveyCamp"));
        campaigns_->setMinimumWidth(420);
        lists->addWidget(accounts_);
        lists->addWidget(campaigns_, 1);
        layout->addLayout(lists);
        list_ = new QTableView(central);
        list_->setObjectName(QStringLiteral("LVRespondentStatus"));
        list_->setModel(model_);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->verticalHeader()->hide();
        // With this policy Qt builds the context menu from the actions added to the list itself,
        // so the three commands added next are its whole content.
        list_->setContextMenuPolicy(Qt::ActionsContextMenu);
        for (TMainAction a : {maNewRespondentStatus, maEditRespondentStatus, maDeleteRespondentStatus})
            list_->addAction(actions_[a]);
        layout->addWidget(list_, 1);
        setCentralWidget(central);
        RegisterQtTouchScrolling(list_);

        for (int i = 0; i < 3; ++i) {
            panels_[i] = new QLabel(this);
            panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
            statusBar()->addWidget(panels_[i]);
        }
        pending_ = new QLabel(FromAnsi(main.PendingAnswersCaption()), this);
        pending_->setObjectName(QStringLiteral("PanelSynchro"));
        statusBar()->addPermanentWidget(pending_);
        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("ImgConnection"));
        icon_->setFixedSize(45, 28);
        statusBar()->addPermanentWidget(icon_);

        // QComboBox emits activated only for a choice by the user. Reload can therefore clear,
        // fill and set the boxes without calling SelectAccount or SelectCampaign again.
        connect(accounts_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
            GuardEvent("Account choice", [this, index] { main_.SelectAccount(index); });
            Reload();
        });
        connect(campaigns_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
            GuardEvent("Survey and campaign choice", [this, index] { main_.SelectCampaign(index); });
            Reload();
        });
        // The selection model exists only since setModel above, so this connection must come after
        // it; a later setModel would bring a new selection model without this handler.
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (reloading_)
                return;
            // The controller gets the full set of selected rows at each change, not the
            // difference: adding row 2 to a selected row 0 sends both.
            std::vector<int> rows;
            for (const QModelIndex& index : list_->selectionModel()->selectedRows())
                rows.push_back(index.row());
            main_.SetSelectedRows(std::move(rows));
        });
        connect(list_, &QTableView::doubleClicked, this, [this] { Run(maEditRespondentStatus); });
        list_->horizontalHeader()->setSectionsClickable(true);
        // The controller does the sorting, and Qt's own sorting stays off. Reload then shows the
        // new row order and takes the arrow from the column's ImageIndex.
        connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            GuardEvent("Sorting the list", [this, column] { main_.ColumnClick(column); });
            Reload();
        });

        // Many times a second: a failure is logged, not shown.
        connect(&idle_, &QTimer::timeout, this,
                [this] { GuardEvent("Window update", [this] { IdleUpdate(); }, TEventErrorDisplay::LogOnly); });
        idle_.start(200);
        Reload();
        ApplyTheme();
    }

    // Rebuilds both boxes, the rows, the header and the selection from the controller. The
    // revision is noted before anything is read, so a change made during the rebuild is still
    // noticed by the IdleUpdate at the end.
    void Reload() {
        // While this is set, the selection handler returns at once. Otherwise clearing and
        // restoring the selection below would be written back to the controller as if the user had
        // done it.
        reloading_ = true;
        revision_ = main_.Revision();
        accounts_->clear();
        for (const auto& entry : main_.AccountEntries())
            accounts_->addItem(FromUtf8(entry.Text));
        accounts_->setCurrentIndex(main_.SelectedAccountIndex());
        campaigns_->clear();
        for (const auto& entry : main_.CampaignEntries())
            campaigns_->addItem(FromUtf8(entry.Text));
        campaigns_->setCurrentIndex(main_.SelectedCampaignIndex());
        // The reset comes before the header and selection work, as both need the new columns and
        // rows to exist in the view.
        model_->Reset();
        const auto& columns = main_.Columns();
        QHeaderView* header = list_->horizontalHeader();
        // The arrow is hidden first, so it stays away when no column carries a sort image.
        header->setSortIndicatorShown(false);
        // Wider than 800 pixels, the list gives its first column all but 750 of them.
        LayOutListColumns(*list_, columns, 800, 750);
        for (size_t c = 0; c < columns.size(); ++c) {
            // Header image 2 marks a descending sort, 3 an ascending one.
            if (columns[c].ImageIndex == 2 || columns[c].ImageIndex == 3) {
                header->setSortIndicator(static_cast<int>(c),
                                         columns[c].ImageIndex == 3 ? Qt::AscendingOrder : Qt::DescendingOrder);
                header->setSortIndicatorShown(true);
            }
        }
        list_->clearSelection();
        // Selecting column 0 with the Rows flag takes in the whole row. Each selected row is
        // scrolled to in turn, so with several of them the last one is sure to be in view.
        for (int row : main_.SelectedRows()) {
            list_->selectionModel()->select(model_->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
            list_->scrollTo(model_->index(row, 0));
        }
        reloading_ = false;
        IdleUpdate();
    }

    // Runs at each timer tick and at the end of Reload. When the revision has moved on, it leaves
    // the work to Reload, which calls it again once the lists are up to date; the return keeps the
    // rest from being done twice.
    void IdleUpdate() {
        if (main_.Revision() != revision_) {
            Reload();
            return;
        }
        for (int a = 0; a < maActionCount; ++a)
            actions_[a]->setEnabled(main_.Enabled(static_cast<TMainAction>(a)));
        // Until the controller is ready the commands are already enabled or disabled, but the
        // status bar is left as it is.
        if (!main_.WindowReady())
            return;
        // The current width is passed at each update, so the panels follow a resized window at the
        // next tick.
        const TMainStatusBar bar = main_.StatusBar(statusBar()->width());
        for (int i = 0; i < 3; ++i) {
            panels_[i]->setText(FromAnsi(bar.Texts[i]));
            // A panel never gets narrower than 10 pixels: a width of 0 becomes 10, while 120 stays
            // 120.
            panels_[i]->setFixedWidth(std::max(bar.Widths[i], 10));
        }
        pending_->setVisible(bar.PendingAnswers);
        // The icon is drawn again only when the state changes, not at every tick. The starting
        // value -1 equals neither 0 nor 1, so the first update always draws it.
        if (iconState_ != static_cast<int>(bar.ConnectedIcon)) {
            iconState_ = bar.ConnectedIcon;
            icon_->setPixmap(ConnectionIcon(bar.ConnectedIcon));
            icon_->setToolTip(FromAnsi(main_.ConnectionIconHint(bar.ConnectedIcon)));
        }
    }

    // Ticks the menu entry of the current theme and colours the toolbar to match. If no entry has
    // the index found, all of them end up unticked.
    void ApplyTheme() {
        const int index = ThemeMenuIndex(main_.Theme());
        for (int i = 0; i < ThemeMenuCount; ++i)
            themeActions_[i]->setChecked(i == index);
        static const struct {
            const char* Set;
            const char* Colour;
        } colours[] = {{"white", "#ffffff"}, {"blue", "#dce8f7"},   {"black", "#3a3a3a"},  {"grey", "#e0e0e0"},
                       {"orange", "#fbe3c8"}, {"pink", "#f8d9e6"}, {"yellow", "#fbf3c4"}, {"green", "#d8efd8"}};
        // The theme's picture set is looked up by name in the table above. A name that is not
        // there leaves the toolbar's style unchanged.
        const std::string set = ThemePictureSet(main_.Theme());
        for (const auto& c : colours)
            if (set == c.Set) {
                const bool dark = set == "black";
                // A command that cannot run shows its caption dimmed.
                findChild<QToolBar*>(QStringLiteral("ToolBar1"))
                    ->setStyleSheet(QStringLiteral("QToolBar { background: %1; } QToolButton { color: %2; } "
                                                   "QToolButton:disabled { color: %3; }")
                                        .arg(QString::fromLatin1(c.Colour), dark ? "white" : "black",
                                             dark ? "#7c7c7c" : "#a0a0a0"));
            }
    }

    // The two steps are guarded separately, so the lists are read again even when the command
    // failed halfway. ActionNames supplies the title under which a failure of the command is
    // reported.
    void Run(TMainAction action) {
        GuardEvent(ActionNames[action], [this, action] { main_.Execute(action); });
        GuardEvent("Window update", [this] { Reload(); }, TEventErrorDisplay::LogOnly);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The timer stops first, so no tick refreshes the window while FormClose is at work.
        idle_.stop();
        // What can be saved is saved, whatever failed; when something could not be, the user may
        // keep the window open and close it again later.
        bool mayClose = true;
        GuardEvent("Closing", [this, &mayClose] { mayClose = main_.FormClose(); });
        if (!mayClose) {
            event->ignore();
            // The window stays open, so the timer must run again; without it the commands and the
            // status bar would no longer follow the controller.
            idle_.start(200);
            return;
        }
        // The callback may be empty, as when the window is created with nullptr, and calling an
        // empty std::function throws. It runs only once closing has been agreed.
        if (closing_)
            GuardEvent("Closing", closing_);
        event->accept();
    }

private:
    // The order must match TMainAction, since the constructor and Run index this table by action.
    // The names are also the object names by which findChild finds an action, so changing one
    // breaks such lookups.
    static constexpr const char* ActionNames[maActionCount] = {
        "TALoadNewAccountInfo", "TASynchronizeAllAccount", "TAPostAllLog",       "TADeleteAccountInfo",
        "TANewRespondentStatus", "TAEditRespondentStatus", "TADeleteRespondentSatus", "TAModifyOwnPassword",
        "TAWhichKB",            "TAUILanguage",           "TAHelpContent",      "TAHelpAbout"};

    TMainMobile& main_;
    std::function<void()> closing_;
    TStatusListModel* model_ = nullptr;
    QAction* actions_[maActionCount] = {};
    QAction* themeActions_[ThemeMenuCount] = {};
    QComboBox* accounts_ = nullptr;
    QComboBox* campaigns_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* panels_[3] = {};
    QLabel* pending_ = nullptr;
    QLabel* icon_ = nullptr;
    QTimer idle_;
    // The controller revision that the lists on screen were built from.
    uint64_t revision_ = 0;
    int iconState_ = -1;
    bool reloading_ = false;
};

} // namespace

// The window has no parent, so the caller owns it and must delete it before main goes away. An
// empty closing is allowed.
QMainWindow* CreateQtMainWindow(TMainMobile& main, std::function<void()> closing) {
    return new TQtMainWindow(main, std::move(closing));
}

} // namespace oxbrow
