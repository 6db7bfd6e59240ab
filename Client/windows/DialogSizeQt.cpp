// Dialogs that keep the size of what they show.
#include <QLayout>
#include <QWidget>

#include "Client/windows/QtViews.h"

namespace oxbrow {

void KeepDialogSize(QWidget& dialog) {
    dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace oxbrow
