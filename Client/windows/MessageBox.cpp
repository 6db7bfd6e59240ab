/*
 * Turns a message text, a kind and a set of buttons into a pixel layout, has the installed port
 * show it modally and passes back the pressed button's result. ShowMessageDialog takes the
 * process-wide port and calls CreateMessageWindow, which builds the layout and hands it to
 * ShowModal. The geometry rests on the port's font metrics, so the port that measures must be the
 * one that shows. With no port installed the text goes to the log and the answer is mrNone.
 */
#include "Client/windows/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"

namespace oxbrow {

namespace {

// IsDefault and IsCancel mark candidates for a role; BuildMessageWindowLayout gives the role to
// the first candidate present in the set.
struct TButtonKind {
    uint16_t Result;
    bool IsDefault;
    bool IsCancel;
    bool IsHelp;
};

// By bit; the captions are the resource texts of the same index.
constexpr TButtonKind ButtonKinds[9] = {
    {mrYes, true, false, false},     {mrNo, false, true, false},     {mrOk, true, false, false},
    {mrCancel, false, true, false},  {mrAbort, false, false, false}, {mrRetry, false, false, false},
    {mrIgnore, false, false, false}, {mrAll, false, false, false},   {mrNone, false, false, true},
};

// Not owned: whoever installs a port must keep it alive until it is replaced.
std::atomic<IMessageBoxPort*> CurrentPort{nullptr};

} // namespace

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    // The 64-bit product keeps two large ints from overflowing before the division.
    const int64_t product = static_cast<int64_t>(value) * numerator;
    const int64_t den = denominator;
    int64_t q = product / den;
    const int64_t r = product % den;
    // Round half away from zero.
    if (2 * (r < 0 ? -r : r) >= (den < 0 ? -den : den)) {
        // Division truncates toward zero, so the step goes outward by sign: -5 * 1 / 2 gives q =
        // -2, r = -1, then -3.
        q += ((product < 0) != (den < 0)) ? -1 : 1;
    }
    return static_cast<int>(q);
}

