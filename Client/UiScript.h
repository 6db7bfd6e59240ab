#pragma once
// A test hook of the program, not a feature: when the environment names a file in OXBROW_UI_SCRIPT,
// the program plays its lines as user steps once the deferred start-up step has run, and prints
// every message it would show (answered by the message's default button, or by the button an
// "answer" step chose for its words) instead of showing it.
// Without the variable nothing here does anything.
class QMainWindow;

namespace oxbrow {

class TMainMobile;
class TSurveyWindow;

// Replaces the message box port while a script is named.
void StartUiScriptMessages();
// Starts playing the script's lines.
void StartUiScript(QMainWindow& mainWindow, TMainMobile& main, TSurveyWindow& surveyWindow);

} // namespace oxbrow
