// The survey window drawn with Qt widgets: the embedded browser (Qt WebEngine) showing the local
// survey server's pages, and below it the panel of the contact's other answers. What a page opens
// in a new window (its printable pages) comes in a window of its own that prints, and the
// documents a page offers are saved where the user says.
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

#include "Client/windows/EventGuard.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"

namespace oxbrow {

namespace {

// For texts that still need MarkedToUTF8, such as captions and resource texts; FromUtf8 is for
// those already in UTF-8, such as the campaign entries.
QString FromAnsi(std::string_view text) { return QString::fromStdString(MarkedToUTF8(text)); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Holds no rows of its own: each question of the table is passed on to the window, so the model is
// right only if Reset follows every change of the window's rows or columns.
class TContactListModel final : public QAbstractTableModel {
public:
    explicit TContactListModel(TSurveyWindow& window) : window_(window) {}
    // A table has no rows below a cell, so a valid parent gives 0; columnCount does the same.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : window_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(window_.Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Each cell fetches its whole row, and RowData takes the server's lock for it, so the
        // table must not be made to read cells while this thread holds that lock.
        const TListRow row = window_.RowData(index.row());
        if (index.column() == 0)
            return QString::fromStdString(row.Caption);
        // Column 0 is the caption and the others are sub-items shifted by one: column 3 reads
        // SubItems[2]. A row shorter than the columns gives empty cells.
        const size_t sub = static_cast<size_t>(index.column() - 1);
        return sub < row.SubItems.size() ? QString::fromStdString(row.SubItems[sub]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Read afresh on each call, because the columns change between the standard set and a
        // campaign's data view; the range check covers a section left over from a wider set.
        const auto& columns = window_.Columns();
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(columns.size()))
            return {};
        return QString::fromStdString(columns[section].Caption);
    }
    void Reset() {
        // Nothing happens between the two calls since the window's data has already changed; the
        // pair makes the table drop what it knew and ask for rows, columns and headers again.
        beginResetModel();
        endResetModel();
    }

private:
    TSurveyWindow& window_;
};

// The survey window's web page: the page's own alerts and confirmations come in the client's
// message box titled by the survey (a prompt in an input box with that title), and its script
// errors are logged. A new window that the page opens (the print button posts the form into one)
// is a window of its own above the survey window.
class TSurveyPage final : public QWebEnginePage {
public:
    TSurveyPage(TSurveyWindow& window, QObject* parent) : QWebEnginePage(parent), window_(window) {}
    // Compared by address. The pages of the print windows are built with the same window, so their
    // downloads belong to it as well.
    bool BelongsTo(const TSurveyWindow& window) const { return &window == &window_; }

protected:
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptAlert(const QUrl&, const QString& message) override {
        GuardEvent("Survey page message", [&] { window_.ShowPageAlert(message.toStdString()); });
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        // Starts as false and changes only once the box has answered, so a failure on the way
        // counts as Cancel for the page's script.
        bool confirmed = false;
        GuardEvent("Survey page message", [&] { confirmed = window_.ShowPageConfirm(message.toStdString()); });
        return confirmed;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue, QString* result) override {
        bool accepted = false;
        GuardEvent("Survey page message", [&] {
            const QString text = QInputDialog::getText(QWebEngineView::forPage(this), FromAnsi(window_.Caption()),
                                                       message, QLineEdit::Normal, defaultValue, &accepted);
            // The result is written only on OK; an empty text confirmed with OK is still an
            // accepted answer, told apart from Cancel by the return value.
            if (accepted && result != nullptr)
                *result = text;
        });
        return accepted;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        // Only errors pass; the page's warnings and plain console output are dropped.
        if (level != ErrorMessageLevel)
            return;
        const std::string text =
            (source + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + message).toStdString();
        GuardEvent("Survey page", [&] { window_.PageScriptError(text); }, TEventErrorDisplay::LogOnly);
    }

private:
    TSurveyWindow& window_;
};

// A window of its own for a page the survey page opened: the printable pages, with the buttons
// Print (the printer dialog, portrait, margins of 15, 15, 15 and 10 mm) and Close. It belongs to
// the survey window, which closes it when it closes itself.
class TPageWindow final : public QWidget {
public:
    // Qt::Window makes it a separate window although it has an owner. As a child it is destroyed
    // with the owner, and the survey window can find it among its children when it closes.
    TPageWindow(TSurveyWindow& window, QWidget* owner) : QWidget(owner, Qt::Window) {
        setObjectName(QStringLiteral("PageWindow"));
        // Closing destroys the window, its browser and its page, so nobody may keep a pointer to
        // it after that.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(FromAnsi(window.Caption()));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new QWebEngineView(this);
        view_->setObjectName(QStringLiteral("PageBrowser"));
        // The same page class as in the survey window, so messages, script errors and further new
        // windows behave alike here.
        page_ = new TSurveyPage(window, view_);
        view_->setPage(page_);
        layout->addWidget(view_, 1);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* print = new QPushButton(FromAnsi(InterfaceText("Print")), this);
        print->setObjectName(QStringLiteral("BtnPrint"));
        buttons->addWidget(print);
        auto* close = new QPushButton(FromAnsi(TSurveyWindow::CloseText()), this);
        close->setObjectName(QStringLiteral("BtnClose"));
        buttons->addWidget(close);
        buttons->setContentsMargins(8, 8, 8, 8);
        layout->addLayout(buttons);
        connect(print, &QPushButton::clicked, this, [this] { Print(); });
        // The page's own window.print().
        connect(view_, &QWebEngineView::printRequested, this, [this] { Print(); });
        // The printer is released whether printing succeeded or not, which also lets Print start
        // again.
        connect(view_, &QWebEngineView::printFinished, this, [this](bool) { printer_.reset(); });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        // Raised when the page's script calls window.close().
        connect(page_, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
        resize(900, 700);
    }
    QWebEnginePage* Page() const { return page_; }

private:
    void Print() {
        GuardEvent("Printing the pages", [this] {
            // A printer that is still held marks a running job, so a second click does not start
            // another or replace the printer in use.
            if (printer_ != nullptr)
                return; // the pages are being printed
            // Kept in a local until the dialog is accepted: after Cancel it is destroyed, printer_
            // stays null and the next click can try again.
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setPageOrientation(QPageLayout::Portrait);
            printer->setPageMargins(QMarginsF(15, 15, 15, 10), QPageLayout::Millimeter);
            QPrintDialog dialog(printer.get(), this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            // view_->print returns before the pages are done, so the printer has to live on in the
            // member until printFinished.
            printer_ = std::move(printer);
            view_->print(printer_.get());
        });
    }

    QWebEngineView* view_ = nullptr;
    TSurveyPage* page_ = nullptr;
    std::unique_ptr<QPrinter> printer_; // until the engine has printed into it
};

// Qt loads the requested content into the page returned here; null means that no window opens. The
// requested type is ignored, so tabs and dialogs get the same kind of window. Defined after
// TPageWindow because it needs the complete class.
QWebEnginePage* TSurveyPage::createWindow(WebWindowType) {
    QWebEnginePage* page = nullptr;
    GuardEvent("New browser window", [&] {
        QWebEngineView* view = QWebEngineView::forPage(this);
        // The owner is the window that shows the calling page: the survey window, or another page
        // window if the call came from there, which then takes this one along when it is
        // destroyed.
        auto* opened = new TPageWindow(window_, view != nullptr ? view->window() : nullptr);
        opened->show();
        page = opened->Page();
    });
    return page;
}

// Keeps only widgets and layout state. A user's action goes to the TSurveyWindow, and Refresh then
// reads everything back from it, so no handler changes the widgets to match on its own.
class TQtSurveyWindow final : public QDialog, public ISurveyWindowView {
public:
    explicit TQtSurveyWindow(TSurveyWindow& window) : window_(window), model_(window) {
        setObjectName(QStringLiteral("LocalHTMLEngine"));
        // The flags are listed in full, so the window has a title, close and maximize buttons but
        // no minimize button.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new QSplitter(Qt::Vertical, this);
        splitter->setObjectName(QStringLiteral("Splitter"));
        // Neither part can be dragged down to nothing, so the panel's button and the close button
        // stay within reach.
        splitter->setChildrenCollapsible(false);
        splitter_ = splitter;
        browser_ = new QWebEngineView(splitter);
        browser_->setObjectName(QStringLiteral("EmbeddedWB1"));
        browser_->setPage(new TSurveyPage(window_, browser_));
        // Sets the normal size after each load, so a zoom made on one page does not carry over to
        // the next.
        connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { browser_->setZoomFactor(1.0); });
        // A document the page offers (an attachment of the local server) is saved where the user
        // says; the profile tells every window, so each takes only its own pages' downloads.
        connect(browser_->page()->profile(), &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest* download) {
                    GuardEvent("Document download", [this, download] { SaveDownload(*download); });
                });

        panel2_ = new QWidget(splitter);
        panel2_->setObjectName(QStringLiteral("Panel2"));
        auto* bottom = new QVBoxLayout(panel2_);
        label_ = new QPushButton(FromAnsi(TSurveyWindow::PanelText()), panel2_);
        label_->setObjectName(QStringLiteral("LbSetSurvey"));
        label_->setFlat(true);
        connect(label_, &QPushButton::clicked, this, [this] {
            GuardEvent("Other answers panel", [this] { window_.TogglePanel(); });
            Refresh();
        });
        bottom->addWidget(label_, 0, Qt::AlignLeft);
        setSurvey_ = new QWidget(panel2_);
        setSurvey_->setObjectName(QStringLiteral("PSetSurvey"));
        auto* panelLayout = new QVBoxLayout(setSurvey_);
        auto* tools = new QHBoxLayout();
        for (int a = 0; a < saActionCount; ++a) {
            buttons_[a] = new QToolButton(setSurvey_);
            buttons_[a]->setObjectName(QStringLiteral("ToolButton%1").arg(a + 1));
            // The captions may contain a menu-style mark for the access key, which is removed:
            // "&New" becomes "New".
            buttons_[a]->setText(FromAnsi(TSurveyWindow::ActionCaption(static_cast<TSurveyAction>(a))).remove('&'));
            connect(buttons_[a], &QToolButton::clicked, this, [this, a] {
                GuardEvent("Other answers", [this, a] { window_.Execute(static_cast<TSurveyAction>(a)); });
                Refresh();
            });
            tools->addWidget(buttons_[a]);
        }
        campaigns_ = new QComboBox(setSurvey_);
        campaigns_->setObjectName(QStringLiteral("CBSurveyCAmp"));
        tools->addWidget(campaigns_, 1);
        panelLayout->addLayout(tools);
        // The activated signal comes only from the user's choice, not from the clear and
        // setCurrentIndex in Refresh, so refilling the box does not choose a campaign again.
        connect(campaigns_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
            GuardEvent("Campaign choice", [this, index] { window_.ChooseCampaign(index); });
            Refresh();
        });
        list_ = new QTableView(setSurvey_);
        list_->setObjectName(QStringLiteral("LVRespondentStatus"));
        list_->setModel(&model_);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->verticalHeader()->hide();
        // Connected after setModel, because that call creates the selection model; setting another
        // model would replace it and lose this connection.
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // Changes caused by a refill are not the user's, so they must not overwrite the
            // window's selection.
            if (refreshing_)
                return;
            std::vector<int> rows;
            for (const QModelIndex& index : list_->selectionModel()->selectedRows())
                rows.push_back(index.row());
            window_.SetSelectedRows(std::move(rows));
            // Only the buttons are updated here: a full Refresh would reset the model and drop the
            // selection just made.
            UpdateButtons();
        });
        connect(list_, &QTableView::doubleClicked, this, [this] {
            // Execute tests the action itself, so a double click with several rows selected does
            // nothing.
            GuardEvent("Other answers", [this] { window_.Execute(saEditRespondentStatus); });
            Refresh();
        });
        RegisterQtTouchScrolling(list_);
        panelLayout->addWidget(list_, 1);
        bottom->addWidget(setSurvey_, 1);
        auto* panel1 = new QHBoxLayout();
        panel1->addStretch(1);
        close_ = new QPushButton(FromAnsi(TSurveyWindow::CloseText()), panel2_);
        close_->setObjectName(QStringLiteral("BtnClose"));
        // Closing a visible QDialog rejects it and so raises finished; this button, the title bar
        // and CloseWindow thus all reach the cleanup below.
        connect(close_, &QPushButton::clicked, this, [this] { close(); });
        panel1->addWidget(close_);
        panel1->addSpacing(80);
        bottom->addLayout(panel1);
        splitter->setStretchFactor(0, 1);
        layout->addWidget(splitter);
        // The window forgets its survey and status whatever else fails.
        connect(this, &QDialog::finished, this, [this] {
            GuardEvent("Closing the survey", [this] {
                // The page windows go first, while the survey is still known. They are picked by
                // dynamic_cast because the class has no Q_OBJECT for findChildren to tell it by;
                // only direct children are needed, since deeper ones are destroyed with their
                // owners.
                for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (auto* opened = dynamic_cast<TPageWindow*>(child))
                        opened->close();
                window_.FormClose();
            });
        });
        // Done when all widgets exist, because from here on the window may call Refresh or
        // Navigate.
        window_.SetView(this);
        resize(1024, 768);
    }
    // Detaches the view, so functions of the window that check view_ find null and not a destroyed
    // object.
    ~TQtSurveyWindow() override { window_.SetView(nullptr); }

    void Navigate(const std::string& address) override { browser_->setUrl(QUrl(QString::fromStdString(address))); }
    void ShowWindow(bool modal) override {
        Refresh();
        // A status opened from the list arrives here with the window already on screen; it must
        // not start a second exec loop inside the first.
        if (isVisible())
            return;
        if (modal) {
            // Set before showing, since a change of modality has no effect on a visible window.
            // exec then returns when the dialog has closed.
            setWindowModality(Qt::ApplicationModal);
            showMaximized();
            exec();
        } else {
            showMaximized();
        }
    }
    void CloseWindow() override { close(); }
    void Refresh() override {
        // Set for the whole refill, so that the selection handler ignores what the model reset
        // causes.
        refreshing_ = true;
        setWindowTitle(FromAnsi(window_.Caption()));
        label_->setVisible(window_.PanelButtonVisible());
        // Without a page to show, the contact's list takes the window.
        browser_->setVisible(window_.PageShown() || !window_.PanelButtonVisible());
        setSurvey_->setVisible(window_.ListShown());
        QFont font = label_->font();
        // Bold marks the panel as open; the underline makes the flat button look like a link.
        font.setBold(window_.PanelOpen());
        font.setUnderline(true);
        label_->setFont(font);
        // Filled before the index is set, since the first item added to an empty box becomes
        // current by itself. Index -1 leaves the box without a choice.
        campaigns_->clear();
        for (const auto& entry : window_.CampaignEntries())
            campaigns_->addItem(FromUtf8(entry.Text));
        campaigns_->setCurrentIndex(window_.ChosenCampaignIndex());
        model_.Reset();
        // Wider than 780 pixels, the list gives its first column all but 730 of them.
        LayOutListColumns(*list_, window_.Columns(), 780, 730);
        // Called after the visibility changes above, because the sizes it computes depend on which
        // widgets are shown.
        LayOutPanel();
        refreshing_ = false;
        UpdateButtons();
    }
    // Queued even when called on the main thread, so the function runs after the current event.
    // This object is the context: Qt drops the call if the view is destroyed first.
    void Post(std::function<void()> function) override {
        QMetaObject::invokeMethod(
            this, [function = std::move(function)] { GuardEvent("Survey window", function); }, Qt::QueuedConnection);
    }