TMessageWindowLayout BuildMessageWindowLayout(IMessageBoxPort& port, std::string_view text, TMsgDlgType kind,
                                              TMsgDlgButtons buttons, bool textIsUtf8, int left, int top,
                                              int helpContext) {
    TMessageWindowLayout layout;
    // Average letter width, truncated: 317 pixels over 52 letters gives 6. A button is then 55 * 6
    // / 4 = 82.5, rounded to 83.
    const int charWidth = port.LettersWidth() / 52;
    const int charHeight = port.CharacterHeight();
    auto h = [&](int units) { return MulDiv(units, charWidth, 4); };
    auto v = [&](int units) { return MulDiv(units, charHeight, 8); };
    const int buttonWidth = h(mbButtonWidth);
    const int buttonHeight = v(mbButtonHeight);
    const int buttonSpacing = h(mbButtonSpacing);
    const int horzMargin = h(mbHorzMargin);
    const int vertMargin = v(mbVertMargin);
    const int horzSpacing = h(mbHorzSpacing);
    const int vertSpacing = v(mbVertSpacing);

    layout.HelpContext = helpContext;
    // One negative coordinate is enough to centre; the other is then dropped as well.
    layout.Centred = left < 0 || top < 0;
    layout.Left = layout.Centred ? 0 : left;
    layout.Top = layout.Centred ? 0 : top;
    layout.Kind = kind;
    layout.UnicodeLabel = textIsUtf8;
    layout.Text = textIsUtf8 ? Utf8ToWide(text) : MarkedToWide(text); // an 8-bit text may carry the marker

    int textWidth = 0;
    int textHeight = 0;
    port.MeasureText(layout.Text, port.ScreenWidth() / 2, textWidth, textHeight);

    const bool custom = kind == mtCustom;
    if (custom) {
        layout.ClientWidth = textWidth + 3 * horzMargin;
    } else {
        // mbIconSize counts as pixels here and does not go through h or v.
        layout.ClientWidth = textWidth + mbIconSize + horzSpacing + 2 * horzMargin;
        // The raised height also feeds the window height and the button row below, so a one-line
        // text cannot pull the buttons up over the icon.
        textHeight = std::max(textHeight, mbIconSize);
    }
    layout.ClientHeight = textHeight + buttonHeight + vertSpacing + 2 * vertMargin;

    if (custom) {
        layout.Caption = port.ApplicationTitle();
        layout.HasIcon = false;
        layout.TextBounds = {horzMargin, vertMargin, textWidth, textHeight};
    } else {
        layout.Caption = ResourceTexts().MessageDialogTitles[kind];
        layout.HasIcon = true;
        layout.IconBounds = {horzMargin, vertMargin, mbIconSize, mbIconSize};
        layout.TextBounds = {horzMargin + mbIconSize + horzSpacing, vertMargin, textWidth, textHeight};
    }

    bool haveDefault = false;
    bool haveCancel = false;
    for (int bit = 0; bit < 9; ++bit) {
        if ((buttons & (1u << bit)) == 0) {
            continue;
        }
        TMessageButton button;
        button.Caption = ResourceTexts().MessageDialogButtons[bit];
        button.Result = ButtonKinds[bit].Result;
        button.IsHelp = ButtonKinds[bit].IsHelp;
        // Yes and OK both qualify, as do No and Cancel; the lower bit wins, so Yes beats OK.
        button.IsDefault = ButtonKinds[bit].IsDefault && !haveDefault;
        button.IsCancel = ButtonKinds[bit].IsCancel && !haveCancel;
        haveDefault = haveDefault || button.IsDefault;
        haveCancel = haveCancel || button.IsCancel;
        layout.Buttons.push_back(std::move(button));
    }
    const int count = static_cast<int>(layout.Buttons.size());
    // Without the check an empty set would give a row of minus one spacing.
    const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
    // Yes and No at 83 with a gap of 12 need 178, so a window of 98 grows to 202.
    if (rowWidth > layout.ClientWidth - 2 * horzMargin) {
        layout.ClientWidth = rowWidth + 2 * horzMargin;
    }
    int x = (layout.ClientWidth - rowWidth) / 2;
    const int y = vertMargin + textHeight + vertSpacing;
    for (TMessageButton& button : layout.Buttons) {
        button.Bounds = {x, y, buttonWidth, buttonHeight};
        x += buttonWidth + buttonSpacing;
    }
    return layout;
}

uint16_t CreateMessageWindow(IMessageBoxPort& port, std::string_view text, TMsgDlgType kind,
                             TMsgDlgButtons buttons, bool textIsUtf8, int left, int top, int helpContext) {
    const TMessageWindowLayout layout =
        BuildMessageWindowLayout(port, text, kind, buttons, textIsUtf8, left, top, helpContext);
    return port.ShowModal(layout);
}

IMessageBoxPort* SetMessageBoxPort(IMessageBoxPort* port) {
    return CurrentPort.exchange(port);
}

IMessageBoxPort* MessageBoxPort() {
    return CurrentPort.load();
}

uint16_t ShowMessageDialog(std::string_view text, TMsgDlgType kind, TMsgDlgButtons buttons, bool textIsUtf8,
                           int helpContext) {
    // Loaded once, so the null check and the call see the same pointer even if the port is swapped
    // meanwhile.
    IMessageBoxPort* port = CurrentPort.load();
    if (port == nullptr) {
        RootLog(kind == mtError ? TLogLevel::Error : TLogLevel::Warn,
                "Message not shown: " + (textIsUtf8 ? std::string(text) : MarkedToUTF8(text)));
        return mrNone;
    }
    return CreateMessageWindow(*port, text, kind, buttons, textIsUtf8, -1, -1, helpContext);
}

} // namespace oxbrow
