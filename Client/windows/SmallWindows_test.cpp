/*
 * Checks small window classes with no real window on screen. Except for the version label, each
 * test passes a fake view or port to the class, calls its methods and compares what the fake
 * recorded. The progress and touch objects keep state between calls, so the order of steps and
 * finger events matters. The keyboard form works the other way round: Execute calls the fake's
 * ShowModal, which clicks boxes on the form before returning whether OK was pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Client/windows/AboutBox.h"
#include "Client/windows/KeyboardSelect.h"
#include "Client/windows/ProgressBarForm.h"
#include "Client/windows/TouchListView.h"

namespace oxbrow {
namespace {

class TFakeProgressView : public IProgressView {
public:
    void ShowWindow() override { visible = true; }
    void HideWindow() override { visible = false; }
    void SetBar(int64_t p, int64_t m) override {
        position = p;
        maximum = m;
    }
    void SetPercent(const std::string& p) override { percent = p; }
    void Repaint() override { ++repaints; }
    bool visible = false;
    // Starting at -1 keeps a bar that was never set distinct from one set to 0.
    int64_t position = -1, maximum = -1;
    std::string percent;
    int repaints = 0;
};

TEST(ProgressBarFormTest, PercentFollowsTheBar) {
    TFakeProgressView view;
    TProgressBarForm form(view);
    EXPECT_EQ(form.Caption(), "Work in progress.");
    form.StartProgress(3);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.percent, "0");
    EXPECT_EQ(view.maximum, 3);
    EXPECT_EQ(view.repaints, 1);
    form.StepProgress(1);
    EXPECT_EQ(view.percent, "33");
    form.StepProgress(1);
    // The percentage is cut, not rounded: 2 of 3 steps is 66.67 and reads "66".
    EXPECT_EQ(view.percent, "66");
    form.StepProgress(5); // past the end: the bar stays full
    // The steps add up to 1 + 1 + 5 = 7, but the position is held at the maximum of 3.
    EXPECT_EQ(view.position, 3);
    EXPECT_EQ(view.percent, "100");
    form.StopProgress();
    EXPECT_FALSE(view.visible);

    form.StartProgress(0); // nothing to do: full at once, no division by zero
    form.StepProgress(1);
    EXPECT_EQ(view.percent, "100");
}

TEST(AboutBoxTest, VersionLabel) {
    // Pins the whole label, so a change of version number must change this line too.
    EXPECT_EQ(AboutBoxVersionLabel(), "V 14.0.3.471");
}

// Clicks the boxes, then closes with OK or not.
class TFakeKeyboardView : public IKeyboardSelectView {
public:
    bool ShowModal(TVirtKeybForm& form) override {
        // Read before any click, so it holds the box the form opened with.
        seenVirtual = form.VirtualChecked();
        for (auto [box, checked] : clicks) {
            if (box == 'p') {
                form.SetPhysicalChecked(checked);
            } else {
                form.SetVirtualChecked(checked);
            }
            // Checked after every click, so a passing state with both or neither box checked fails
            // too.
            EXPECT_NE(form.PhysicalChecked(), form.VirtualChecked());
        }
        return ok;
    }
    std::vector<std::pair<char, bool>> clicks;
    bool ok = true;
    bool seenVirtual = false;
};

TEST(KeyboardSelectTest, ExclusiveBoxesAndResult) {
    // A current value of 0 opens on the physical box, 999 and -1 on the virtual one. A true result
    // means virtual.
    struct Case {
        int current;
        std::vector<std::pair<char, bool>> clicks;
        bool ok;
        bool seenVirtual;
        bool result;
    } cases[] = {
        {0, {}, true, false, false},
        {999, {}, true, true, true},
        {-1, {}, true, true, true},
        {0, {{'v', true}}, true, false, true},
        {0, {{'p', false}}, true, false, true}, // unchecking one checks the other
        {-1, {{'v', false}}, true, true, false},
        {0, {{'v', true}}, false, false, false}, // closed without OK: the current choice
        {-1, {{'p', true}}, false, true, true},
    };
    for (const Case& c : cases) {
        TFakeKeyboardView view;
        view.clicks = c.clicks;
        view.ok = c.ok;
        TVirtKeybForm form(view);
        EXPECT_EQ(form.Execute(c.current), c.result) << c.current;
        EXPECT_EQ(view.seenVirtual, c.seenVirtual) << c.current;
    }
}

class TFakeTouchPort : public ITouchListPort {
public:
    bool TouchAvailable() override { return available; }
    bool DigitizerReady() override { return ready; }
    // Counts up here and down in UnregisterTouchWindow, so registrations is the balance of the
    // two.
    bool RegisterTouchWindow() override { return ++registrations, true; }
    bool UnregisterTouchWindow() override { return --registrations, true; }
    void ClearSelection() override { ++clears; }
    void ScrollBy(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
    void Repaint() override { ++repaints; }
    bool available = true;
    bool ready = true;
    int registrations = 0, clears = 0, repaints = 0;
    std::vector<std::pair<int, int>> scrolls;
};

TEST(TouchListViewTest, OneFingerDragScrollsOnTheFourthThenEveryThirdMove) {
    TFakeTouchPort port;
    TKivoTouchableListView list(port);
    EXPECT_TRUE(list.RegisterTouch());
    EXPECT_EQ(port.registrations, 1);
    EXPECT_TRUE(list.HandleTouch({{100, 400, tekDown}}));
    for (int i = 1; i <= 7; ++i) {
        list.HandleTouch({{100 - 10 * i, 400 - 20 * i, tekMove}});
    }
    // Move 4 scrolls by the distance from the down point, move 7 from move 4's point.
    ASSERT_EQ(port.scrolls.size(), 2u);
    // Start point minus finger position: move 4 is at (60, 320), so 100 - 60 = 40 and 400 - 320 =
    // 80. Moving the finger up or left gives positive scrolls.
    EXPECT_EQ(port.scrolls[0], std::make_pair(40, 80));
    EXPECT_EQ(port.scrolls[1], std::make_pair(30, 60));
    EXPECT_EQ(port.clears, 2);
    EXPECT_EQ(port.repaints, 2);

    // After the finger is up, a move acts but does not scroll (no start point).
    list.HandleTouch({{0, 0, tekUp}});
    for (int i = 8; i <= 10; ++i) {
        list.HandleTouch({{10, 10, tekMove}});
    }
    EXPECT_EQ(port.scrolls.size(), 2u);

    // Small moves scroll without a repaint.
    list.HandleTouch({{100, 400, tekDown}});
    for (int i = 1; i <= 4; ++i) {
        list.HandleTouch({{100, 400 - 10 * i, tekMove}});
    }
    ASSERT_EQ(port.scrolls.size(), 3u);
    // The new touch restarts the count: the scroll comes at its fourth move, 400 - 360 = 40.
    EXPECT_EQ(port.scrolls[2], std::make_pair(0, 40));
    EXPECT_EQ(port.repaints, 2);
}

TEST(TouchListViewTest, TwoFingersOrNoTouchDoNothing) {
    TFakeTouchPort port;
    TKivoTouchableListView list(port);
    list.HandleTouch({{100, 400, tekDown}});
    // Four moves, because a single finger would scroll only at the fourth.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(list.HandleTouch({{100, 400 - 50 * i, tekMove}, {200, 400 - 50 * i, tekMove}}));
    }
    EXPECT_TRUE(port.scrolls.empty());

    port.available = false;
    // The port's own calls return true, so these refusals come from the list.
    EXPECT_FALSE(list.RegisterTouch());
    EXPECT_FALSE(list.UnregisterTouch());
    EXPECT_FALSE(list.HandleTouch({{100, 400, tekDown}}));
    EXPECT_EQ(port.registrations, 0);
    port.available = true;
    // An available touch screen is not enough: registration also needs the digitizer ready.
    port.ready = false;
    EXPECT_FALSE(list.RegisterTouch());
}

} // namespace
} // namespace oxbrow
