// The analysis items of a survey: analysis questions made from survey questions, and the result
// answers computed from what the respondents gave.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisTree.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/AnalysisSourceDepth.h"
#include "items/DerivedDataQuestions.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "styling/AnalysisAttributes.h"
#include "styling/DatePeriods.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// A stored date as shown: "-" when the text is empty after trimming.
std::string ShownDate(const std::string& compact) {
    // Blanks count as missing too. Since "-" is a value like another, respondents without the date
    // share one "-" result instead of dropping out.
    return Trim(compact).empty() ? std::string("-") : CompactToDisplay(compact);
}

std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}

// The stored date a derived-data kind shows; empty for the kinds that show no date.
std::string DerivedDataCompactDate(int kind, const TRespondentStatus& status) {
    // Pairs with the date cases of GetDerivedDataValue, which gives the text while this gives the
    // stored date that periods are built from. A date kind handled there but not here would show
    // its date yet add nothing to date classes.
    switch (kind) {
    case 1:
        // InvitationDate wins once it is filled, ScheduledDate stands in until then. Without a
        // schedule the date counts just when Invited is set, so a stored date of someone not
        // invited stays hidden.
        if (status.InvitationScheduled) {
            return status.InvitationDate.empty() ? status.ScheduledDate : status.InvitationDate;
        }
        return status.Invited ? status.InvitationDate : std::string();
    case 3:
        return status.AnswerDate;
    case 7:
        return status.AnswerStartDate;
    case 8:
        return status.OpenDate;
    case 13:
        return status.LastFollowUpDate;
    case 19:
        return status.OptedOutDate;
    case 20:
        return status.EmailInvalidDate;
    case 21:
        return status.InsertionDate;
    case 22:
        return status.ExpiryDate;
    case 23:
        return status.RemovalDate;
    case 31:
        return status.MobileInvalidDate;
    default:
        return {};
    }
}

// The identity fields of the address book, which anonymous campaigns mask.
bool IsIdentityField(int field) {
    return (field >= 0 && field <= 3) || field == 14 || field == 15 || field == 106 || field == 107;
}

TAnalysisAnswerGroupAttribute* GroupAttributeOf(TDrawingItem& item) {
    return FindAttr<TAnalysisAnswerGroupAttribute>(item, "TAnalysisAnswerGroupAttribute");
}

bool IsNumericClassAnswer(const TDrawingItem* answer) {
    const auto* view = dynamic_cast<const INumericClassView*>(answer);
    return view != nullptr && view->IsNumericClass();
}

// Each id of the list that the map renumbered takes its new value.
void RenumberIds(TStringList& ids, const TIntegerMap& map) {
    // With 7 mapped to 501 and 8 to 502, the list 7, 8 becomes 501, 502 in place; an id the map
    // does not hold stays as it is.
    for (std::string& id : ids) {
        if (map.ContainsKey(id)) {
            id = IntToStr(map.ValueOf(id));
        }
    }
}

