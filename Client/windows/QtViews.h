#pragma once
// The Qt views of the client's message box and small windows. Each needs a running
// QApplication; the controllers they serve live in the headless units.
#include <memory>

class QAbstractItemView;

namespace oxbrow {

class IMessageBoxPort;
class IProgressView;
class IKeyboardSelectView;
class IPromptServerURLView;
class IPasswordRecoveryView;
class IConnectionView;
class IEditPasswordView;
class IPasswordDlgView;

std::unique_ptr<IMessageBoxPort> CreateQtMessageBoxPort();
std::unique_ptr<IProgressView> CreateQtProgressView();
std::unique_ptr<IKeyboardSelectView> CreateQtKeyboardSelectView();
std::unique_ptr<IPromptServerURLView> CreateQtPromptServerURLView();
std::unique_ptr<IPasswordRecoveryView> CreateQtPasswordRecoveryView();
std::unique_ptr<IConnectionView> CreateQtConnectionView();
std::unique_ptr<IEditPasswordView> CreateQtEditPasswordView();
// The login dialog; its browser is a web engine view.
std::unique_ptr<IPasswordDlgView> CreateQtPasswordDlgView();
// Shows the about box, not modal; it closes itself with OK.
void ShowQtAboutBox();
// One-finger touch scrolling of a list (when the system has a touch screen).
bool RegisterQtTouchScrolling(QAbstractItemView* list);
bool UnregisterQtTouchScrolling(QAbstractItemView* list);

} // namespace oxbrow
