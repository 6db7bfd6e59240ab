// The column layout of the clients' status lists drawn with Qt.
#include <QEvent>
#include <QHeaderView>
#include <QObject>
#include <QTableView>

#include <algorithm>

#include "Client/windows/QtViews.h"
#include "session/StatusLists.h"

namespace oxbrow {

namespace {

// Lays the first column out again whenever the list changes its size.
class TWideFirstColumn final : public QObject {
public:
    TWideFirstColumn(QTableView& list, int wideAbove, int besideFirst)
        : QObject(&list), list_(list), wideAbove_(wideAbove), besideFirst_(besideFirst) {
        setObjectName(QStringLiteral("WideFirstColumn"));
        list.installEventFilter(this);
    }
    void Apply() {
        QHeaderView* header = list_.horizontalHeader();
        if (header->count() == 0 || list_.width() <= wideAbove_)
            return;
        header->resizeSection(0, std::max(list_.width() - besideFirst_, header->sectionSizeHint(0)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &list_ && event->type() == QEvent::Resize)
            Apply();
        return false;
    }

private:
    QTableView& list_;
    int wideAbove_;
    int besideFirst_;
};

} // namespace

void LayOutListColumns(QTableView& list, const std::vector<TListColumn>& columns, int wideAbove, int besideFirst) {
    QHeaderView* header = list.horizontalHeader();
    // A cell stays on one line.
    list.setWordWrap(false);
    // A column is never narrower than its caption (and the sort mark beside it), nor than the texts
    // of the rows it shows (an answer date keeps its time).
    for (size_t c = 0; c < columns.size() && static_cast<int>(c) < header->count(); ++c) {
        const int column = static_cast<int>(c);
        list.resizeColumnToContents(column); // the caption and the rows' texts
        header->resizeSection(column, std::max(columns[c].Width, header->sectionSize(column)));
    }
    // The class has no meta-object of its own: it is found by its name.
    auto* wide = static_cast<TWideFirstColumn*>(
        list.findChild<QObject*>(QStringLiteral("WideFirstColumn"), Qt::FindDirectChildrenOnly));
    if (wide == nullptr)
        wide = new TWideFirstColumn(list, wideAbove, besideFirst);
    wide->Apply();
}

} // namespace oxbrow
