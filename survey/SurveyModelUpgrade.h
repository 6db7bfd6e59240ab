#pragma once
// The default analysis tree of a survey written before model version 423, built when the survey is
// upgraded: frequency tables over the page and URL-parameter questions (question groups as one
// table each), analysis-variable tables over the computed variables and the indicators, and, from
// the old first analysis filter, its data views and saved cross tabs as data-view and interactive
// nodes; the reports' question-and-variable rubrics then select the new nodes.
#include <cstdint>
#include <functional>

namespace oxbrow {

class TSurvey;

// Does nothing when the survey's model version is at least the version given. tick, when set, is
// called once per question, variable, indicator, data view and saved cross tab handled.
void UpgradeSurveyModel(TSurvey& survey, int32_t version, const std::function<void()>& tick);

} // namespace oxbrow
