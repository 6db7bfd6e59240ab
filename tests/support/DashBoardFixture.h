#pragma once
// The fixture dashboard of the dashboard tests and the dashboard page writer: two pages, a filter
// bar with a variable filter on an open question and one on a choice question, a text, a
// picture, a cross tab, a data view with paging, a tag cloud and a download link.
#include <memory>

#include "reporting/DashBoard.h"
#include "survey/Survey.h"

namespace oxbrow {

class TDynCrossTab;

// The dashboard alone (no survey): its ids and settings as the fixed bytes of the tests give.
std::unique_ptr<TDashBoard> MakeFixtureDashBoard();

// The dashboard over a survey holding the questions the filters name (100: open, 101: single
// choice "Red", "Blue <b>" with answers 201, 202), the data-view node 50 (an e-mail column) and a
// campaign 9 of five respondents (a1@x .. a5@x).
struct TDashBoardFixture {
    std::unique_ptr<TSurvey> Survey;
    std::unique_ptr<TDashBoard> DashBoard;

    TDashBoardFixture();
    ~TDashBoardFixture();
    TDashBoardFixture(TDashBoardFixture&&) = default;

    // Adds a second choice question (102 "Size": "Small" 203, "Large" 204), the respondents'
    // answers (1 Red/Small, 2 Red/Large, 3 Blue <b>/Large, 4 Blue <b>/Large, 5 Red and no size)
    // and the cross-tab node 40 that the cross-tab element names: Colour in rows by Size in
    // columns, counts, no survey filter, a desktop chart. Gives the node's cross tab.
    TDynCrossTab& AddCrossTab();
};

} // namespace oxbrow