// The last source that decides, found from the end: the last source question decides unless it
// is an analysis question, which decides through its own sources when one of them does. Each
// analysis question is looked into once (a second visit would decide nothing new, and a cycle in
// stored data ends there), and no deeper than MaxSourceDepth.
bool WalkSourceKind(const TDrawingItem& item, TSurvey::TAnalysisSourceKind& kind,
                    std::set<const TDrawingItem*>& visited, int depth) {
    // True means that kind is filled; on false it is untouched, so the search can go on elsewhere.
    // Depth is tested before the insert, so an item met too deep is not marked visited and can
    // still be reached by a shorter way.
    const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(&item);
    if (analysis == nullptr || depth > MaxSourceDepth || !visited.insert(&item).second) {
        return false;
    }
    for (int i = analysis->Sources.Count() - 1; i >= 0; --i) {
        const auto* source = dynamic_cast<const TDrawingItem*>(analysis->Sources.ObjectAt(i));
        if (source == nullptr) {
            continue;
        }
        // A nested question that decides nothing hands over to the source before it. With first
        // over question 40 and second, and second over first, second finds first already visited,
        // so the loop steps back and question 40 decides.
        if (dynamic_cast<const TAnalysisQuestionItem*>(source) != nullptr) {
            if (WalkSourceKind(*source, kind, visited, depth + 1)) {
                return true;
            }
            continue;
        }
        kind = TSurvey::TAnalysisSourceKind{};
        // A computed variable leaves the defaults, "-1" and twice 255, and ComputeAnalysisItem
        // recognises it by them. The walk still returns true, so no earlier source takes over.
        if (IsItemOfClass(source, "TComputedVariableQuestionItem")) {
            // a computed variable: no source of its own
        } else if (const auto* derived = dynamic_cast<const TDiffDataQuestionItem*>(source)) {
            kind.DerivedDataKind = static_cast<uint8_t>(derived->GetKind());
        } else if (IsItemOfClass(source, "TABQuestionItem")) {
            const auto* field = FindAttr<const TABFieldAttribute>(*source, "TABFieldAttribute");
            kind.AddressBookField = field != nullptr ? field->AB : 0;
        } else {
            kind.QuestionId = IntToStr(QuestionIdOf(source));
        }
        return true;
    }
    return false;
}

// The question reached through the first source of each analysis question; none when the chain
// is deeper than MaxSourceDepth (a cycle in stored data).
const TDrawingItem* InnermostSource(const TDrawingItem& item) {
    // Goes by the first source at each level, where WalkSourceKind goes by the last. An item that
    // is no analysis question is returned as it is.
    const TDrawingItem* current = &item;
    int depth = 0;
    while (const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(current)) {
        const TDrawingItem* first = analysis->GetSource(0);
        if (first == nullptr || ++depth > MaxSourceDepth) {
            return nullptr;
        }
        current = first;
    }
    return current;
}

// One millisecond as a date-time difference.
constexpr double OneMs = 1.0 / 86400000.0;

} // namespace

// Dates go through ShownDate, so a missing one reads "-"; other kinds can come out empty, and an
// empty value gets no result. Texts from ThreadTextA follow the language set for the thread.
std::string TSurvey::GetDerivedDataValue(int kind, const TCampaign& campaign, const TRespondentStatus& status) const {
    std::string value;
    switch (kind) {
    case 1:
        if (status.InvitationScheduled) {
            value = ShownDate(status.InvitationDate.empty() ? status.ScheduledDate : status.InvitationDate);
        } else {
            value = status.Invited ? ShownDate(status.InvitationDate) : std::string("-");
        }
        break;
    case 3:
        value = ShownDate(status.AnswerDate);
        break;
    case 7:
        value = ShownDate(status.AnswerStartDate);
        break;
    case 8:
        value = ShownDate(status.OpenDate);
        break;
    case 12:
        // The campaign id keeps equal status ids of two campaigns apart: campaign 44 and status 7
        // give "44_7".
        value = IntToStr(campaign.Settings.ID) + "_" + status.GetIDText();
        break;
    case 13:
        value = ShownDate(status.LastFollowUpDate);
        break;
    case 15:
        // Page 0 has its own text, -1 leaves the value empty, and other numbers are looked up in
        // the logic tree.
        if (status.CurrentPage == 0) {
            value = ThreadTextA(64);
        } else if (status.CurrentPage != -1) {
            fLogicTree->GetPageName(status.CurrentPage, value);
        }
        break;
    case 16:
    case 17: {
        // The respondent's signed links; "Not applicable" when the campaign has no base address
        // or has AUT 1 with AUM 1 or 2.
        const TCampaignSettings& settings = campaign.Settings;
        if (settings.BaseUrl.empty() || (settings.AUT == 1 && (settings.AUM == 1 || settings.AUM == 2))) {
            value = ThreadTextA(33);
        } else if (kind == 16) {
            // Both builders get the same four ids, but the base address and the -1 in opposite
            // order. IDUA 5, survey 6, campaign 44 and status 7 give a link that begins its query
            // with P=5z6z44z7z-1z.
            value = BuildSignedSFLink(IDUA, ID, settings.ID, status.GetID(), -1, settings.BaseUrl);
        } else {
            value = BuildSignedPLink(IDUA, ID, settings.ID, status.GetID(), settings.BaseUrl, -1);
        }
        break;
    }
    case 18:
        value = status.UserAgent;
        break;
    case 25:
        value = status.OSName;
        break;
    case 26:
        value = status.BrowserName;
        break;
    case 28:
        value = status.BounceDescription;
        break;
    case 29:
        value = status.BounceReason;
        break;
    case 19:
        value = ShownDate(status.OptedOutDate);
        break;
    case 20:
        value = ShownDate(status.EmailInvalidDate);
        break;
    case 21:
        value = ShownDate(status.InsertionDate);
        break;
    case 22:
        value = ShownDate(status.ExpiryDate);
        break;
    case 23:
        value = ShownDate(status.RemovalDate);
        break;
    case 31:
        value = ShownDate(status.MobileInvalidDate);
        break;
    default:
        // A kind without a value of its own gives the empty value (never the previous
        // respondent's).
        break;
    }
    // Cases end in break, not return, so that their text passes here and a user agent such as
    // "Agent\r\nTwo" becomes "AgentTwo".
    return WithoutLineBreaks(std::move(value));
}

