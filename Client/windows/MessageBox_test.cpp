/*
 * Checks the message box's rounding, geometry, button roles, text decoding and port handling
 * without opening a window. A fake port supplies fixed font metrics, so the expected pixel values
 * can be worked out by hand, and it keeps the layout it was asked to show. Its ShowModal answers
 * at once, as if Enter or Escape had been pressed. The last test replaces the process-wide port
 * and must put the earlier one back.
 */
#include "Client/windows/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oxbrow {
namespace {

// Characters 6 pixels wide and 13 high; one line per text; the screen 1000 pixels wide.
class TFakeMessageBoxPort : public IMessageBoxPort {
public:
    // The extra 5 pixels check that the average is truncated: 317 / 52 is still 6.
    int LettersWidth() override { return 52 * 6 + 5; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string& text, int maxWidth, int& width, int& height) override {
        measuredWithin = maxWidth;
        const int full = static_cast<int>(text.size()) * 6;
        width = std::min(full, maxWidth);
        // Rounds the line count up: 600 pixels within 500 give (600 + 499) / 500 = 2 lines, 26
        // high.
        height = 13 * ((full + maxWidth - 1) / maxWidth);
    }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        // A copy, because the layout in CreateMessageWindow is gone once the call returns.
        shown = layout;
        ++shows;
        // Presses the default button (Enter) or the cancel button (Escape).
        for (const TMessageButton& b : layout.Buttons) {
            if (pressEnter ? b.IsDefault : b.IsCancel) {
                return b.Result;
            }
        }
        // Same answer as the port's contract for Escape when no button has the cancel role.
        return mrCancel;
    }

    bool pressEnter = true;
    int measuredWithin = 0;
    int shows = 0;
    TMessageWindowLayout shown;
};

TEST(MessageBoxTest, MulDivRoundsHalfAwayFromZero) {
    // 330 / 4 = 82.5, exactly half, goes up to 83. The next line, 78 / 8 = 9.75, gives 10, and 208
    // / 8 divides evenly.
    EXPECT_EQ(MulDiv(55, 6, 4), 83);
    EXPECT_EQ(MulDiv(6, 13, 8), 10);
    EXPECT_EQ(MulDiv(16, 13, 8), 26);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
}

TEST(MessageBoxTest, YesNoLayoutAndResults) {
    TFakeMessageBoxPort port;
    EXPECT_EQ(CreateMessageWindow(port, "Sure?", mtConfirmation, mbYesNoSet, false, -1, -1, 0), mrYes);
    // A reference to the fake's record, so the second CreateMessageWindow below overwrites what it
    // shows; the layout checks must come before that call.
    const TMessageWindowLayout& l = port.shown;
    EXPECT_EQ(l.Caption, "Confirmation");
    EXPECT_TRUE(l.HasIcon);
    EXPECT_TRUE(l.Centred);
    // Half of the 1000-pixel screen.
    EXPECT_EQ(port.measuredWithin, 500);
    // Text 30 wide, its height raised to the icon's 32; the button row widens the window.
    EXPECT_EQ(l.ClientWidth, 2 * 83 + 12 + 2 * 12);
    // Icon height, button height, vertical spacing and two margins, in that order.
    EXPECT_EQ(l.ClientHeight, 32 + 26 + 13 + 2 * 10);
    EXPECT_EQ(l.IconBounds.Left, 12);
    EXPECT_EQ(l.IconBounds.Top, 10);
    EXPECT_EQ(l.TextBounds.Left, 12 + 32 + 12);
    ASSERT_EQ(l.Buttons.size(), 2u);
    EXPECT_EQ(l.Buttons[0].Caption, "&Yes");
    EXPECT_EQ(l.Buttons[1].Caption, "&No");
    EXPECT_TRUE(l.Buttons[0].IsDefault);
    EXPECT_TRUE(l.Buttons[1].IsCancel);
    // The row has set the window's width, so what remains on either side is exactly the margin:
    // (202 - 178) / 2 = 12.
    EXPECT_EQ(l.Buttons[0].Bounds.Left, 12);
    EXPECT_EQ(l.Buttons[1].Bounds.Left, 12 + 83 + 12);
    EXPECT_EQ(l.Buttons[0].Bounds.Top, 10 + 32 + 13);
    EXPECT_EQ(l.Buttons[0].Bounds.Width, 83);
    EXPECT_EQ(l.Buttons[0].Bounds.Height, 26);

    port.pressEnter = false;
    EXPECT_EQ(CreateMessageWindow(port, "Sure?", mtConfirmation, mbYesNoSet, false, -1, -1, 0), mrNo);
}

