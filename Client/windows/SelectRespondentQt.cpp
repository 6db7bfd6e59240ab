// The respondent chooser drawn with Qt widgets: a group list, a field list with a search field,
// and a multi-select list whose header sorts.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Client/windows/EventGuard.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SelectRespondent.h"
#include "session/Workstation.h"

namespace oxbrow {

namespace {

// A character typed in the list searches the chosen field for it.
class TListKeySearch final : public QObject {
public:
    // The filter is a child of the list, so it goes with the list when the dialog is destroyed; it
    // must not outlive the form it refers to.
    TListKeySearch(QWidget* list, TSelectNewRespondent& form) : QObject(list), form_(form) {
        list->installEventFilter(this);
    }

protected:
    // Arrow keys have no text, and Escape and Enter give control characters, so these go on to the
    // list and the dialog. A printable character, the space among them, goes to the form instead,
    // and returning true keeps it from the list, whose own keyboard search would otherwise move
    // the current row as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // The empty test comes first because at(0) needs a character to read.
        if (text.isEmpty() || !text.at(0).isPrint())
            return QObject::eventFilter(watched, event);
        GuardEvent("Respondent search", [this, &text] { form_.KeyPress(text.at(0).unicode()); });
        return true;
    }

private:
    TSelectNewRespondent& form_;
};

// The widget pointers are good just while ShowModal runs, as the widgets belong to its local
// dialog; dialog_ tells Refresh whether they may be used.
class TQtSelectRespondentView final : public ISelectRespondentView {
public:
    // Builds the widgets, fills them through Refresh, connects them to the form's events and then
    // blocks in the dialog's own event loop. The result is left in the form, as OkClick or
    // CancelClick, and not in the value of exec.
    void ShowModal(TSelectNewRespondent& form) override {
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("SelectNewRespondent"));
        dialog.setWindowTitle(WordedCaption(SelectRespondentCaption));
        auto* layout = new QVBoxLayout(&dialog);
        auto* top = new QHBoxLayout();
        groups_ = new QComboBox(&dialog);
        groups_->setObjectName(QStringLiteral("CBGroups"));
        // Filled once, in the order of Groups(), so a position in the box is the index SelectGroup
        // expects. Refresh moves the current entry but does not refill this box.
        for (const auto& entry : form.Groups())
            groups_->addItem(QString::fromStdString(entry.Text));
        fields_ = new QComboBox(&dialog);
        fields_->setObjectName(QStringLiteral("cbField"));
        search_ = new QLineEdit(&dialog);
        search_->setObjectName(QStringLiteral("EdSearch"));
        top->addWidget(groups_, 2);
        top->addWidget(fields_, 1);
        top->addWidget(search_, 1);
        layout->addLayout(top);
        list_ = new QTreeWidget(&dialog);
        list_->setObjectName(QStringLiteral("LVRespondent"));
        list_->setRootIsDecorated(false);
        list_->setSelectionMode(form.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->header()->setSectionsClickable(true);
        layout->addWidget(list_, 1);
        RegisterQtTouchScrolling(list_);
        new TListKeySearch(list_, form); // owned by the list
        OnFieldEntered(search_, [] { ShowTouchKeyboard(); });
        auto* buttons = new QHBoxLayout();
        auto* ok = new QPushButton(WordedCaption("OK"), &dialog);
        ok->setObjectName(QStringLiteral("BtnOK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(WordedCaption("Cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        // Must be set before the first Refresh, which returns at once while it is null.
        dialog_ = &dialog;
        Refresh(form);

        // The two boxes use activated and the search field textEdited: these signals come from the
        // user alone, so Refresh can set the boxes without calling back into the form.
        QObject::connect(groups_, &QComboBox::activated, &dialog, [&form](int index) { form.SelectGroup(index); });
        QObject::connect(fields_, &QComboBox::activated, &dialog, [&form](int index) { form.SelectSearchField(index); });
        QObject::connect(search_, &QLineEdit::textEdited, &dialog,
                         [&form](const QString& text) { form.Search(text.toStdU16String()); });
        QObject::connect(list_->header(), &QHeaderView::sectionClicked, &dialog,
                         [&form](int column) { form.ColumnClick(column); });
        // This signal also fires when code changes the selection, hence the filling_ test. Rows
        // are gathered from top to bottom, so the form gets them ascending, whatever order the
        // user clicked them in.
        QObject::connect(list_, &QTreeWidget::itemSelectionChanged, &dialog, [&form, this] {
            if (filling_)
                return;
            std::vector<int> rows;
            for (int i = 0; i < list_->topLevelItemCount(); ++i)
                if (list_->topLevelItem(i)->isSelected())
                    rows.push_back(i);
            form.SetSelection(std::move(rows));
        });
        // A double click counts as OK on the current selection. The result is set before accept,
        // which does not emit rejected, so CancelClick cannot overwrite it.
        QObject::connect(list_, &QTreeWidget::itemDoubleClicked, &dialog, [&] {
            form.OkClick();
            dialog.accept();
        });
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            form.OkClick();
            dialog.accept();
        });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.reject(); });
        // The Cancel button, Escape and the close box all end in rejected, so this one connection
        // reports each of them to the form.
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] { form.CancelClick(); });
        dialog.setWindowState(Qt::WindowMaximized);
        dialog.exec();
        // The widgets die when this method returns; from here a Refresh finds null and does
        // nothing.
        dialog_ = nullptr;
    }

    void Refresh(TSelectNewRespondent& form) override {
        if (dialog_ == nullptr)
            return;
        // Clearing the list and selecting rows emit itemSelectionChanged. Unguarded, the handler
        // would write a half-restored selection back: with rows 0 and 1 to restore, selecting row
        // 0 would replace the form's vector by {0} while the loop below still walks it.
        filling_ = true;
        groups_->setCurrentIndex(form.SelectedGroup());
        fields_->clear();
        for (const auto& [caption, column] : form.SearchFields())
            fields_->addItem(QString::fromStdString(caption), column);
        // A form without a chosen field (-1) is shown with the first field.
        fields_->setCurrentIndex(form.SelectedSearchField() < 0 ? 0 : form.SelectedSearchField());
        QStringList headers;
        for (const auto& column : form.Columns())
            headers << QString::fromStdString(column.Caption);
        list_->setColumnCount(int(headers.size()));
        list_->setHeaderLabels(headers);
        // A column is never narrower than its caption (and the sort mark beside it).
        for (int c = 0; c < int(form.Columns().size()); ++c)
            list_->header()->resizeSection(
                c, std::max(form.Columns()[size_t(c)].Width, list_->header()->sectionSizeHint(c)));
        // The header just draws the mark. Sorting by the widget itself is not switched on, since
        // the rows must stay in the form's order for their numbers to match.
        const int sortColumn = form.SortColumn();
        list_->header()->setSortIndicatorShown(sortColumn >= 0);
        if (sortColumn >= 0)
            list_->header()->setSortIndicator(sortColumn, form.SortDirection() > 0 ? Qt::AscendingOrder
                                                                                    : Qt::DescendingOrder);
        list_->clear();
        for (int row = 0; row < form.RowCount(); ++row) {
            // The caption fills column 0 and SubItems[0] column 1, so a text at SubItems[n] stands
            // in column n + 1.
            const TListRow data = form.Row(row);
            QStringList texts{QString::fromStdString(data.Caption)};
            for (const std::string& text : data.SubItems)
                texts << QString::fromStdString(text);
            list_->addTopLevelItem(new QTreeWidgetItem(texts));
        }
        // topLevelItem gives null for a row that does not exist, so a stale row number is skipped,
        // and a shown row of -1 scrolls nowhere.
        for (int row : form.Selection())
            if (QTreeWidgetItem* item = list_->topLevelItem(row))
                item->setSelected(true);
        if (QTreeWidgetItem* shown = list_->topLevelItem(form.ShownRow()))
            list_->scrollToItem(shown);
        filling_ = false;
    }

private:
    QDialog* dialog_ = nullptr;
    QComboBox* groups_ = nullptr;
    QComboBox* fields_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTreeWidget* list_ = nullptr;
    // True while Refresh fills the widgets; the selection handler ignores changes meanwhile.
    bool filling_ = false;
};

} // namespace

std::unique_ptr<ISelectRespondentView> CreateQtSelectRespondentView() {
    return std::make_unique<TQtSelectRespondentView>();
}

} // namespace oxbrow
