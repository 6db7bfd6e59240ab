#pragma once
// The Qt views of the client's message box and small windows. Each needs a running
// QApplication; the controllers they serve live in the headless units.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemView;
class QString;
class QMainWindow;
class QTableView;
class QWidget;

namespace oxbrow {

struct TListColumn;

class TMainMobile;
class TSurveyWindow;
class ISurveyWindowView;

class IMessageBoxPort;
class IProgressView;
class IKeyboardSelectView;
class IPromptServerURLView;
class IPasswordRecoveryView;
class IConnectionView;
class IEditPasswordView;
class IPasswordDlgView;
class ISelectRespondentView;
class ILanguageSelectView;

std::unique_ptr<IMessageBoxPort> CreateQtMessageBoxPort();
std::unique_ptr<IProgressView> CreateQtProgressView();
// The progress window of the local store, shown while the store reads or writes an account on
// this thread, for as long as the returned object lives.
std::shared_ptr<void> InstallQtStoreProgressWindow();
std::unique_ptr<IKeyboardSelectView> CreateQtKeyboardSelectView();
std::unique_ptr<IPromptServerURLView> CreateQtPromptServerURLView();
std::unique_ptr<IPasswordRecoveryView> CreateQtPasswordRecoveryView();
std::unique_ptr<IConnectionView> CreateQtConnectionView();
std::unique_ptr<IEditPasswordView> CreateQtEditPasswordView();
std::unique_ptr<ILanguageSelectView> CreateQtLanguageSelectView();
// The login dialog; its browser is a web engine view.
std::unique_ptr<IPasswordDlgView> CreateQtPasswordDlgView();
// The respondent chooser, maximised.
std::unique_ptr<ISelectRespondentView> CreateQtSelectRespondentView();
// The main window over its controller (closing runs after its closing steps); the survey window
// with its embedded browser, which makes itself the controller's view.
QMainWindow* CreateQtMainWindow(TMainMobile& main, std::function<void()> closing);
std::unique_ptr<ISurveyWindowView> CreateQtSurveyWindowView(TSurveyWindow& window);
// A dialog keeps the size of what it shows, as a window with a dialog frame: it follows its
// contents, and the user cannot drag its frame (the window manager, told that its smallest and
// largest sizes are one, draws no resize handle along its bottom edge).
void KeepDialogSize(QWidget& dialog); // the dialog has its layout
// A caption of a window by its English wording, in the interface language.
QString WordedCaption(std::string_view english);
// Qt's own texts (standard buttons, file dialogs) and the locale of the process, which the
// embedded browsers take for their own controls, in the interface language ("en", "fr"); to be
// called once the application exists and before any browser is made.
void InstallQtInterfaceLanguage(const std::string& languageCode);
// Shows the about box, not modal; it closes itself with OK.
void ShowQtAboutBox();
// One-finger touch scrolling of a list (when the system has a touch screen).
bool RegisterQtTouchScrolling(QAbstractItemView* list);
bool UnregisterQtTouchScrolling(QAbstractItemView* list);
// Entering the field (it takes the focus) runs `entered`: the dialogs start the on-screen keyboard
// there, which does so in touch mode only.
void OnFieldEntered(QWidget* field, std::function<void()> entered);
// Gives a status list its columns' widths, none narrower than its header's caption, and keeps
// each cell on one line; while the list is wider than wideAbove, its first column takes the
// list's width less besideFirst.
void LayOutListColumns(QTableView& list, const std::vector<TListColumn>& columns, int wideAbove, int besideFirst);

} // namespace oxbrow
