// Dialogs that keep the size of what they show, with captions in the interface language.
#include <QLayout>
#include <QString>
#include <QWidget>

#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"
#include "Commun/ResourceTexts.h"

namespace oxbrow {

void KeepDialogSize(QWidget& dialog) {
    dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString WordedCaption(std::string_view english) {
    return QString::fromStdString(AnsiToUtf8(InterfaceText(english)));
}

} // namespace oxbrow