private:
    // The other-answers panel under the page: open, it takes back the height it had when it was
    // last closed (400 pixels at first) and the splitter moves it; closed, it is as high as its
    // button and the close button, and the splitter stays.
    void LayOutPanel() {
        // Open means that page and list share the window; when the list alone fills it, there is
        // nothing to divide.
        const bool open = window_.ListShown() && window_.PageShown();
        // Refresh comes often, so an unchanged state leaves the splitter alone and the height the
        // user has dragged is kept.
        if (panelLaidOut_ && open == panelLaidOpen_)
            return;
        // Applies pending layout changes first, so the sizes read below take account of widgets
        // just shown or hidden.
        if (layout() != nullptr)
            layout()->activate();
        const QList<int> sizes = splitter_->sizes();
        const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : splitter_->height();
        if (open) {
            // With 760 pixels in all and a remembered height of 400, the page gets 360. If the
            // total is below the panel's height the page is given 0, never a negative size, and
            // QSplitter fits the sizes to the room there is.
            splitter_->setSizes({std::max(0, total - panelHeight_), panelHeight_});
        } else {
            // Remembered only when going from open to closed; without this test the first layout
            // would replace the starting 400 with the height of a panel that was never open.
            if (panelLaidOut_ && panelLaidOpen_ && sizes.size() == 2 && sizes[1] > 0)
                panelHeight_ = sizes[1];
            // Read after the list has been hidden, so it covers only the two buttons: with a hint
            // of 60 out of 760, the page gets 700.
            const int closed = panel2_->minimumSizeHint().height();
            splitter_->setSizes({std::max(0, total - closed), closed});
        }
        // Handle 1 lies between the two parts; handle 0 of a QSplitter is always hidden. Disabled,
        // it keeps the user from dragging a closed panel.
        if (QSplitterHandle* handle = splitter_->handle(1))
            handle->setEnabled(open);
        panelLaidOut_ = true;
        panelLaidOpen_ = open;
    }

    void SaveDownload(QWebEngineDownloadRequest& download) {
        const auto* page = dynamic_cast<const TSurveyPage*>(download.page());
        // Each window connected to the profile gets the signal, so requests from other windows'
        // pages are left to them, as are those already accepted or cancelled.
        if (page == nullptr || !page->BelongsTo(window_) || download.state() != QWebEngineDownloadRequest::DownloadRequested)
            return;
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        // Placed over the window that shows the page, which may be a print window and not this
        // one.
        QFileDialog dialog(QWebEngineView::forPage(page) != nullptr ? QWebEngineView::forPage(page)->window() : this,
                           FromAnsi(InterfaceText("Save the document")));
        dialog.setObjectName(QStringLiteral("SaveDocumentDialog"));
        // Set before the other properties, because Qt may otherwise have prepared the native
        // dialog already.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Suggests the name sent with the download, in the user's download folder or, if there is
        // none, in the home folder.
        dialog.selectFile(QDir(folder).filePath(download.downloadFileName()));
        // Cancelled explicitly, so that the request does not stay open after the user has
        // declined.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            download.cancel();
            return;
        }
        const QFileInfo target(dialog.selectedFiles().front());
        // Directory and name can be set only before accept. Choosing /home/me/form.pdf gives the
        // directory /home/me and the name form.pdf.
        download.setDownloadDirectory(target.absolutePath());
        download.setDownloadFileName(target.fileName());
        // Connected before accept, so no change of state is missed. The path is copied into the
        // function, which runs after this method has returned; only an interruption is logged.
        connect(&download, &QWebEngineDownloadRequest::stateChanged, this,
                [name = target.absoluteFilePath()](QWebEngineDownloadRequest::DownloadState state) {
                    if (state == QWebEngineDownloadRequest::DownloadInterrupted)
                        RootLog(TLogLevel::Error, "The document was not saved: " + name.toStdString());
                });
        download.accept();
    }

    // Asks the same rule that Execute applies, so a button is enabled exactly when its action
    // would be carried out.
    void UpdateButtons() {
        for (int a = 0; a < saActionCount; ++a)
            buttons_[a]->setEnabled(window_.Enabled(static_cast<TSurveyAction>(a)));
    }

    TSurveyWindow& window_;
    TContactListModel model_;
    QSplitter* splitter_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QWidget* panel2_ = nullptr;
    // Starts at 400 and changes only in LayOutPanel, when an open panel is closed.
    int panelHeight_ = 400; // the open panel's height, remembered while it is closed
    // False until the first LayOutPanel, which therefore sets the sizes even though the closed
    // state equals the initial value of panelLaidOpen_.
    bool panelLaidOut_ = false;
    bool panelLaidOpen_ = false;
    QPushButton* label_ = nullptr;
    QWidget* setSurvey_ = nullptr;
    QToolButton* buttons_[saActionCount] = {};
    QComboBox* campaigns_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* close_ = nullptr;
    bool refreshing_ = false;
};

} // namespace

// The caller owns the view. The TSurveyWindow must outlive it, because the view's destructor still
// calls SetView on it.
std::unique_ptr<ISurveyWindowView> CreateQtSurveyWindowView(TSurveyWindow& window) {
    return std::make_unique<TQtSurveyWindow>(window);
}

} // namespace oxbrow
