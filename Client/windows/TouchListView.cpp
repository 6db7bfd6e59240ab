/*
 * Turns one-finger touch messages into scroll steps on the list behind the port. A down point sets
 * the anchor and restarts the move count. An acting move scrolls by the distance from the anchor,
 * then puts the anchor under the finger, so the moves skipped in between are carried into the next
 * step.
 */
#include "Client/windows/TouchListView.h"

#include <cstdlib>

namespace oxbrow {

namespace {

// A drag acts on the fourth move after the finger went down, then on every third.
constexpr int FirstActingMove = 4;
constexpr int ActingMoveStep = 3;
constexpr int RepaintDistance = 30;

} // namespace

bool TKivoTouchableListView::RegisterTouch() {
    if (!port_.TouchAvailable() || !port_.DigitizerReady()) {
        return false;
    }
    return port_.RegisterTouchWindow();
}

bool TKivoTouchableListView::UnregisterTouch() {
    if (!port_.TouchAvailable() || !port_.DigitizerReady()) {
        return false;
    }
    return port_.UnregisterTouchWindow();
}

bool TKivoTouchableListView::HandleTouch(const std::vector<TTouchPoint>& points) {
    if (!port_.TouchAvailable() || points.size() != 1) {
        return false;
    }
    const TTouchPoint& point = points.front();
    switch (point.Kind) {
    case tekDown:
        startX_ = point.X;
        startY_ = point.Y;
        moveCount_ = 0;
        break;
    case tekMove:
        ++moveCount_;
        // Moves 4, 7, 10 and so on act: at the seventh, (7 - 4) % 3 is 0.
        if (moveCount_ >= FirstActingMove && (moveCount_ - FirstActingMove) % ActingMoveStep == 0) {
            // After a lift the anchor is -1, so a move without a new down scrolls nothing and only
            // sets the anchor.
            if (startY_ > 0) {
                port_.ClearSelection();
                const int dx = startX_ - point.X;
                const int dy = startY_ - point.Y;
                port_.ScrollBy(dx, dy);
                if (std::abs(dx) >= RepaintDistance && std::abs(dy) >= RepaintDistance) {
                    port_.Repaint();
                }
            }
            startX_ = point.X;
            startY_ = point.Y;
        }
        break;
    case tekUp:
        startX_ = -1;
        startY_ = -1;
        break;
    }
    return true;
}

} // namespace oxbrow
