// The survey window drawn with Qt widgets: the embedded browser (Qt WebEngine) showing the local
// survey server's pages, and below it the panel of the contact's other answers.
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "Client/windows/EventGuard.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

QString FromAnsi(std::string_view text) { return QString::fromStdString(MarkedToUTF8(text)); }

class TContactListModel final : public QAbstractTableModel {
public:
    explicit TContactListModel(TSurveyWindow& window) : window_(window) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : window_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(window_.Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const TListRow row = window_.RowData(index.row());
        if (index.column() == 0)
            return QString::fromStdString(row.Caption);
        const size_t sub = static_cast<size_t>(index.column() - 1);
        return sub < row.SubItems.size() ? QString::fromStdString(row.SubItems[sub]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const auto& columns = window_.Columns();
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(columns.size()))
            return {};
        return QString::fromStdString(columns[section].Caption);
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    TSurveyWindow& window_;
};

// The survey window's web page: the page's own alerts and confirmations come in the client's
// message box titled by the survey (a prompt in an input box with that title), and its script
// errors are logged.
class TSurveyPage final : public QWebEnginePage {
public:
    TSurveyPage(TSurveyWindow& window, QObject* parent) : QWebEnginePage(parent), window_(window) {}

protected:
    void javaScriptAlert(const QUrl&, const QString& message) override {
        GuardEvent("Survey page message", [&] { window_.ShowPageAlert(message.toStdString()); });
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        bool confirmed = false;
        GuardEvent("Survey page message", [&] { confirmed = window_.ShowPageConfirm(message.toStdString()); });
        return confirmed;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue, QString* result) override {
        bool accepted = false;
        GuardEvent("Survey page message", [&] {
            const QString text = QInputDialog::getText(QWebEngineView::forPage(this), FromAnsi(window_.Caption()),
                                                       message, QLineEdit::Normal, defaultValue, &accepted);
            if (accepted && result != nullptr)
                *result = text;
        });
        return accepted;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        if (level != ErrorMessageLevel)
            return;
        const std::string text =
            (source + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + message).toStdString();
        GuardEvent("Survey page", [&] { window_.PageScriptError(text); }, TEventErrorDisplay::LogOnly);
    }

private:
    TSurveyWindow& window_;
};

class TQtSurveyWindow final : public QDialog, public ISurveyWindowView {
public:
    explicit TQtSurveyWindow(TSurveyWindow& window) : window_(window), model_(window) {
        setObjectName(QStringLiteral("LocalHTMLEngine"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new QSplitter(Qt::Vertical, this);
        splitter->setObjectName(QStringLiteral("Splitter"));
        browser_ = new QWebEngineView(splitter);
        browser_->setObjectName(QStringLiteral("EmbeddedWB1"));
        browser_->setPage(new TSurveyPage(window_, browser_));
        connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { browser_->setZoomFactor(1.0); });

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
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (refreshing_)
                return;
            std::vector<int> rows;
            for (const QModelIndex& index : list_->selectionModel()->selectedRows())
                rows.push_back(index.row());
            window_.SetSelectedRows(std::move(rows));
            UpdateButtons();
        });
        connect(list_, &QTableView::doubleClicked, this, [this] {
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
        connect(close_, &QPushButton::clicked, this, [this] { close(); });
        panel1->addWidget(close_);
        panel1->addSpacing(80);
        bottom->addLayout(panel1);
        splitter->setStretchFactor(0, 1);
        layout->addWidget(splitter);
        // The window forgets its survey and status whatever else fails.
        connect(this, &QDialog::finished, this,
                [this] { GuardEvent("Closing the survey", [this] { window_.FormClose(); }); });
        window_.SetView(this);
        resize(1024, 768);
    }
    ~TQtSurveyWindow() override { window_.SetView(nullptr); }

    void Navigate(const std::string& address) override { browser_->setUrl(QUrl(QString::fromStdString(address))); }
    void ShowWindow(bool modal) override {
        Refresh();
        if (isVisible())
            return;
        if (modal) {
            setWindowModality(Qt::ApplicationModal);
            showMaximized();
            exec();
        } else {
            showMaximized();
        }
    }
    void CloseWindow() override { close(); }
    void Refresh() override {
        refreshing_ = true;
        setWindowTitle(FromAnsi(window_.Caption()));
        label_->setVisible(window_.PanelButtonVisible());
        // Without a page to show, the contact's list takes the window.
        browser_->setVisible(window_.PageShown() || !window_.PanelButtonVisible());
        setSurvey_->setVisible(window_.ListShown());
        QFont font = label_->font();
        font.setBold(window_.PanelOpen());
        font.setUnderline(true);
        label_->setFont(font);
        campaigns_->clear();
        for (const auto& entry : window_.CampaignEntries())
            campaigns_->addItem(FromAnsi(entry.Text));
        campaigns_->setCurrentIndex(window_.ChosenCampaignIndex());
        model_.Reset();
        // Wider than 780 pixels, the list gives its first column all but 730 of them.
        LayOutListColumns(*list_, window_.Columns(), 780, 730);
        refreshing_ = false;
        UpdateButtons();
    }
    void Post(std::function<void()> function) override {
        QMetaObject::invokeMethod(
            this, [function = std::move(function)] { GuardEvent("Survey window", function); }, Qt::QueuedConnection);
    }

private:
    void UpdateButtons() {
        for (int a = 0; a < saActionCount; ++a)
            buttons_[a]->setEnabled(window_.Enabled(static_cast<TSurveyAction>(a)));
    }

    TSurveyWindow& window_;
    TContactListModel model_;
    QWebEngineView* browser_ = nullptr;
    QWidget* panel2_ = nullptr;
    QPushButton* label_ = nullptr;
    QWidget* setSurvey_ = nullptr;
    QToolButton* buttons_[saActionCount] = {};
    QComboBox* campaigns_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* close_ = nullptr;
    bool refreshing_ = false;
};

} // namespace

std::unique_ptr<ISurveyWindowView> CreateQtSurveyWindowView(TSurveyWindow& window) {
    return std::make_unique<TQtSurveyWindow>(window);
}

} // namespace oxbrow
