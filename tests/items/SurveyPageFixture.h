#pragma once
// A whole survey page built in code for the page checks and the page benchmark: a question of each
// family (choice, choice with another answer, open, numeric, combo, cascading combo and the
// questions never shown), a group and a rank question, with their titles and answers, a picture
// with a hint, a script block, the progress blocks and a print button on a top container.
// Question texts have the ids 100 × question id, answer labels and rows the ids
// 100 × question id + position (1, 2, ...).
#include <memory>

#include "items/PageItem.h"

namespace oxbrow {

std::unique_ptr<TPageItem> BuildSurveyPageFixture();

} // namespace oxbrow
