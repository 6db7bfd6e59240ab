#pragma once
// The platform side of the client's message box: text measuring, the screen, the application's
// title and the modal display of a laid-out message window. The Qt view implements it; tests
// drive the message box with fakes.
#include <cstdint>
#include <string>
#include <vector>

namespace oxbrow {

// Message kinds.
enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets: bit n stands for the n-th button in this order.
using TMsgDlgButtons = uint16_t;
inline constexpr TMsgDlgButtons mbYes = 1u << 0;
inline constexpr TMsgDlgButtons mbNo = 1u << 1;
inline constexpr TMsgDlgButtons mbOK = 1u << 2;
inline constexpr TMsgDlgButtons mbCancel = 1u << 3;
inline constexpr TMsgDlgButtons mbAbort = 1u << 4;
inline constexpr TMsgDlgButtons mbRetry = 1u << 5;
inline constexpr TMsgDlgButtons mbIgnore = 1u << 6;
inline constexpr TMsgDlgButtons mbAll = 1u << 7;
inline constexpr TMsgDlgButtons mbHelp = 1u << 8;
inline constexpr TMsgDlgButtons mbOKSet = mbOK;                  // 4
inline constexpr TMsgDlgButtons mbYesNoSet = mbYes | mbNo;       // 3
inline constexpr TMsgDlgButtons mbOKCancelSet = mbOK | mbCancel; // 12

// Results of the buttons (0: no button, or the help button).
inline constexpr uint16_t mrNone = 0;
inline constexpr uint16_t mrOk = 1;
inline constexpr uint16_t mrCancel = 2;
inline constexpr uint16_t mrAbort = 3;
inline constexpr uint16_t mrRetry = 4;
inline constexpr uint16_t mrIgnore = 5;
inline constexpr uint16_t mrYes = 6;
inline constexpr uint16_t mrNo = 7;
inline constexpr uint16_t mrAll = 8;

struct TRectI {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct TMessageButton {
    std::string Caption; // 8-bit resource text, with its "&" accelerator
    uint16_t Result = mrNone;
    bool IsDefault = false; // pressed by Enter
    bool IsCancel = false;  // pressed by Escape
    bool IsHelp = false;    // shows the help context, does not close
    TRectI Bounds;
};

// Everything the view needs to show one message window.
struct TMessageWindowLayout {
    std::string Caption; // 8-bit text (Windows-1252), or UTF-8 with UnicodeCaption
    bool UnicodeCaption = false;
    std::u16string Text; // decoded from UTF-8 or from the code page
    bool UnicodeLabel = false;
    TMsgDlgType Kind = mtWarning;
    bool HasIcon = true;
    TRectI IconBounds;
    TRectI TextBounds;
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool Centred = true; // else at Left, Top
    int Left = 0;
    int Top = 0;
    int HelpContext = 0;
    std::vector<TMessageButton> Buttons;
};

class IMessageBoxPort {
public:
    virtual ~IMessageBoxPort() = default;
    // Width of the 52 letters "A".."Z" "a".."z" and the character height, in pixels, on the
    // message font.
    virtual int LettersWidth() = 0;
    virtual int CharacterHeight() = 0;
    // Size of the text word-wrapped (tabs expanded) within maxWidth pixels.
    virtual void MeasureText(const std::u16string& text, int maxWidth, int& width, int& height) = 0;
    virtual int ScreenWidth() = 0;
    // The caption of custom-kind messages.
    virtual std::string ApplicationTitle() = 0;
    // Shows the window modally; returns the result of the pressed button. Escape or closing the
    // window gives the cancel button's result (mrCancel without one).
    virtual uint16_t ShowModal(const TMessageWindowLayout& layout) = 0;
};

} // namespace oxbrow
