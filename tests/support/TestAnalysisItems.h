#pragma once
// Analysis variables and their answers as real items, for the tests of the cross tab and the
// analysis tree, and the bytes of cross-tab save forms put together by hand.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/Stream.h"
#include "Commun/StringList.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"

namespace oxbrow {

class TDrawingItem;

// An analysis variable with the id and name over the sources (linked by their question ids, not
// owned), without the attributes its constructor gives, so that its tag form is its bare records.
std::unique_ptr<TAnalysisQuestionItem> NewTestVariable(int32_t id, std::string_view name,
                                                       const std::vector<TDrawingItem*>& sources = {});
// Links the sources in place of the variable's present ones.
void LinkTestSources(TAnalysisQuestionItem& variable, const std::vector<TDrawingItem*>& sources);
// Turns the variable's numeric classes on or off (its class attribute, kind 1 or none).
void SetTestClasses(TAnalysisQuestionItem& variable, bool on);
// Appends a shown analysis answer with the id and name, standing for the source answer ids.
TAnalysisAnswerItem& AddTestAnalysisAnswer(TAnalysisQuestionItem& variable, int32_t id, std::string_view name,
                                           const TStringList& sourceIds = {});

namespace crosstabbytes {

TBytes Cat(std::initializer_list<TBytes> parts);
// A property list as written: "*", the count, the entries (plain strings, in the order given).
TBytes Props(std::vector<std::string> entries);
// The sorted entries of a new qualitative element on an item named `name`, with the id; ratio is
// the R entry ("R=$1" as written), left out when empty.
std::vector<std::string> ElementEntries(int id, const std::string& name, const std::string& ratio = "R=$1");
// The common part of a node: C true, the coded child count, then each child's class name (coded)
// and body.
TBytes ChildPart(std::vector<std::pair<std::string, TBytes>> children);
// The tag form of a variable as NewTestVariable makes it, without answers: its own record (no
// count mode, sources announced), the coded source count and keys, the question record, the base
// record with the name, no attribute and no child.
TBytes VariableBody(int id, const std::string& name, const TStringList& sourceIds = {});
// A whole element without children on such a variable.
TBytes VariableLeafBytes(int id, int questionId, const std::string& name, const std::string& ratio = "R=$1",
                         const TStringList& sourceIds = {});

} // namespace crosstabbytes
} // namespace oxbrow