// ---- Analysis questions from survey questions ----

namespace {

// The new question gets clones of the answers, but its Sources point at the existing question
// objects, which must stay alive while they are read. answerIds is filled with old answer ids and
// their new ones.
std::unique_ptr<TAnalysisQuestionItem> MergeQuestions(TSurvey& survey, const TObjectCollection& questions,
                                                      TIntegerMap& answerIds) {
    std::vector<TQuestionItem*> sources;
    for (int i = 0; i < questions.Count(); ++i) {
        if (auto* question = dynamic_cast<TQuestionItem*>(questions.ObjectAt(i))) {
            sources.push_back(question);
        }
    }
    // Entries that are no questions were passed over, so a collection without any question gives
    // null and callers must check for it.
    if (sources.empty()) {
        return nullptr;
    }
    auto merged = std::make_unique<TAnalysisQuestionItem>();
    const bool several = sources.size() > 1;
    for (TQuestionItem* source : sources) {
        auto* analysis = dynamic_cast<TAnalysisQuestionItem*>(source);
        const bool classes = analysis != nullptr && analysis->UsesClasses();
        const std::unique_ptr<TObjectCollection> answers = source->GetAnswers(false);
        for (int a = 0; a < answers->Count(); ++a) {
            auto* answer = dynamic_cast<TDrawingItem*>(answers->ObjectAt(a));
            if (answer == nullptr) {
                continue;
            }
            std::unique_ptr<TDrawingItem> copy = answer->Clone();
            if (auto* analysisAnswer = dynamic_cast<TAnalysisAnswerItem*>(copy.get())) {
                // Merged with others, a classing question has its answers marked unless they are
                // numeric classes: merging a box and the class "low" with a second question marks
                // the box. With one question alone nothing is marked.
                if (!IsNumericClassAnswer(answer) && classes && several) {
                    analysisAnswer->State = aasMerged;
                }
                // After the merge Sources no longer tells which source an answer came from, so the
                // copy notes the key. This needs exactly one source; with several there is no
                // single key. A group attribute cloned with the answer is reused and keeps its
                // lists.
                if (analysis != nullptr && analysis->Sources.Count() == 1) {
                    TAnalysisAnswerGroupAttribute* group = GroupAttributeOf(*copy);
                    if (group == nullptr) {
                        group = &AddNewAttribute<TAnalysisAnswerGroupAttribute>(*copy);
                    }
                    group->SID = analysis->Sources.KeyAt(0);
                }
            }
            merged->AddChild(copy.release());
        }
        // The result answers that the answers above leave out: those grouping no analysis answer.
        for (int c = 0; c < source->ChildCount(); ++c) {
            auto* result = dynamic_cast<TAnalysisAnswerResultItem*>(source->GetChild(c));
            if (result != nullptr && !result->HasSourceAnswers()) {
                merged->AddChild(result->Clone().release());
            }
        }
        if (analysis != nullptr) {
            for (int k = 0; k < analysis->Sources.Count(); ++k) {
                // Sources are joined by key and the first holder of a key stays, so two questions
                // over question 40 leave one source.
                if (!merged->Sources.ContainsKey(analysis->Sources.KeyAt(k))) {
                    merged->Sources.Add(analysis->Sources.KeyAt(k), analysis->Sources.ObjectAt(k));
                }
            }
        } else {
            // A survey question is its own source.
            const std::string key = IntToStr(source->GetQuestionId());
            if (!merged->Sources.ContainsKey(key)) {
                merged->Sources.Add(key, source);
            }
        }
    }
    // Numbering waits until the answers of all questions are in. With MQ 100 and MA 500 the
    // question becomes 101 and the answers 501, 502 and on.
    survey.AssignNewItemIDs(*merged, nullptr, false, &answerIds);
    for (int c = 0; c < merged->ChildCount(); ++c) {
        // The cloned groups still name the old ids. This must follow the numbering, which fills
        // answerIds; without it a group of 7 and 8 would point at answers now called 501 and 502.
        if (TAnalysisAnswerGroupAttribute* group = GroupAttributeOf(*merged->GetChild(c))) {
            RenumberIds(group->AAI, answerIds);
            RenumberIds(group->OA, answerIds);
        }
    }
    return merged;
}

} // namespace