TEST(MessageBoxTest, ButtonSetsGiveTheirResultsInBitOrder) {
    TFakeMessageBoxPort port;
    // 0x1FF sets all nine button bits, and two non-negative coordinates turn centring off.
    const TMessageWindowLayout l = BuildMessageWindowLayout(port, "x", mtWarning, 0x1FF, false, 5, 7, 42);
    const uint16_t results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNone};
    const char* captions[] = {"&Yes",   "&No",     "&Ok",  "&Cancel", "&Cancel",
                              "&Retry", "&Ignore", "&All", "&Help"};
    ASSERT_EQ(l.Buttons.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        // Ties the order of ButtonKinds to the mb bits, and the next line does so for the
        // captions; reordering one of them alone fails here.
        EXPECT_EQ(l.Buttons[i].Result, results[i]);
        EXPECT_EQ(l.Buttons[i].Caption, captions[i]);
    }
    EXPECT_TRUE(l.Buttons[8].IsHelp);
    // One default and one cancel button: the first of each role.
    EXPECT_EQ(std::count_if(l.Buttons.begin(), l.Buttons.end(), [](auto& b) { return b.IsDefault; }), 1);
    EXPECT_EQ(std::count_if(l.Buttons.begin(), l.Buttons.end(), [](auto& b) { return b.IsCancel; }), 1);
    EXPECT_FALSE(l.Centred);
    EXPECT_EQ(l.Left, 5);
    EXPECT_EQ(l.Top, 7);
    EXPECT_EQ(l.HelpContext, 42);
    EXPECT_EQ(l.Caption, "Warning");

    TFakeMessageBoxPort okCancel;
    // OK takes the default role here because Yes, the earlier candidate, is not in the set.
    EXPECT_EQ(CreateMessageWindow(okCancel, "x", mtError, mbOKCancelSet, false, -1, -1, 0), mrOk);
    EXPECT_EQ(okCancel.shown.Caption, "Error");
}

TEST(MessageBoxTest, CustomKindLongTextAndUtf8) {
    TFakeMessageBoxPort port;
    const std::string longText(100, 'a');
    const TMessageWindowLayout l =
        BuildMessageWindowLayout(port, longText, mtCustom, mbOKSet, false, -1, -1, 0);
    EXPECT_EQ(l.Caption, "Tessaly");
    EXPECT_FALSE(l.HasIcon);
    EXPECT_EQ(l.TextBounds.Left, 12);
    // 600 pixels of text wrap within half the screen: two lines of 500.
    EXPECT_EQ(l.TextBounds.Width, 500);
    EXPECT_EQ(l.TextBounds.Height, 26);
    // The custom kind has three margins and no icon: one to the left of the text, two to the
    // right.
    EXPECT_EQ(l.ClientWidth, 500 + 3 * 12);
    EXPECT_EQ(l.ClientHeight, 26 + 26 + 13 + 2 * 10);
    // Centred with integer division: 453 / 2 gives 226.
    EXPECT_EQ(l.Buttons[0].Bounds.Left, (536 - 83) / 2);

    const TMessageWindowLayout ansi =
        BuildMessageWindowLayout(port, "caf\xE9", mtInformation, mbOKSet, false, -1, -1, 0);
    // The single byte E9 is read through the code page, whereas the UTF-8 case below needs two
    // bytes for the same letter.
    EXPECT_EQ(ansi.Text, u"caf\u00E9");
    EXPECT_FALSE(ansi.UnicodeLabel);
    const TMessageWindowLayout utf8 =
        BuildMessageWindowLayout(port, "caf\xC3\xA9 \xE2\x82\xAC", mtInformation, mbOKSet, true, -1, -1, 0);
    EXPECT_EQ(utf8.Text, u"caf\u00E9 \u20AC");
    EXPECT_TRUE(utf8.UnicodeLabel);
    // An 8-bit message may be a stored text with UTF-8 behind the marker.
    const TMessageWindowLayout marked =
        BuildMessageWindowLayout(port, "\x07" "caf\xC3\xA9 \xE2\x82\xAC", mtInformation, mbOKSet, false, -1, -1,
                                 0);
    // The flag was false, yet the leading 07 byte selects UTF-8 and does not appear in the text.
    // The literal is split after it because "caf" consists of hex digits and would be taken into
    // the escape.
    EXPECT_EQ(marked.Text, u"caf\u00E9 \u20AC");
}

TEST(MessageBoxTest, ShowMessageDialogGoesThroughTheProcessPort) {
    TFakeMessageBoxPort port;
    IMessageBoxPort* previous = SetMessageBoxPort(&port);
    EXPECT_EQ(ShowMessageDialog("This application is already open.", mtWarning, mbOKSet), mrOk);
    EXPECT_EQ(port.shows, 1);
    EXPECT_TRUE(port.shown.Centred);
    // Uninstalling the port sends the next message down the logging path, which answers mrNone
    // although OK was offered.
    SetMessageBoxPort(nullptr);
    EXPECT_EQ(ShowMessageDialog("nobody sees this", mtError, mbOKSet), mrNone);
    // The pointer is process-wide, so it is restored for whatever runs next. The EXPECT checks
    // above do not end the test on failure, so this line is still reached.
    SetMessageBoxPort(previous);
}

} // namespace
} // namespace oxbrow
