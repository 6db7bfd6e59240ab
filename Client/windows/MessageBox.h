#pragma once
// The client's message box: the laid-out window of a text, a kind and a set of buttons,
// shown modally through the message-box port.
#include <cstdint>
#include <string>
#include <string_view>

#include "Client/windows/MessageBoxPort.h"

namespace oxbrow {

// Layout values in dialog units (horizontal: a quarter of the average character width,
// vertical: an eighth of the character height).
inline constexpr int mbButtonWidth = 55;
inline constexpr int mbButtonHeight = 16;
inline constexpr int mbButtonSpacing = 8;
inline constexpr int mbHorzMargin = 8;
inline constexpr int mbVertMargin = 6;
inline constexpr int mbHorzSpacing = 8;
inline constexpr int mbVertSpacing = 8;
inline constexpr int mbIconSize = 32;
inline constexpr const char* MessageFontName = "MS Sans Serif";
inline constexpr int MessageFontSize = 8;

// Windows' MulDiv: value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator);

// Lays out the window of CreateMessageWindow; a negative left or top centres it.
TMessageWindowLayout BuildMessageWindowLayout(IMessageBoxPort& port, std::string_view text, TMsgDlgType kind,
                                              TMsgDlgButtons buttons, bool textIsUtf8, int left, int top,
                                              int helpContext);
// Lays out, shows modally and returns the pressed button's result.
uint16_t CreateMessageWindow(IMessageBoxPort& port, std::string_view text, TMsgDlgType kind,
                             TMsgDlgButtons buttons, bool textIsUtf8, int left, int top, int helpContext);

// The process's message-box port (not owned); returns the previous one. Without a port,
// messages are only logged and answer mrNone.
IMessageBoxPort* SetMessageBoxPort(IMessageBoxPort* port);
IMessageBoxPort* MessageBoxPort();

// The message box of the whole client, centred on the screen.
uint16_t ShowMessageDialog(std::string_view text, TMsgDlgType kind, TMsgDlgButtons buttons,
                           bool textIsUtf8 = false, int helpContext = 0);

} // namespace oxbrow