std::unique_ptr<TDrawingItem> TSurvey::MergeIntoAnalysisQuestion(const TObjectCollection& questions,
                                                                 TIntegerMap& answerIds) {
    return MergeQuestions(*this, questions, answerIds);
}

std::unique_ptr<TDrawingItem> TSurvey::CreateAnalysisQuestion(const TDrawingItem& question) {
    // A merge of one, so no answer is marked merged. The collection takes a non-const pointer,
    // hence the cast; the merge works on clones of the answers.
    TObjectCollection one(0);
    one.Add(IntToStr(QuestionIdOf(&question)), const_cast<TDrawingItem*>(&question));
    TIntegerMap answerIds;
    std::unique_ptr<TAnalysisQuestionItem> created = MergeQuestions(*this, one, answerIds);
    if (created == nullptr) {
        return nullptr;
    }
    // The merge carries over neither class settings nor name nor count mode, so they are set here.
    // A survey question has no count mode and gets false.
    if (const TAttribute* classes = question.Attributes().FindAttribute("TAnalysisClassAttribute")) {
        created->Attributes().AddAttribute(classes->Clone());
    }
    created->SetName(question.GetName());
    const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(&question);
    created->CountMode = analysis != nullptr && analysis->CountMode;
    return created;
}

TSurvey::TAnalysisSourceKind TSurvey::GetSourceKind(const TDrawingItem& item) {
    TAnalysisSourceKind kind;
    std::set<const TDrawingItem*> visited;
    // The return value can be ignored: when nothing decides, kind keeps its defaults. The visited
    // set is new for each call, so one walk cannot block the next.
    WalkSourceKind(item, kind, visited, 0);
    return kind;
}

