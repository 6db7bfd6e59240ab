// Dialogs that keep the size of what they show.
#include <QLayout>
#include <QWidget>

#include "Client/windows/QtViews.h"

namespace oxbrow {

void KeepDialogSize(QWidget& dialog) {
    if (QLayout* layout = dialog.layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    } else
        dialog.setFixedSize(dialog.sizeHint());
}

} // namespace oxbrow
