#pragma once
// Touch scrolling of the respondent lists: one finger drags the list.
#include <vector>

namespace oxbrow {

enum TTouchEventKind { tekDown, tekMove, tekUp };

struct TTouchPoint {
    int X = 0; // client coordinates, pixels
    int Y = 0;
    TTouchEventKind Kind = tekMove;
};

// The list and the platform's touch support.
class ITouchListPort {
public:
    virtual ~ITouchListPort() = default;
    virtual bool TouchAvailable() = 0;
    // The digitiser is ready and offers integrated touch or multiple input.
    virtual bool DigitizerReady() = 0;
    virtual bool RegisterTouchWindow() = 0;
    virtual bool UnregisterTouchWindow() = 0;
    virtual void ClearSelection() = 0;
    virtual void ScrollBy(int dx, int dy) = 0;
    virtual void Repaint() = 0;
};

class TKivoTouchableListView {
public:
    explicit TKivoTouchableListView(ITouchListPort& port) : port_(port) {}

    bool RegisterTouch();
    bool UnregisterTouch();
    // One touch message with its points; true when it was handled (touch available, one point).
    bool HandleTouch(const std::vector<TTouchPoint>& points);

private:
    ITouchListPort& port_;
    int startX_ = -1;
    int startY_ = -1;
    int moveCount_ = 0;
};

} // namespace oxbrow