int32_t TSurvey::LastNonNumericAnswerID(const TDrawingItem& question) {
    const auto* item = dynamic_cast<const TQuestionItem*>(&question);
    if (item == nullptr) {
        return -1;
    }
    const std::unique_ptr<TObjectCollection> answers = item->GetAnswers(false);
    // The last answer that is no numeric class settles the matter. If it offers no id the result
    // is -1, and earlier answers are not tried.
    for (int i = answers->Count() - 1; i >= 0; --i) {
        const auto* answer = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(i));
        if (answer != nullptr && !IsNumericClassAnswer(answer)) {
            const auto* id = dynamic_cast<const IAnswerIdView*>(answer);
            return id != nullptr ? id->GetAnswerId() : -1;
        }
    }
    return -1;
}

// ---- Computed result answers ----

void TSurvey::ComputeAnalysisItem(TDrawingItem& item, const TObjectCollection* questions,
                                  const TObjectCollection* answers) {
    // Whoever changes what the results depend on must set ResultsDirty, or this returns and the
    // old results stay.
    auto* question = dynamic_cast<TAnalysisQuestionItem*>(&item);
    if (question == nullptr || !question->IsOpen() || !question->ResultsDirty) {
        return;
    }
    // The cached item tables hold the answers about to go.
    ReleaseItemTables();
    question->ClearResultItems(false);
    // User groups survive the clearing above. Their values are collected so that a group holding
    // "c" keeps "c" from a result of its own.
    std::set<std::string> grouped;
    for (int c = 0; c < question->ChildCount(); ++c) {
        auto* result = dynamic_cast<TAnalysisAnswerResultItem*>(question->GetChild(c));
        if (TAnalysisAnswerGroupAttribute* group = result != nullptr ? GroupAttributeOf(*result) : nullptr) {
            grouped.insert(group->AAI.begin(), group->AAI.end());
        }
    }

    const bool dateQuestion = question->IsDate();
    // Looked up before any period is added. The periods will stand for this answer and carry its
    // id as their source.
    const int32_t referenceAnswerId =
        dateQuestion && question->ChildCount() > 0 ? LastNonNumericAnswerID(*question) : -1;

    std::unique_ptr<TQuestionCollec> ownQuestions;
    std::unique_ptr<TObjectCollection> ownAnswers;
    if (questions == nullptr) {
        ownQuestions = GetQuestionItems(AllQuestionSources(false));
        questions = ownQuestions.get();
    }
    if (answers == nullptr) {
        ownAnswers = GetAllAnswerItems(false);
        answers = ownAnswers.get();
    }

    const auto* classes = FindAttr<const TAnalysisClassAttribute>(*question, "TAnalysisClassAttribute");
    const bool dateClasses = dateQuestion && question->UsesClasses() && classes->CA == 1 &&
                             dynamic_cast<const TAnalysisQuestionItem*>(question->GetSource(0)) == nullptr;
    uint8_t periodKind = 0;
    double lowestBound = 0;
    double highestBound = 0;
    if (dateClasses) {
        periodKind = classes->CP;
        bool first = true;
        const std::unique_ptr<TObjectCollection> classAnswers = question->GetAnswersInStates(false, true, false, true);
        for (int i = 0; i < classAnswers->Count(); ++i) {
            auto* answer = dynamic_cast<TDrawingItem*>(classAnswers->ObjectAt(i));
            const auto* bounds =
                answer != nullptr
                    ? FindAttr<const TAnalysisAnswerNumClassAttribute>(*answer, "TAnalysisAnswerNumClassAttribute")
                    : nullptr;
            if (bounds == nullptr) {
                continue;
            }
            // The first class sets both bounds, because the starting 0 would win std::min. Years
            // 2020 and 2021 give 1 January 2020 and the last millisecond of 2021; without classes
            // both stay 0, which below means that no class is there yet.
            lowestBound = first ? bounds->LB : std::min(lowestBound, bounds->LB);
            highestBound = first ? bounds->UB : std::max(highestBound, bounds->UB);
            first = false;
        }
    }

    const TAnalysisSourceKind source = GetSourceKind(*question);
    const int32_t sourceQuestionId = source.QuestionId == "-1" ? 0 : StrToInt(source.QuestionId);
    const TDrawingItem* computedVariable = nullptr;
    // Three unset fields mean a computed variable or no source at all. InnermostSource then gives
    // the item, or null when the chain ends without one.
    if (source.QuestionId == "-1" && source.DerivedDataKind == 255 && source.AddressBookField == 255) {
        computedVariable = InnermostSource(*question);
    }

    // collected holds the values in the order first met, which becomes the order of the results;
    // seen holds them in one common form for comparing. For the dates, 0 means none met yet.
    std::vector<std::string> collected;
    std::set<std::string> seen;
    TDateTime earliest = 0;
    TDateTime latest = 0;
    std::vector<TDateTime> dates; // for date classes: every date met
    for (int c = 0; c < fCampaigns->Count(); ++c) {
        const auto* campaign = dynamic_cast<const TCampaign*>(fCampaigns->ObjectAt(c));
        const TObjectCollection* statuses = campaign != nullptr ? campaign->GetRespondentStatuses() : nullptr;
        for (int s = 0; statuses != nullptr && s < statuses->Count(); ++s) {
            auto* status = dynamic_cast<TRespondentStatus*>(statuses->ObjectAt(s));
            if (status == nullptr) {
                continue;
            }
            std::string value;
            std::string compact; // the stored date behind the value, for date classes
            if (source.QuestionId != "-1") {
                // A respondent without an answer is passed over and adds not even "-". Of several
                // given values the first alone counts.
                const std::unique_ptr<TQuestionValue> given = GetQuestionValue(*status, sourceQuestionId, false);
                if (given == nullptr || given->Values().Count() == 0) {
                    continue;
                }
                compact = given->AnswerAt(0).T;
                value = dateQuestion ? (compact.empty() ? std::string("-") : CompactToDisplay(compact)) : compact;
            } else if (computedVariable != nullptr) {
                std::u16string text;
                GetComputedText(*status, *computedVariable, campaign, false, *questions, *answers, text);
                value = WideToMarkedUTF8(text);
            } else if (source.AddressBookField != 255) {
                const int field = source.AddressBookField;
                // Under types 1 and 2 each identity value is replaced by the same text, so these
                // respondents fall into one result.
                const int type = campaign->GetEffectiveType(0);
                if (IsIdentityField(field) && (type == 1 || type == 2)) {
                    value = ThreadTextA(34);
                } else if (field < RespondentFieldIndexCount) {
                    value = status->Respondent().GetFieldView(field);
                }
            } else {
                value = GetDerivedDataValue(source.DerivedDataKind, *campaign, *status);
                compact = DerivedDataCompactDate(source.DerivedDataKind, *status);
            }
            // Comes before the comparisons, so that "b\r\n" and "b" are one value.
            std::erase_if(value, [](char ch) { return ch == '\n' || ch == '\r'; });
            if (!dateClasses) {
                // One category per text, whether a respondent's value is stored in the code page or
                // marked: the first form seen names it.
                if (!value.empty() && value != std::string(1, UTF8Marker) && !grouped.contains(value) &&
                    seen.insert(MarkedToUTF8(value)).second) {
                    collected.push_back(value);
                }
                continue;
            }
            const TDateTime date = CompactToDateTime(compact);
            if (date != 0) {
                earliest = earliest == 0 ? date : std::min(earliest, date);
                latest = latest == 0 ? date : std::max(latest, date);
                dates.push_back(date);
            }
        }
    }

    if (!dateClasses) {
        for (const std::string& value : collected) {
            question->AddChild(TAnalysisAnswerResultItem::CreateForCode(0, value).release());
        }
    } else if (earliest != 0) {
        const std::string sourceId = IntToStr(question->GetQuestionId());
        // Makes the periods between two moments, numbered but not yet attached, so that the code
        // below can put them in front of the classes or after them. They name this question's own
        // id as source.
        const auto periodAnswers = [&](TDateTime from, TDateTime to) {
            std::vector<std::unique_ptr<TDrawingItem>> made;
            // Every period of the range while they are few; past that only those where dates fall.
            for (const TDatePeriod& period : GetDatePeriodsHolding(periodKind, from, to, dates)) {
                std::unique_ptr<TDrawingItem> answer = TAnalysisAnswerItem::CreateNumericClass(
                    referenceAnswerId, sourceId, period.Label, period.Start, period.Last);
                AssignNewItemIDs(*answer, nullptr, false, nullptr);
                made.push_back(std::move(answer));
            }
            return made;
        };
        if (lowestBound == 0) {
            for (auto& answer : periodAnswers(earliest, latest)) {
                question->AddChild(answer.release());
            }
        } else {
            // Stops one millisecond before the first class, so its period is not made twice. With
            // classes from 1 January 2020 and a first answer on 1 May 2019, Year 2019 is made; the
            // rising position keeps several periods in date order at the front.
            if (earliest < lowestBound) {
                int position = 0;
                for (auto& answer : periodAnswers(earliest, lowestBound - OneMs)) {
                    question->InsertChild(position++, answer.release());
                }
            }
            // An upper bound is the last millisecond of its class, so two more land just inside
            // the next period: 31 December 2021 23:59:59.999 leads to 1 January 2022 00:00:00.001.
            // Dates between the two bounds add no period.
            if (latest > highestBound) {
                for (auto& answer : periodAnswers(highestBound + 2 * OneMs, latest)) {
                    question->AddChild(answer.release());
                }
            }
        }
    }
    // Cleared last, so that an item whose computing throws stays marked and is computed again.
    question->ResultsDirty = false;
}

// Handles the survey's own items, which are recomputed when dirty, then the tree questions unless
// ndOnly is set. step(1, 0) runs once per entry, computed or not, so the steps add up to the total
// given to start. Each callback may be empty.
void TSurvey::ComputeAnalysisItems(bool ndOnly, const std::function<void()>& done,
                                   const std::function<void(const std::string&, const std::string&, int)>& start,
                                   const std::function<void(int, int)>& step) {
    const std::unique_ptr<TObjectCollection> treeQuestions =
        ndOnly ? std::make_unique<TObjectCollection>(0) : GetAnalysisTreeQuestions();
    if (start) {
        const TThreadLanguageSwitch interfaceTexts(InterfaceLanguageCode());
        start(ThreadTextA(56), ThreadTextA(58), fAnalysisItems->Count() + treeQuestions->Count());
    }
    const std::string code = fLanguages->Languages().Count() > 0 ? fLanguages->GetDefaultLanguage().GetISOCode()
                                                                  : InterfaceLanguageCode();
    // In force until the method returns: result names made from ThreadTextA are stored in the
    // survey's default language, and step and done run under it as well.
    const TThreadLanguageSwitch surveyTexts(code);
    for (int i = 0; i < fAnalysisItems->Count(); ++i) {
        if (auto* item = dynamic_cast<TDrawingItem*>(fAnalysisItems->ObjectAt(i))) {
            ComputeAnalysisItem(*item, nullptr, nullptr);
        }
        if (step) {
            step(1, 0);
        }
    }
    for (int i = 0; i < treeQuestions->Count(); ++i) {
        if (auto* question = dynamic_cast<TAnalysisQuestionItem*>(treeQuestions->ObjectAt(i))) {
            // Cleared here because ComputeAnalysisItem returns early for a question that is not
            // open and would leave its old results. Setting the flag then forces the run.
            ReleaseItemTables();
            question->ClearResultItems(false);
            question->ResultsDirty = true;
            ComputeAnalysisItem(*question, nullptr, nullptr);
        }
        if (step) {
            step(1, 0);
        }
    }
    if (done) {
        done();
    }
}

} // namespace oxbrow
