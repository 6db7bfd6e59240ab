/*
 * Works out what one respondent status yields for a question or an answer: a number, a date, a
 * text, or whether the answer is present. The number, date, text and presence getters are
 * wrappers: each opens a walk step keyed by its inputs, returns early on a loop or a kept result,
 * and otherwise calls its Once function, which branches on the item class and may call the getters
 * again for source items. Computed variables go to their formula instead. Two caches take part: a
 * thread-local walk table that lives for one outermost call, and the status's memo, used while
 * Memoize is on.
 */
#include "respondents/StatusValues.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValueViews.h"
#include "respondents/TermObjectArray.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// Atomic, so that one thread can install a mapper while others read it. Readers load it once into
// a local and test that copy for nullptr, which keeps the test and the call on the same pointer.
std::atomic<TAnalysisAnswerTextMapper> analysisMapper{nullptr};

// Thread texts.
constexpr int txScheduled = 26;
constexpr int txYes = 28;
constexpr int txNo = 29;
constexpr int txPartially = 32;
constexpr int txNotApplicable = 33;
constexpr int txAnonymous = 34;
constexpr int txQuota = 37;
constexpr int txOutsideQuota = 38;
constexpr int txSurveyFinished = 64;
constexpr int txDesktop = 79;
constexpr int txTablet = 80;
constexpr int txPhone = 83;
constexpr int txOther = 84;
constexpr int txHardBounce = 85;
constexpr int txSoftBounce = 86;
constexpr int txNoBounce = 87;
constexpr int txEmail = 89;
constexpr int txSMS = 90;
constexpr int txInitialized = 160;
constexpr int txNotInitialized = 161;

// Computed items refer to other questions; a chain deeper than this (a question that reaches
// itself) gives no value instead of exhausting the stack.
constexpr int MaxComputeDepth = 64;
// One counter per thread, shared by the number, date, text and presence functions, so a chain that
// changes from one kind of value to another is still bounded.
thread_local int computeDepth = 0;

// Holds one level of depth for as long as it lives, so early returns and exceptions give the level
// back. Copying is deleted because a copy would count down without having counted up.
class TDepthGuard {
public:
    TDepthGuard() { ++computeDepth; }
    ~TDepthGuard() { --computeDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
    // The guard has already counted itself here: the 64th nested guard passes and the 65th is too
    // deep.
    bool TooDeep() const { return computeDepth > MaxComputeDepth; }
};

// One evaluation is the outermost getter called on this thread with all that it asks in turn.
// Each item is computed once per evaluation (with its answer and the getter's inputs): a second
// reference to it takes the first result, and a reference back to an item still being computed
// (a loop) gives no value at once. A depth limit alone is not enough: an item listing one looping
// source twice would double the calls at every level.
enum TWalkGetter : uint8_t { wgNumber, wgDate, wgComputedNumber, wgComputedText, wgQuestionText, wgAnswerText,
                             wgPresence };

// Identifies one computation by everything its caller passes in. The pointers are compared as
// addresses, not by content, so the items and tables must stay in place and unchanged during an
// evaluation. A new input that can alter a result has to be added here and to the hash below, or
// two different questions would share one result.
struct TWalkKey {
    TWalkGetter Getter;
    int Flags; // SkipUnanswered, and the display mode of question texts
    const void* Status;
    const void* Question;
    const void* Answer;
    const void* Campaign;
    const void* Questions;
    const void* Answers;
    bool operator==(const TWalkKey&) const = default;
};

struct TWalkKeyHash {
    size_t operator()(const TWalkKey& key) const noexcept {
        // Flags stay below 1024: a display mode of at most 255 gives at most 1 + 255 * 2 = 511.
        // Getter and flags therefore do not overlap in this number; wgDate with SkipUnanswered
        // gives 1024 + 1 = 1025.
        size_t hash = std::hash<int>{}(key.Getter * 1024 + key.Flags);
        for (const void* part : {key.Status, key.Question, key.Answer, key.Campaign, key.Questions, key.Answers})
            hash = hash * 1000003u ^ std::hash<const void*>{}(part);
        return hash;
    }
};

// The getters fill this by position, as in {false, found, value, hasValue, typeCode, {}, 0}, so
// the order of the fields matters. A date travels in Number and a formula's code in Type.
struct TWalkResult {
    bool Busy = true; // still being computed
    bool Result = false;
    double Number = 0;
    bool HasValue = false;
    int Type = 0;
    std::u16string Text;
    int Counted = 0; // what a presence test added to its counter
    size_t Formulas = 0; // formula evaluations under way when the item's computation began
};

// A step keeps a pointer to its entry while nested steps insert more. That works because an
// unordered_map does not move its elements when it grows; a container that does would leave those
// pointers dangling.
thread_local std::unordered_map<TWalkKey, TWalkResult, TWalkKeyHash> walked;
// Number of walk steps alive on this thread. The step that brings it back to 0 was the outermost
// one and empties the table.
thread_local int walkNesting = 0;

// Registers an item for the time of its computation. If the entry is new, the step owns it and the
// caller is expected to compute and call Keep. If the entry is finished, Kept returns it. If it is
// still busy, either Loops is true or the caller is let through to compute again, and then Keep
// does nothing because the step owns no entry.
class TWalkStep {
public:
    // A loop back to an item is let through when a formula began between the two (and always
    // with cutsLoops false, for a computed variable): the formula finds its own loops and marks
    // every formula of the loop as having no result.
    TWalkStep(const TWalkKey& key, bool cutsLoops) : fKey(key) {
        ++walkNesting;
        // One lookup both finds and registers: an existing entry is left as it is, and added tells
        // the two cases apart.
        auto [at, added] = walked.try_emplace(key);
        if (added) {
            fOwn = &at->second;
            fOwn->Formulas = FormulasBeingEvaluated();
        } else if (at->second.Busy) {
            // Equal counts mean that no formula began since the item was entered. An item entered
            // with 1 formula under way and met again with 1 is cut; met again with 2, it is let
            // through.
            fLoops = cutsLoops && at->second.Formulas == FormulasBeingEvaluated();
        } else {
            fKept = &at->second;
        }
    }
    // The step's own entry is dealt with first, because the table may be emptied right after and
    // fOwn would then point to nothing. An exception during the computation also ends here, with
    // the entry still busy, so it is removed.
    ~TWalkStep() {
        if (fOwn != nullptr && fOwn->Busy)
            walked.erase(fKey); // not kept (or failed): a later reference computes it again
        if (--walkNesting == 0) {
            // A large table is given back rather than cleared bucket by bucket at every evaluation.
            if (walked.bucket_count() > 1024)
                std::unordered_map<TWalkKey, TWalkResult, TWalkKeyHash>().swap(walked);
            else
                walked.clear();
        }
    }
    TWalkStep(const TWalkStep&) = delete;
    TWalkStep& operator=(const TWalkStep&) = delete;

    bool Loops() const { return fLoops; }
    // Points into the walk table and is valid while this step lives. The getters copy the fields
    // they need before they return.
    const TWalkResult* Kept() const { return fKept; }
    // Stores the result and marks the entry finished. A step that was let through a loop owns no
    // entry, so its inner result cannot replace the one the outer computation is about to store.
    void Keep(TWalkResult result) {
        if (fOwn == nullptr)
            return;
        *fOwn = std::move(result);
        fOwn->Busy = false;
    }

private:
    TWalkKey fKey;
    TWalkResult* fOwn = nullptr;
    const TWalkResult* fKept = nullptr;
    bool fLoops = false;
};

TWalkKey WalkKey(TWalkGetter getter, const TRespondentStatus& status, const TDrawingItem* question,
                 const TDrawingItem* answer, const TCampaign* campaign, const TObjectCollection& questions,
                 const TObjectCollection& answers, bool skipUnanswered, int mode = 0) {
    // Bit 0 holds SkipUnanswered and the bits above it the display mode: mode 1 with skipping
    // gives 3, without it 2. Getters that have no display mode leave it at 0.
    return {getter,   (skipUnanswered ? 1 : 0) + mode * 2, &status, question, answer, campaign, &questions,
            &answers};
}

// Items are read through side interfaces. One that lacks the interface gives a neutral answer, 0
// here and in AnswerIdOf and false in the tests that follow, so callers need no separate check.
int32_t QuestionIdOf(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IConditionQuestionItem*>(&item);
    return view != nullptr ? view->GetQuestionID() : 0;
}

int32_t AnswerIdOf(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(&item);
    return view != nullptr ? view->GetAnswerId() : 0;
}

bool IsDateQuestion(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIntakeQuestionView*>(&item);
    return view != nullptr && view->IsDateQuestion();
}

bool IsOpenQuestion(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&item);
    return view != nullptr && view->IsOpenQuestion();
}

bool HasNumericValue(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IConditionQuestionItem*>(&item);
    return view != nullptr && view->HasNumericValue();
}

// Numbers and dates of an analysis question come from its first source alone. nullptr stands for
// an item without the view, without sources, or with an empty first source.
const TDrawingItem* FirstSource(const TDrawingItem& analysisQuestion) {
    const auto* view = dynamic_cast<const IAnalysisVariableView*>(&analysisQuestion);
    if (view == nullptr || view->SourceCount() == 0)
        return nullptr;
    return view->GetSource(0);
}

// The list holds question ids as decimal texts, so the id is converted once and then compared as
// text in a linear search.
bool InAnsweredQuestions(const TRespondentStatus& status, int32_t questionId) {
    const std::string key = IntToStr(questionId);
    return std::find(status.AnsweredQuestions.begin(), status.AnsweredQuestions.end(), key) !=
           status.AnsweredQuestions.end();
}

// SkipUnanswered: a rendered question the respondent has not answered gives no value.
bool SkipsQuestion(const TRespondentStatus& status, const TDrawingItem& question, bool skipUnanswered) {
    // The answered list is consulted just for rendered questions: one that is not rendered passes
    // whatever the list holds.
    return skipUnanswered && question.IsRendered() && !InAnsweredQuestions(status, QuestionIdOf(question));
}

// The tables are keyed by the decimal text of the id. An id that is not there and an object that
// is not a drawing item both give nullptr.
const TDrawingItem* FindItem(const TObjectCollection& table, int32_t id) {
    return dynamic_cast<const TDrawingItem*>(table.FindByKey(IntToStr(id)));
}

// The name finds the attribute and the cast checks its type. Both must fit, or the item counts as
// having no such attribute.
template <class T> const T* FindAttribute(const TDrawingItem& item, const char* className) {
    return dynamic_cast<const T*>(item.Attributes().FindAttribute(className));
}

// The status field that the item shows, as a number used by the switches below. Without the
// attribute it is -1, which ends in their default branches and so gives an empty text, no date and
// no presence.
int DiffDataKind(const TDrawingItem& item) {
    const auto* attribute = FindAttribute<TDDAttribute>(item, "TDDAttribute");
    return attribute != nullptr ? static_cast<int8_t>(attribute->DD) : -1;
}

int DiffDataAnswerKind(const TDrawingItem& answer) {
    const auto* attribute = FindAttribute<TDDAnswerAttribute>(answer, "TDDAnswerAttribute");
    return attribute != nullptr ? attribute->DDT : -1;
}

int EffectiveType(const TCampaign* campaign) {
    return campaign != nullptr ? campaign->GetEffectiveType(0) : 0;
}

std::u16string Text(int number) {
    return ThreadText(number);
}

std::u16string YesNo(bool value) {
    return Text(value ? txYes : txNo);
}

std::u16string DateText(const std::string& stored) {
    return AnsiToWide(Trim(stored));
}

std::u16string FromMarked(const std::string& text) {
    return MarkedToWide(text);
}

// The table is searched with two sorts of key: an answer id for the code of that answer, and a
// negated question id for a code of the question as a whole, so question 4 is looked up as -4.
const TDoubleVal* FindCode(const TCampaign* campaign, int32_t key) {
    if (campaign == nullptr || campaign->AnswerCodeTable() == nullptr)
        return nullptr;
    return dynamic_cast<const TDoubleVal*>(campaign->AnswerCodeTable()->FindByKey(key));
}

// nullptr covers both an item without a formula attribute and one whose formula object is of
// another type.
TFormula* FormulaOf(const TDrawingItem& item) {
    auto* attribute = dynamic_cast<TFormulaAttribute*>(item.Attributes().FindAttribute("TFormulaAttribute"));
    return attribute != nullptr ? dynamic_cast<TFormula*>(&attribute->Formula()) : nullptr;
}

// With Memoize off this reports nothing even when results are stored, so earlier results come back
// into use once it is on again.
TMemoizedResults* FindMemo(TRespondentStatus& status, int32_t questionId) {
    if (!status.Memoize || status.MemoizedResults() == nullptr)
        return nullptr;
    return dynamic_cast<TMemoizedResults*>(status.MemoizedResults()->FindByKey(questionId));
}

TMemoizedResults& MemoFor(TRespondentStatus& status, int32_t questionId) {
    // Callers test Memoize before they come here. With it off the search would find nothing, and
    // this would try to add another memo for the same question.
    if (TMemoizedResults* found = FindMemo(status, questionId))
        return *found;
    auto memo = std::make_unique<TMemoizedResults>();
    // The reference is taken first because release() empties the smart pointer in the next step.
    TMemoizedResults& result = *memo;
    status.GetOrCreateMemoizedResults().Add(questionId, memo.release(), false);
    return result;
}

// Value of a choice question through the campaign's answer codes.
bool ChoiceNumericValue(TRespondentStatus& status, const TDrawingItem& question,
                        const TObjectCollection& answers, const TCampaign* campaign, bool skipUnanswered,
                        double& value, bool& hasValue) {
    // Adds up the codes of the chosen answers: codes 2 and 3 give 5. When the question is skipped
    // or no chosen answer counts, the question's own code takes their place.
    value = 0;
    hasValue = false;
    if (campaign == nullptr || campaign->AnswerCodeTable() == nullptr)
        return false;
    const int32_t questionId = QuestionIdOf(question);
    // The question's own code is reported as found but without a value, so a caller can tell this
    // substitute from a number that the respondent's choice produced.
    auto ownCode = [&](double& v, bool& has) {
        const TDoubleVal* code = FindCode(campaign, -questionId);
        has = false;
        v = code != nullptr ? code->Value : 0;
        return code != nullptr;
    };
    if (skipUnanswered && !InAnsweredQuestions(status, questionId))
        return ownCode(value, hasValue);
    bool found = false;
    bool counted = false;
    if (const auto chosen = GetQuestionValue(status, questionId, false)) {
        for (int i = 0; i < chosen->Values().Count(); ++i) {
            const TAnswerValue& answer = chosen->AnswerAt(i);
            const int32_t answerId = StrToIntDef(chosen->Values().KeyAt(i), 0);
            // Entries with B at 0 are passed over, and so are answers that are not in the given
            // table, such as one no longer part of it. Neither stops the fallback to the
            // question's own code.
            if (answer.B == 0 || FindItem(answers, answerId) == nullptr)
                continue;
            // An answer counts even when it has no code. One chosen answer without a code
            // therefore gives 0 and false, and not the question's own code.
            counted = true;
            if (const TDoubleVal* code = FindCode(campaign, answerId)) {
                value += code->Value;
                found = true;
                hasValue = true;
            }
        }
    }
    if (!counted)
        return ownCode(value, hasValue);
    return found;
}

bool OpenNumericValue(TRespondentStatus& status, const TDrawingItem& question, double& value) {
    value = 0;
    const auto chosen = GetQuestionValue(status, QuestionIdOf(question), false);
    if (chosen == nullptr || chosen->Values().Count() == 0)
        return false;
    // The first stored entry alone is read; later ones have no influence on the number.
    const TAnswerValue& first = chosen->AnswerAt(0);
    if (first.B == 0)
        return false;
    std::string text = WideToAnsi(FromMarked(first.T));
    // A comma is accepted as the decimal sign: "3,5" is parsed as "3.5". Digit grouping is not
    // undone, so "1.234,5" becomes "1.234.5" and fails to parse. A failure leaves the value at 0.
    std::replace(text.begin(), text.end(), ',', '.');
    double number = 0;
    if (!TryStrToFloat(text, number))
        return false;
    value = number;
    return true;
}

bool ComputedNumericValue(TRespondentStatus& status, const TDrawingItem& question,
                          const TObjectCollection& questions, const TObjectCollection& answers,
                          const TCampaign* campaign, bool skipUnanswered, double& value) {
    value = 0;
    const auto* attribute =
        FindAttribute<TQuestionComputedNumericAttribute>(question, "TQuestionComputedNumericAttribute");
    if (attribute == nullptr)
        return false;
    // The listed ids are looked up at each computation: an item kept from an earlier table could
    // have been freed since.
    double sum = 0;
    int counter = 0;
    const TObjectCollection& ids = attribute->Ids();
    for (int i = 0; i < ids.Count(); ++i) {
        const TDrawingItem* listed = FindItem(questions, StrToInt(ids.KeyAt(i)));
        if (listed == nullptr)
            continue;
        double v = 0;
        bool has = false;
        int type = 0;
        // The return value alone decides whether a source takes part. A choice question that falls
        // back on its own code counts as well, although it reports no value; a source that is not
        // found changes neither the sum nor the counter.
        if (GetQuestionNumericValue(status, listed, questions, answers, campaign, skipUnanswered, v, has,
                                    type)) {
            sum += v;
            ++counter;
        }
    }
    // With O at 1 the result is the mean over the sources that gave a number, not over all those
    // listed: 4, 6 and one missing give 10 / 2 = 5. Otherwise it is the sum, 10. The counter test
    // also avoids a division by zero.
    value = attribute->O == 1 && counter > 0 ? sum / counter : sum;
    return counter > 0;
}

TDateTime DiffDataDate(const TRespondentStatus& s, int kind, bool& found) {
    std::string text;
    switch (kind) {
    case 1:
        // The scheduled date stands in whenever no invitation date is stored; InvitationScheduled
        // is not consulted here.
        text = !s.InvitationDate.empty() ? s.InvitationDate : s.ScheduledDate;
        break;
    case 3:
        text = s.AnswerDate;
        break;
    case 7:
        text = s.AnswerStartDate;
        break;
    case 8:
        text = s.OpenDate;
        break;
    case 13:
        text = s.LastFollowUpDate;
        break;
    case 19:
        text = s.OptedOutDate;
        break;
    case 20:
        text = s.EmailInvalidDate;
        break;
    case 21:
        text = s.InsertionDate;
        break;
    case 22:
        text = s.ExpiryDate;
        break;
    case 23:
        text = s.RemovalDate;
        break;
    case 31:
        text = s.MobileInvalidDate;
        break;
    default:
        break;
    }
    // Tells that a text is stored, not that it could be converted. Kinds that hold no date leave
    // the text empty and so report nothing found.
    found = !text.empty();
    return CompactToDateTime(text);
}

// Builds the note behind a reminder count. With two follow-up dates it reads " (+2 ", the word for
// scheduled, the first of the dates and ")". With an empty list it counts 1 and shows the status's
// ScheduledDate instead.
std::u16string FollowUpSuffix(const TRespondentStatus& s) {
    std::u16string text;
    if (s.FollowUpDates.empty()) {
        text = u" (+1 " + Text(txScheduled) + u" " + CompactToDisplayW(true, s.ScheduledDate) + u")";
    } else {
        text = u" (+" + AnsiToWide(IntToStr(static_cast<int64_t>(s.FollowUpDates.size()))) + u" " +
               Text(txScheduled) + u" " + CompactToDisplayW(true, s.FollowUpDates.front()) + u")";
    }
    return text;
}

std::u16string DiffDataText(TRespondentStatus& s, int kind, const TCampaign* campaign) {
    switch (kind) {
    case 0:
        return s.InvitationScheduled ? Text(txScheduled) : YesNo(s.Invited);
    case 1:
        // The scheduled date is shown while the invitation is still scheduled and has no date of
        // its own; a stored invitation date takes precedence.
        return DateText(s.InvitationScheduled && s.InvitationDate.empty() ? s.ScheduledDate
                                                                          : s.InvitationDate);
    case 2:
        if (s.HasAnswered)
            return Text(txYes);
        // An answer date without HasAnswered means that answering began but did not finish, which
        // gives the text for partially. A blank date gives no.
        return Text(Trim(s.AnswerDate).empty() ? txNo : txPartially);
    case 3:
        return DateText(s.AnswerDate);
    case 4: {
        std::u16string text = AnsiToWide(IntToStr(s.ReminderCount));
        if (s.FollowUpScheduled)
            text += FollowUpSuffix(s);
        return text;
    }
    case 5:
        return YesNo(s.EmailInvalid);
    case 6:
        return YesNo(s.Opened);
    case 7:
        return DateText(s.AnswerStartDate);
    case 8:
        return DateText(s.OpenDate);
    case 9:
        if (s.QuotaState == qsWithinQuota)
            return Text(txQuota);
        return s.QuotaState == qsOutsideQuota ? Text(txOutsideQuota) : std::u16string();
    case 10:
        return YesNo(s.OptedOut);
    case 11:
        return campaign != nullptr ? FromMarked(campaign->Settings.Name) : std::u16string();
    case 12:
        // The campaign id and the status id joined by an underscore, such as "12_345". Without a
        // campaign the first part is 0.
        return AnsiToWide(IntToStr(campaign != nullptr ? campaign->Settings.ID : 0) + "_" + s.GetIDText());
    case 13:
        return DateText(s.LastFollowUpDate);
    case 14:
        return AnsiToWide(IntToStr(MinutesBetweenCompactDates(Trim(s.AnswerDate), Trim(s.AnswerStartDate))));
    case 15: {
        // The two special page values are handled before the logic tree is asked, because they
        // stand for states and not for a page with a name. A finished survey has its text even
        // without a campaign.
        if (s.CurrentPage == PageSurveyFinished)
            return Text(txSurveyFinished);
        if (s.CurrentPage == PageNotStarted || campaign == nullptr || campaign->Survey() == nullptr)
            return {};
        std::string name;
        campaign->Survey()->LogicTree().GetPageName(s.CurrentPage, name);
        return FromMarked(name);
    }
    case 16:
    case 17: {
        if (campaign == nullptr)
            return {};
        const TSurvey* survey = campaign->Survey();
        const int64_t account = survey != nullptr ? survey->IDUA : 0;
        const int64_t surveyId = survey != nullptr ? survey->ID : 0;
        // The base address may be stored behind the UTF-8 marker; what follows it is plain ASCII.
        const std::string& base = campaign->Settings.BaseUrl;
        return FromMarked(kind == 16
                              ? BuildSignedSFLink(account, surveyId, s.CampaignID, s.GetID(), -1, base)
                              : BuildSignedPLink(account, surveyId, s.CampaignID, s.GetID(), base, -1));
    }
    case 18:
        return FromMarked(s.UserAgent);
    case 19:
        return DateText(s.OptedOutDate);
    case 20:
        return DateText(s.EmailInvalidDate);
    case 21:
        return DateText(s.InsertionDate);
    case 22:
        return DateText(s.ExpiryDate);
    case 23:
        return DateText(s.RemovalDate);
    case 24: {
        static constexpr int texts[] = {txDesktop, txTablet, txPhone, txOther};
        // Device classes start at 1 and the table at 0, so class 2 takes the second text,
        // txTablet. The range test comes first and keeps other values from reading outside the
        // table.
        return s.DeviceClass >= 1 && s.DeviceClass <= 4 ? Text(texts[s.DeviceClass - 1]) : std::u16string();
    }
    case 25:
        return FromMarked(s.OSName);
    case 26:
        return FromMarked(s.BrowserName);
    case 27:
        if (s.BounceStatus == BounceHard)
            return Text(txHardBounce);
        // Whatever is neither a hard nor a soft bounce reads as no bounce, which includes a status
        // for which none was recorded.
        return s.BounceStatus == BounceSoft ? Text(txSoftBounce) : Text(txNoBounce);
    case 28:
        return FromMarked(s.BounceDescription);
    case 29:
        return FromMarked(s.BounceReason);
    case 30:
        return YesNo(s.MobileInvalid);
    case 31:
        return DateText(s.MobileInvalidDate);
    case 32:
    case 33: {
        const uint8_t channel = kind == 32 ? s.InvitationChannel : s.LastFollowUpChannel;
        if (channel == 1)
            return Text(txEmail);
        return channel == 2 ? Text(txSMS) : std::u16string();
    }
    case 34:
        return FromMarked(s.GetSendingErrors());
    default:
        return {};
    }
}

// Tells whether the status is in the state that one answer item stands for. For yes/no fields
// answerKind 3 means the flag is set and 4 that it is not; 5 and 6 name a state in between. For
// dates and the reminder count answerKind plays no part: the answer is present when a date is
// stored or the count is above 0.
bool DiffDataPresence(const TRespondentStatus& s, int kind, int answerKind, const TCampaign* campaign,
                      const TDrawingItem& answer) {
    auto dateSet = [](const std::string& text) { return !Trim(text).empty(); };
    switch (kind) {
    case 0:
        // The three kinds exclude each other: invited, not invited and without a date, and not
        // invited although a date is stored. A status is present in exactly one of them.
        if (answerKind == 3)
            return s.Invited;
        if (answerKind == 4)
            return !s.Invited && s.InvitationDate.empty();
        return answerKind == 5 && !s.Invited && !s.InvitationDate.empty();
    case 1:
        return dateSet(s.InvitationScheduled && s.InvitationDate.empty() ? s.ScheduledDate
                                                                         : s.InvitationDate);
    case 2:
        if (answerKind == 3)
            return s.HasAnswered;
        if (answerKind == 4)
            return !s.HasAnswered && s.AnswerDate.empty();
        return answerKind == 6 && !s.HasAnswered && !s.AnswerDate.empty();
    case 3:
        return dateSet(s.AnswerDate);
    case 4:
        return s.ReminderCount > 0;
    case 5:
        return answerKind == 3 ? s.EmailInvalid : (answerKind == 4 && !s.EmailInvalid);
    case 6:
        return answerKind == 3 ? s.Opened : (answerKind == 4 && !s.Opened);
    case 7:
        return dateSet(s.AnswerStartDate);
    case 8:
        return dateSet(s.OpenDate);
    case 9:
        // A status with no quota state counts under kind 3 together with those within the quota,
        // since the test is merely that it is not outside.
        return answerKind == 3 ? s.QuotaState != qsOutsideQuota
                               : (answerKind == 4 && s.QuotaState == qsOutsideQuota);
    case 10:
        return answerKind == 3 ? s.OptedOut : (answerKind == 4 && !s.OptedOut);
    case 11: {
        const auto* attribute = FindAttribute<TDDAnswerAttribute>(answer, "TDDAnswerAttribute");
        return attribute != nullptr && campaign != nullptr && attribute->IC == campaign->Settings.ID;
    }
    case 13:
        return dateSet(s.LastFollowUpDate);
    case 19:
        return dateSet(s.OptedOutDate);
    case 20:
        return dateSet(s.EmailInvalidDate);
    case 21:
        return dateSet(s.InsertionDate);
    case 22:
        return dateSet(s.ExpiryDate);
    case 23:
        return dateSet(s.RemovalDate);
    case 24:
        // Answer kinds 8 to 11 map to device classes 1 to 4, so kind 9 matches class 2. The range
        // test keeps a status without a class from matching some other kind.
        return answerKind >= 8 && answerKind <= 11 && s.DeviceClass == answerKind - 7;
    case 27:
        // The bounce status is compared without an offset: its values share the numbers 12 to 14
        // with the answer kinds, so neither side can be renumbered alone.
        return answerKind >= 12 && answerKind <= 14 && s.BounceStatus == answerKind;
    case 30:
        return answerKind == 3 ? s.MobileInvalid : (answerKind == 4 && !s.MobileInvalid);
    case 31:
        return dateSet(s.MobileInvalidDate);
    case 32:
        return (answerKind == 15 && s.InvitationChannel == 1) ||
               (answerKind == 16 && s.InvitationChannel == 2);
    case 33:
        return (answerKind == 15 && s.LastFollowUpChannel == 1) ||
               (answerKind == 16 && s.LastFollowUpChannel == 2);
    default:
        return false;
    }
}

// Answers whose text is their own name. Question texts and the presence test include stars; the
// text of a single answer does not, so a star answer has an empty text there.
bool IsChoiceAnswer(const TDrawingItem& answer, bool withStars) {
    return IsItemOfClass(&answer, "TMultipleChoiceAnswerItem") ||
           IsItemOfClass(&answer, "TSingleChoiceAnswerItem") ||
           IsItemOfClass(&answer, "TNonVisibleComboOptionItem") ||
           IsItemOfClass(&answer, "TRecodedAnswerItem") ||
           (withStars && IsItemOfClass(&answer, "TStarAnswerItem"));
}

// Answers whose text is what the status stores for them, in contrast to the choice answers above.
bool IsOpenAnswer(const TDrawingItem& answer) {
    return IsItemOfClass(&answer, "TComboBoxItem") || IsItemOfClass(&answer, "TNonVisibleTextItem") ||
           IsItemOfClass(&answer, "TTextBoxItem") || IsItemOfClass(&answer, "TUploadAnswerItem");
}

// Tests an answer against the question that holds it, its parent, because source answers belong to
// other questions than the one being computed. It goes through HasAnswerItem, so loops are cut and
// repeated references reuse the first result. An unknown answer, or one without a parent, is not
// present.
bool AnswerOfOwnQuestionPresent(TRespondentStatus& status, int32_t answerId, const TObjectCollection& answers,
                                const TObjectCollection& questions, bool skipUnanswered,
                                const TCampaign* campaign, int& counter) {
    const TDrawingItem* answer = FindItem(answers, answerId);
    if (answer == nullptr || answer->GetParent() == nullptr)
        return false;
    return HasAnswerItem(status, *answer->GetParent(), *answer, skipUnanswered, campaign, answers, questions,
                         counter);
}

} // namespace

// ---- Memoized results ----

std::string TMemoizedResult::ClassName() const {
    return "TMemoizedResult";
}

void TMemoizedResult::SetKind(bool hasValue, bool found, uint8_t type) {
    // Packs three facts into one byte: the type in the lowest three bits, 8 for a value and 16 for
    // found. Type 2 with both gives 2 + 8 + 16 = 26. Types must stay below 8, as the remainder
    // drops anything higher.
    Kind = static_cast<uint8_t>(type % 8 + (hasValue ? 8 : 0) + (found ? 16 : 0));
}

TNumResult::TNumResult(double value, uint8_t type, bool hasValue, bool found) : Value(value) {
    SetKind(hasValue, found, type);
}

std::string TNumResult::ClassName() const {
    return "TNumResult";
}

TTextResult::TTextResult(std::u16string text, uint8_t type, bool hasValue, bool found)
    : Text(std::move(text)) {
    SetKind(hasValue, found, type);
}

std::string TTextResult::ClassName() const {
    return "TTextResult";
}

std::string TMemoizedResults::ClassName() const {
    return "TMemoizedResults";
}

TAnalysisAnswerTextMapper SetAnalysisAnswerTextMapper(TAnalysisAnswerTextMapper mapper) {
    // Swaps and returns the former mapper in one atomic step, so a caller can put it back later
    // without missing an installation made in between.
    return analysisMapper.exchange(mapper);
}

TAnalysisAnswerTextMapper GetAnalysisAnswerTextMapper() {
    return analysisMapper.load();
}

// ---- Numbers and dates ----

namespace {

bool NumericValueOnce(TRespondentStatus& status, const TDrawingItem* question, const TObjectCollection& questions,
                      const TObjectCollection& answers, const TCampaign* campaign, bool skipUnanswered,
                      double& value, bool& hasValue, int& typeCode) {
    const int32_t questionId = question != nullptr ? QuestionIdOf(*question) : 0;
    // A computed variable still being evaluated on this thread has no final memoized number yet.
    const TFormula* computing = question != nullptr && IsItemOfClass(question, "TComputedVariableQuestionItem")
                                    ? FormulaOf(*question)
                                    : nullptr;
    if (question != nullptr && (computing == nullptr || !FormulaBeingEvaluated(*computing))) {
        // The memo is looked up by question id alone. Campaign, tables and skipUnanswered are not
        // part of its key, so they have to stay the same for a status while Memoize is on.
        if (TMemoizedResults* memo = FindMemo(status, questionId); memo != nullptr && memo->Number) {
            value = memo->Number->Value;
            hasValue = memo->Number->HasValue();
            typeCode = memo->Number->Type();
            return memo->Number->Found();
        }
    }
    typeCode = 0;
    value = 0;
    hasValue = false;
    bool found = false;
    if (question == nullptr)
        return false;
    TDepthGuard depth;
    // Leaves before the memo is written, so a number that is missing because of the depth limit is
    // not remembered for this question.
    if (depth.TooDeep())
        return false;

    const TDrawingItem& item = *question;
    // The order of the tests matters. An analysis question passes the request on to its first
    // source, and status fields and choice questions come before the skip test because they are
    // not subject to it in the same way.
    if (IsItemOfClass(&item, "TAnalysisQuestionItem")) {
        if (const TDrawingItem* source = FirstSource(item))
            found = GetQuestionNumericValue(status, source, questions, answers, campaign, skipUnanswered,
                                            value, hasValue, typeCode);
    } else if (IsItemOfClass(&item, "TDiffDataQuestionItem") && DiffDataKind(item) >= 0) {
        // Every known kind counts as found. Kinds other than 4 and 14 have no number of their own
        // and keep the value 0.
        found = hasValue = true;
        const int kind = DiffDataKind(item);
        if (kind == 4)
            value = status.ReminderCount;
        else if (kind == 14)
            value = static_cast<double>(
                MinutesBetweenCompactDates(Trim(status.AnswerDate), Trim(status.AnswerStartDate)));
    } else if (IsItemOfClass(&item, "TSingleChoiceQuestionItem") ||
               IsItemOfClass(&item, "TMultipleChoiceQuestionItem") ||
               IsItemOfClass(&item, "TSingleChoiceComboQuestionItem")) {
        // Stands before the general skip test because a skipped choice question may still have a
        // number: ChoiceNumericValue makes the test itself and then falls back on the question's
        // own code.
        found = ChoiceNumericValue(status, item, answers, campaign, skipUnanswered, value, hasValue);
    } else if (SkipsQuestion(status, item, skipUnanswered)) {
        found = false;
    } else if (IsItemOfClass(&item, "TOpenNumericQuestionItem")) {
        found = hasValue = OpenNumericValue(status, item, value);
    } else if (IsItemOfClass(&item, "TComputedNumericQuestionItem")) {
        found = hasValue =
            ComputedNumericValue(status, item, questions, answers, campaign, skipUnanswered, value);
    } else if (IsItemOfClass(&item, "TComputedVariableQuestionItem")) {
        const TFormula* formula = FormulaOf(item);
        // With R at 0 the formula is not evaluated and the variable has no number, with type code
        // 0.
        if (formula != nullptr && formula->R != 0) {
            const int code =
                GetComputedNumber(status, item, campaign, skipUnanswered, questions, answers, value);
            // A failed evaluation may have left something in value. It is set back to 0, and the
            // code goes out as the type so that the caller learns why there is no number.
            if (code != 0)
                value = 0;
            found = hasValue = code == 0;
            typeCode = code;
        }
    }

    // An unknown failure (a formula reading itself, say) is not kept: the formulas that meet it
    // later must find the loop themselves.
    if (status.Memoize && typeCode != fcUnknown) {
        // Misses are stored as well, so a question without a number is not worked out again at
        // each call.
        MemoFor(status, questionId).Number =
            std::make_unique<TNumResult>(value, static_cast<uint8_t>(typeCode), hasValue, found);
    }
    return found;
}

} // namespace

bool GetQuestionNumericValue(TRespondentStatus& status, const TDrawingItem* question,
                             const TObjectCollection& questions, const TObjectCollection& answers,
                             const TCampaign* campaign, bool skipUnanswered, double& value, bool& hasValue,
                             int& typeCode) {
    const bool computed = question != nullptr && IsItemOfClass(question, "TComputedVariableQuestionItem");
    // A computed variable asks not to be cut here: its formula must see the loop itself in order
    // to mark the formulas that belong to it.
    TWalkStep step(WalkKey(wgNumber, status, question, nullptr, campaign, questions, answers, skipUnanswered),
                   !computed);
    if (step.Loops()) {
        // A loop gives the same outputs as a question without a number, so callers need no special
        // case for it.
        value = 0;
        hasValue = false;
        typeCode = 0;
        return false;
    }
    if (const TWalkResult* kept = step.Kept()) {
        value = kept->Number;
        hasValue = kept->HasValue;
        typeCode = kept->Type;
        return kept->Result;
    }
    const bool found =
        NumericValueOnce(status, question, questions, answers, campaign, skipUnanswered, value, hasValue, typeCode);
    // An unknown failure (a formula of a loop) is not kept, as it is not memoized.
    if (typeCode != fcUnknown)
        step.Keep({false, found, value, hasValue, typeCode, {}, 0});
    return found;
}

// Chooses the answer whose date is read: the one given, else the first child that is an answer
// item. nullptr when the question has none.
const TDrawingItem* DateAnswerOf(const TDrawingItem& question, const TDrawingItem* answer) {
    if (answer != nullptr)
        return answer;
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (IsItemOfClass(question.GetChild(i), "TAnswerItem"))
            return question.GetChild(i);
    }
    return nullptr;
}

namespace {

bool DateValueOnce(TRespondentStatus& status, const TDrawingItem* question, const TDrawingItem* answer,
                   bool skipUnanswered, const TObjectCollection& questions, const TObjectCollection& answers,
                   const TCampaign* campaign, TDateTime& value) {
    value = 0;
    if (question == nullptr)
        return false;
    TDepthGuard depth;
    if (depth.TooDeep())
        return false;
    const TDrawingItem& item = *question;
    if (IsItemOfClass(&item, "TAnalysisQuestionItem")) {
        const TDrawingItem* source = FirstSource(item);
        if (source == nullptr)
            return false;
        // The caller's answer belongs to the analysis question and would not be found in the
        // source, so the source's own first answer is used.
        return GetQuestionDateValue(status, source, DateAnswerOf(*source, nullptr), skipUnanswered, questions,
                                    answers, campaign, value);
    }
    if (SkipsQuestion(status, item, skipUnanswered) || !IsDateQuestion(item))
        return false;
    if (IsItemOfClass(&item, "TDiffDataQuestionItem")) {
        bool found = false;
        // Status fields have no answer to read, so they are served before the answer is tested.
        value = DiffDataDate(status, DiffDataKind(item), found);
        return found;
    }
    // An answer without an input-text attribute does not take typed text, so there is no date to
    // read from it.
    if (answer == nullptr || answer->Attributes().FindAttribute("TInputTextAttribute") == nullptr)
        return false;
    std::u16string text;
    const bool found =
        GetQuestionText(status, item, questions, dmAnalysis, skipUnanswered, campaign, answers, text);
    // The stored date text is converted after the question text has been read in full. A text that
    // is not a date converts to 0 and is reported as not found, so success implies a value other
    // than 0.
    value = CompactToDateTime(WideToAnsi(text));
    return found && value != 0;
}

} // namespace

bool GetQuestionDateValue(TRespondentStatus& status, const TDrawingItem* question, const TDrawingItem* answer,
                          bool skipUnanswered, const TObjectCollection& questions,
                          const TObjectCollection& answers, const TCampaign* campaign, TDateTime& value) {
    // The answer is part of the key, so two answers of the same question are kept apart.
    TWalkStep step(WalkKey(wgDate, status, question, answer, campaign, questions, answers, skipUnanswered), true);
    if (step.Loops()) {
        value = 0;
        return false;
    }
    if (const TWalkResult* kept = step.Kept()) {
        value = kept->Number;
        return kept->Result;
    }
    const bool found =
        DateValueOnce(status, question, answer, skipUnanswered, questions, answers, campaign, value);
    step.Keep({false, found, value, false, 0, {}, 0});
    return found;
}

// Evaluates the formula as a number and returns its code, where callers take 0 as success. The
// status's memo is neither read nor written here: the general number getter does that around this
// call. The two use different getter values in their keys, so the inner step does not mistake the
// outer one for a loop.
int GetComputedNumber(TRespondentStatus& status, const TDrawingItem& computedVariable,
                      const TCampaign* campaign, bool skipUnanswered, const TObjectCollection& questions,
                      const TObjectCollection& answers, double& value) {
    value = 0;
    TFormula* formula = FormulaOf(computedVariable);
    if (formula == nullptr)
        return fcReference;
    // With cutsLoops false a loop is not reported, which is why Loops is not asked below.
    TWalkStep step(
        WalkKey(wgComputedNumber, status, &computedVariable, nullptr, campaign, questions, answers, skipUnanswered),
        false);
    if (const TWalkResult* kept = step.Kept()) {
        value = kept->Number;
        return kept->Type;
    }
    int code = fcResult;
    formula->EvaluateAsNumber(&status, campaign, questions, answers, skipUnanswered, code, value);
    if (code != fcUnknown)
        step.Keep({false, false, value, false, code, {}, 0});
    return code;
}

int GetComputedText(TRespondentStatus& status, const TDrawingItem& computedVariable,
                    const TCampaign* campaign, bool skipUnanswered, const TObjectCollection& questions,
                    const TObjectCollection& answers, std::u16string& text) {
    const int32_t questionId = QuestionIdOf(computedVariable);
    TFormula* formula = FormulaOf(computedVariable);
    // A result memoized while the formula is still being evaluated (by a loop back to it) is not
    // its result: the evaluation is asked again, and ends the loop.
    const bool asHtml = FormulaHtmlValues();
    // While formulas produce HTML values the memo is neither read here nor written below.
    // Otherwise a text made for HTML could later be returned where plain text is wanted.
    TMemoizedResults* memo = asHtml || (formula != nullptr && FormulaBeingEvaluated(*formula))
                                 ? nullptr
                                 : FindMemo(status, questionId);
    if (memo != nullptr) {
        if (memo->Text) {
            text = memo->Text->Text;
            return memo->Text->Type();
        }
        // A memoized number can answer a request for text without a new evaluation. The text is
        // looked at first because it is the formula's own text and not a converted number.
        if (memo->Number) {
            text = AnsiToWide(FloatToStr(memo->Number->Value));
            return memo->Number->Type();
        }
    }
    text.clear();
    TWalkStep step(
        WalkKey(wgComputedText, status, &computedVariable, nullptr, campaign, questions, answers, skipUnanswered),
        false);
    if (const TWalkResult* kept = step.Kept()) {
        text = kept->Text;
        return kept->Type;
    }
    // Stays as the result when the item has no formula, so such an item reports a failed reference
    // and an empty text.
    int code = fcReference;
    if (formula != nullptr)
        formula->EvaluateAsText(&status, campaign, questions, answers, skipUnanswered, code, text);
    if (code != fcUnknown)
        step.Keep({false, false, 0, false, code, text, 0});
    // Failures other than fcUnknown are memoized too. The two flags are set to true in each case,
    // so the code alone tells a text from a failure.
    if (status.Memoize && !asHtml && code != fcUnknown)
        MemoFor(status, questionId).Text =
            std::make_unique<TTextResult>(text, static_cast<uint8_t>(code), true, true);
    return code;
}

int64_t MinutesBetweenCompactDates(std::string_view a, std::string_view b) {
    const TDateTime first = CompactToDateTime(a);
    const TDateTime second = CompactToDateTime(b);
    if (first == 0 || second == 0)
        return 0;
    // The difference is taken without its sign, so the order of the dates does not matter:
    // 202401020304 and 202401020334 give 30 both ways. Rounding removes the small error of day
    // fractions.
    const int64_t minutes = Round(std::fabs(second - first) * 24 * 60);
    // Two readable dates give at least 1, even when they are equal. That leaves 0 to mean that one
    // of the dates is missing or unreadable.
    return minutes == 0 ? 1 : minutes;
}

// ---- Numeric values and follow-up jobs ----

void SetNumericValue(TRespondentStatus& status, int32_t id, double value) {
    // The first value set for an id stays: a second call with the same id changes nothing. To
    // replace a value, delete it first.
    if (!status.NumericValues().Contains(id))
        status.NumericValues().Add(id, true, value);
}

double GetNumericValue(TRespondentStatus& status, int32_t id) {
    // -1 stands for an id without a value and cannot be told from a stored -1. The test for
    // positive values relies on it, since a missing value then counts as not positive.
    return status.NumericValues().Contains(id) ? status.NumericValues().GetValue(id) : -1;
}

void DeleteNumericValue(TRespondentStatus& status, int32_t id) {
    status.NumericValues().Remove(id);
}

bool IsNumericValuePositive(TRespondentStatus& status, int32_t id) {
    return GetNumericValue(status, id) > 0;
}

int GetScheduledFollowUpCount(const TRespondentStatus& status) {
    return static_cast<int>(status.FollowUpJobs.size());
}

namespace {

int32_t JobPart(const TRespondentStatus& status, int n, bool before) {
    // An index outside the list gives -1, the same as a part that is not a number, so callers can
    // probe without knowing the count.
    if (n < 0 || n >= static_cast<int>(status.FollowUpJobs.size()))
        return -1;
    const std::string& line = status.FollowUpJobs[static_cast<size_t>(n)];
    const size_t equals = line.find('=');
    // Splits a line at its first equals sign: "45300=930" gives 45300 before it and 930 after it.
    // In a line without the sign the whole text is the first part and the second is empty, which
    // becomes -1.
    const std::string part =
        before ? line.substr(0, equals) : (equals == std::string::npos ? "" : line.substr(equals + 1));
    return StrToIntDef(part, -1);
}

} // namespace

int32_t GetFollowUpJobDate(const TRespondentStatus& status, int n) {
    return JobPart(status, n, true);
}

int32_t GetFollowUpJobTime(const TRespondentStatus& status, int n) {
    return JobPart(status, n, false);
}

int32_t GetFollowUpInvitationID(const TRespondentStatus& status, int n) {
    if (n < 0 || n >= static_cast<int>(status.FollowUpInvitationIDs.size()))
        return -1;
    // Entries that are not numbers give -1 too, like an index outside the list.
    return StrToIntDef(status.FollowUpInvitationIDs[static_cast<size_t>(n)], -1);
}

// ---- Texts and presence ----

std::u16string GetStatusFieldText(TRespondentStatus& status, int kind, const TCampaign* campaign,
                                  uint8_t displayMode) {
    const int effectiveType = EffectiveType(campaign);
    // Fields that do not apply to a campaign of effective type 2 when its respondents are listed.
    // In other display modes their stored text is shown.
    static constexpr int notApplicableKinds[] = {2, 3, 6, 7, 8, 9, 14, 15, 16, 17, 18, 31};
    const bool listed = std::find(std::begin(notApplicableKinds), std::end(notApplicableKinds), kind) !=
                        std::end(notApplicableKinds);
    if (listed && effectiveType == 2 && displayMode == dmRespondentList)
        return Text(txNotApplicable);
    // This field joins campaign and status ids and so points to one respondent. For effective
    // types 1 and 2 it is replaced outside the respondent list, before the text is built.
    if (kind == 12 && (effectiveType == 1 || effectiveType == 2) && displayMode != dmRespondentList)
        return Text(txAnonymous);
    // Kinds 16 and 17 are personal links. Deciding here means that no signed link is built for a
    // list that does not show it.
    if ((kind == 16 || kind == 17) && effectiveType == 1 && displayMode == dmRespondentList)
        return Text(txNotApplicable);
    return DiffDataText(status, kind, campaign);
}

namespace {

bool QuestionTextOnce(TRespondentStatus& status, const TDrawingItem& question, const TObjectCollection& questions,
                      uint8_t displayMode, bool skipUnanswered, const TCampaign* campaign,
                      const TObjectCollection& answers, std::u16string& text) {
    text.clear();
    TDepthGuard depth;
    if (depth.TooDeep())
        return false;
    const int effectiveType = EffectiveType(campaign);
    if (IsItemOfClass(&question, "TAnalysisQuestionItem")) {
        const TAnalysisAnswerTextMapper mapper = GetAnalysisAnswerTextMapper();
        if (mapper == nullptr)
            return false;
        // The mapper takes a campaign it can change because the mapping is cached there, hence the
        // const_cast. Its result is passed on as it is.
        return mapper(status, question, questions, answers, const_cast<TCampaign*>(campaign), skipUnanswered,
                      text);
    }
    if (IsItemOfClass(&question, "TDiffDataQuestionItem")) {
        text = GetStatusFieldText(status, DiffDataKind(question), campaign, displayMode);
        return true;
    }
    if (IsItemOfClass(&question, "TABQuestionItem")) {
        const auto* attribute = FindAttribute<TABFieldAttribute>(question, "TABFieldAttribute");
        if (attribute == nullptr)
            return true;
        const int field = attribute->AB;
        // Fields that can identify the respondent. They are tested before any field is read, so in
        // analysis mode a campaign of type 1 or 2 gives the anonymous text in place of the stored
        // value.
        const bool identity = field <= 3 || field == 14 || field == 15 || field == 106 || field == 107;
        if (identity && (effectiveType == 1 || effectiveType == 2) && displayMode == dmAnalysis) {
            text = Text(txAnonymous);
        } else if (field == 3) {
            text = FromMarked(status.Respondent().Email);
        } else if (field == 15) {
            // Shows whether a password is set and not the password itself. This test must stay
            // ahead of the general branch, which would return the stored field.
            text = GetPasswordStateText(status);
        } else if (field < RespondentFieldIndexCount) {
            // Indexes at or beyond the count leave the text empty, and the question still reports
            // success.
            text = FromMarked(status.Respondent().GetFieldView(field));
        }
        return true;
    }
    if (IsItemOfClass(&question, "TComputedVariableQuestionItem")) {
        // On failure the text is not empty: it holds the error text for the code while the
        // function returns false. Callers that use the text without the result will show that
        // error.
        const int code =
            GetComputedText(status, question, campaign, skipUnanswered, questions, answers, text);
        if (code == 0)
            return true;
        // The item gets its hide-errors attribute when it has none.
        text = FormulaErrorText(const_cast<TDrawingItem&>(question), code);
        return false;
    }
    if (SkipsQuestion(status, question, skipUnanswered))
        return false;
    const auto chosen = GetQuestionValue(status, QuestionIdOf(question), false);
    if (chosen == nullptr)
        return false;
    std::u16string joined;
    // A separate flag, not an empty joined text, marks the first part. An empty first answer is
    // thus still followed by a line break, and "a", "" and "b" give a, a blank line and b. Breaks
    // at either end are trimmed below.
    bool first = true;
    for (int i = 0; i < chosen->Values().Count(); ++i) {
        const TAnswerValue& value = chosen->AnswerAt(i);
        const TDrawingItem* answer = FindItem(answers, StrToIntDef(chosen->Values().KeyAt(i), 0));
        if (value.B == 0 || answer == nullptr)
            continue;
        std::u16string part;
        // A choice contributes the name of its answer, an open answer what was stored. Answers of
        // other classes are left out together with their line break.
        if (IsChoiceAnswer(*answer, true))
            part = FromMarked(answer->GetName());
        else if (IsOpenAnswer(*answer))
            part = FromMarked(value.T);
        else
            continue;
        if (!first)
            joined += u'\n';
        joined += part;
        first = false;
    }
    // Trim characters of code 32 or below at both ends.
    size_t begin = 0;
    size_t end = joined.size();
    while (begin < end && joined[begin] <= 32)
        ++begin;
    while (end > begin && joined[end - 1] <= 32)
        --end;
    text = joined.substr(begin, end - begin);
    // True says that the question has stored values, even if none of them contributed text.
    return true;
}

bool AnswerTextOnce(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                    bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                    const TObjectCollection& questions, std::u16string& text) {
    text.clear();
    TDepthGuard depth;
    if (depth.TooDeep())
        return false;
    if (IsItemOfClass(&question, "TAnalysisQuestionItem")) {
        // An open analysis question has no separate text for each answer, so the text of the whole
        // question is returned.
        if (IsOpenQuestion(question))
            return GetQuestionText(status, question, questions, dmAnalysis, skipUnanswered, campaign, answers,
                                   text);
        const auto* sources = dynamic_cast<const IAnalysisVariableView*>(&question);
        const auto* group = dynamic_cast<const TAnalysisAnswerGroupAttribute*>(
            answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
        // Starts as true, so a question without usable sources succeeds with an empty text. After
        // that it holds the outcome of the last source that was read.
        bool result = true;
        for (int i = 0; sources != nullptr && i < sources->SourceCount(); ++i) {
            const TDrawingItem* source = sources->GetSource(i);
            if (source == nullptr)
                continue;
            std::u16string part;
            // Respondent fields and status fields have one text per question, so they are read
            // without looking for a source answer.
            if (IsItemOfClass(source, "TABQuestionItem") || IsItemOfClass(source, "TDiffDataQuestionItem")) {
                result = GetQuestionText(status, *source, questions, dmAnalysis, skipUnanswered, campaign,
                                         answers, part);
            } else {
                // The first original answer of the group names the source answer; further ones are
                // not read for the text. A source is passed over when that answer cannot be found.
                const TDrawingItem* sourceAnswer = group != nullptr && group->OriginalAnswerCount() > 0
                                                       ? FindItem(answers, StrToIntDef(group->OA[0], 0))
                                                       : nullptr;
                if (sourceAnswer == nullptr)
                    continue;
                result = GetAnswerText(status, *source, *sourceAnswer, skipUnanswered, campaign, answers,
                                       questions, part);
            }
            // Later sources follow after a space, so "x" and "y" give "x y". While the text is
            // still empty the next part replaces it, which avoids a leading space.
            if (!text.empty() && i > 0)
                text += u" " + part;
            else
                text = part;
        }
        return result;
    }
    if (IsItemOfClass(&question, "TRecodedQuestionItem")) {
        const auto* recoded = dynamic_cast<const IRecodedAnswerView*>(&answer);
        // A recoded answer that has a source shows its own name, whatever the status holds.
        // Without a source it goes on to the general path below.
        if (recoded != nullptr && recoded->GetSourceAnswerId() != 0) {
            text = FromMarked(answer.GetName());
            return true;
        }
    }
    if (IsItemOfClass(&question, "TDiffDataQuestionItem") || IsItemOfClass(&question, "TABQuestionItem") ||
        IsItemOfClass(&question, "TComputedVariableQuestionItem")) {
        return GetQuestionText(status, question, questions, dmAnalysis, skipUnanswered, campaign, answers,
                               text);
    }
    if (SkipsQuestion(status, question, skipUnanswered))
        return false;
    const auto chosen = GetQuestionValue(status, QuestionIdOf(question), false);
    if (chosen == nullptr)
        return false;
    const auto* value =
        dynamic_cast<const TAnswerValue*>(chosen->Values().FindByKey(IntToStr(AnswerIdOf(answer))));
    // The question has stored values but this answer is not among them, which is a success with an
    // empty text. False is kept for questions that have no stored value at all.
    if (value == nullptr || value->B == 0)
        return true;
    if (IsChoiceAnswer(answer, false))
        text = FromMarked(answer.GetName());
    else if (IsOpenAnswer(answer))
        text = FromMarked(value->T);
    return true;
}

bool PresenceOnce(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                  bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                  const TObjectCollection& questions, int& counter) {
    TDepthGuard depth;
    if (depth.TooDeep())
        return false;
    if (IsItemOfClass(&answer, "TAnalysisAnswerItem")) {
        const auto* view = dynamic_cast<const IAnalysisAnswerView*>(&answer);
        const auto* group = dynamic_cast<const TAnalysisAnswerGroupAttribute*>(
            answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
        // A group is present as soon as one of its original answers is, and the search stops
        // there. What the originals count is dropped and the counter is raised from 0 to 1
        // instead, so a group with three chosen originals does not count three times.
        auto anyOriginalPresent = [&](bool raiseToOne) {
            bool present = false;
            for (int i = 0; group != nullptr && i < group->OriginalAnswerCount() && !present; ++i) {
                int ignored = 0;
                present =
                    AnswerOfOwnQuestionPresent(status, StrToIntDef(group->OA[static_cast<size_t>(i)], 0),
                                               answers, questions, skipUnanswered, campaign, ignored);
            }
            if (present && raiseToOne && counter == 0)
                counter = 1;
            return present;
        };
        if (IsItemOfClass(&answer, "TAnalysisAnswerResultItem")) {
            std::u16string text;
            GetQuestionText(status, question, questions, dmAnalysis, false, campaign, answers, text);
            // A result item stands for one possible text of the question, so it is present when
            // its name equals that text exactly. The text is read with skipUnanswered off,
            // whatever the caller asked for.
            return FromMarked(answer.GetName()) == text;
        }
        if (view == nullptr)
            return anyOriginalPresent(true);
        if (group != nullptr && group->AnalysisAnswerCount() > 0) {
            if (!view->IsNumericClass())
                return anyOriginalPresent(true);
            // A numeric class that groups other classes is present when one of them is. Each class
            // is tested through its own question, and the counter is left alone.
            for (const std::string& id : group->AAI) {
                int ignored = 0;
                if (AnswerOfOwnQuestionPresent(status, StrToIntDef(id, 0), answers, questions, skipUnanswered,
                                               campaign, ignored))
                    return true;
            }
            return false;
        }
        if (!view->IsNumericClass())
            return anyOriginalPresent(true);
        const TDrawingItem* firstOriginal = group != nullptr && group->OriginalAnswerCount() > 0
                                                ? FindItem(answers, StrToIntDef(group->OA[0], 0))
                                                : nullptr;
        // When the first original is itself a numeric class, the request goes to that class, and
        // its bounds decide, not those of the present answer.
        if (firstOriginal != nullptr && IsItemOfClass(firstOriginal, "TAnalysisAnswerItem")) {
            const auto* originalView = dynamic_cast<const IAnalysisAnswerView*>(firstOriginal);
            if (originalView != nullptr && originalView->IsNumericClass()) {
                int ignored = 0;
                return AnswerOfOwnQuestionPresent(status, AnswerIdOf(*firstOriginal), answers, questions,
                                                  skipUnanswered, campaign, ignored);
            }
        }
        // Brings numbers and dates onto one scale: a date is compared as its TDateTime number, so
        // the same bounds test serves both. A question of neither kind has no value.
        auto valueOf = [&](const TDrawingItem& q, double& v) {
            if (HasNumericValue(q)) {
                bool has = false;
                int type = 0;
                return GetQuestionNumericValue(status, &q, questions, answers, campaign, skipUnanswered, v,
                                               has, type);
            }
            if (IsDateQuestion(q)) {
                TDateTime date = 0;
                const bool found = GetQuestionDateValue(status, &q, DateAnswerOf(q, nullptr), skipUnanswered,
                                                        questions, answers, campaign, date);
                v = date;
                return found;
            }
            return false;
        };
        double v = 0;
        bool found = false;
        // The question's own value is preferred. If it has none by kind, the question that holds
        // the first original answer supplies it.
        if (HasNumericValue(question) || IsDateQuestion(question))
            found = valueOf(question, v);
        else if (firstOriginal != nullptr && firstOriginal->GetParent() != nullptr)
            found = valueOf(*firstOriginal->GetParent(), v);
        const auto* range = dynamic_cast<const TAnalysisAnswerNumClassAttribute*>(
            answer.Attributes().FindAttribute("TAnalysisAnswerNumClassAttribute"));
        // The lower bound belongs to the class and the upper one does not: with 10 and 20, a value
        // of 10 is inside and 20 is outside. Classes that share a bound therefore do not both
        // claim it.
        return found && range != nullptr && v >= range->LB && v < range->UB;
    }
    if (IsItemOfClass(&answer, "TRecodedAnswerItem")) {
        const auto* recoded = dynamic_cast<const IRecodedAnswerView*>(&answer);
        // Passes the caller's counter on, so the source answer is counted as if it had been asked
        // for directly. A recoded answer without a source is tested like an ordinary one below.
        if (recoded != nullptr && recoded->GetSourceAnswerId() != 0)
            return AnswerOfOwnQuestionPresent(status, recoded->GetSourceAnswerId(), answers, questions,
                                              skipUnanswered, campaign, counter);
    }
    // Classifications are held among the numeric values under the answer id, not among the
    // answers. An id without a value reads as -1 and is not present.
    if (IsItemOfClass(&answer, "TClassificationAnswerItem"))
        return IsNumericValuePositive(status, AnswerIdOf(answer));
    if (IsItemOfClass(&question, "TDiffDataQuestionItem"))
        return DiffDataPresence(status, DiffDataKind(question), DiffDataAnswerKind(answer), campaign, answer);

    if (SkipsQuestion(status, question, skipUnanswered))
        return false;
    const auto value = GetAnswerValue(status, AnswerIdOf(answer));
    if (value == nullptr || value->B == 0)
        return false;
    bool present = false;
    // For choices a stored entry is enough. Typed answers below also need some text, so an entry
    // whose text is empty does not count as present.
    if (IsChoiceAnswer(answer, true) || IsItemOfClass(&answer, "TDigitalAnswerItem"))
        present = true;
    else if (IsItemOfClass(&answer, "TTextBoxItem") || IsItemOfClass(&answer, "TUploadAnswerItem"))
        present = !FormatDateAnswerText(FromMarked(value->T), *value, answer).empty();
    else if (IsItemOfClass(&answer, "TComboBoxItem") || IsItemOfClass(&answer, "TNonVisibleTextItem"))
        present = !value->T.empty();
    // Direct answers raise the counter by one each; the branches above return without reaching
    // this.
    if (present)
        ++counter;
    return present;
}

// The texts of a computed variable come from its formula, which finds its own loops: they are
// neither cut nor kept here (the formula's result is kept by GetComputedText).
bool WalksThrough(const TDrawingItem& question) {
    return !IsItemOfClass(&question, "TComputedVariableQuestionItem");
}

} // namespace

bool GetQuestionText(TRespondentStatus& status, const TDrawingItem& question,
                     const TObjectCollection& questions, uint8_t displayMode, bool skipUnanswered,
                     const TCampaign* campaign, const TObjectCollection& answers, std::u16string& text) {
    const bool walks = WalksThrough(question);
    // The display mode is part of the key, because the same field can read as anonymous in one
    // mode and show its text in another.
    TWalkStep step(
        WalkKey(wgQuestionText, status, &question, nullptr, campaign, questions, answers, skipUnanswered, displayMode),
        walks);
    if (step.Loops()) {
        text.clear();
        return false;
    }
    if (const TWalkResult* kept = step.Kept()) {
        text = kept->Text;
        return kept->Result;
    }
    const bool result =
        QuestionTextOnce(status, question, questions, displayMode, skipUnanswered, campaign, answers, text);
    if (walks)
        step.Keep({false, result, 0, false, 0, text, 0});
    return result;
}

bool GetAnswerText(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                   bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                   const TObjectCollection& questions, std::u16string& text) {
    const bool walks = WalksThrough(question);
    // No display mode is needed in this key: the question texts this getter asks for are read in
    // analysis mode.
    TWalkStep step(WalkKey(wgAnswerText, status, &question, &answer, campaign, questions, answers, skipUnanswered),
                   walks);
    if (step.Loops()) {
        text.clear();
        return false;
    }
    if (const TWalkResult* kept = step.Kept()) {
        text = kept->Text;
        return kept->Result;
    }
    const bool result = AnswerTextOnce(status, question, answer, skipUnanswered, campaign, answers, questions, text);
    if (walks)
        step.Keep({false, result, 0, false, 0, text, 0});
    return result;
}

bool HasAnswerItem(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                   bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                   const TObjectCollection& questions, int& counter) {
    TWalkStep step(WalkKey(wgPresence, status, &question, &answer, campaign, questions, answers, skipUnanswered),
                   true);
    if (step.Loops())
        return false;
    if (const TWalkResult* kept = step.Kept()) {
        // Adds what the first computation added, so a repeated reference moves the caller's
        // counter just as a new computation would.
        counter += kept->Counted;
        return kept->Result;
    }
    const int before = counter;
    const bool present =
        PresenceOnce(status, question, answer, skipUnanswered, campaign, answers, questions, counter);
    // The difference is kept and not the counter itself, which may carry counts from earlier
    // answers: from 3 to 4 keeps 1.
    step.Keep({false, present, 0, false, 0, {}, counter - before});
    return present;
}

std::unique_ptr<TMetaTermObject> GetAnswerTerms(const TRespondentStatus& status, int32_t answerID,
                                                const TTagCloudParams* settings) {
    return status.OpenTexts().BuildTermWeights(answerID, settings);
}

std::unique_ptr<TMetaTermObject> GetQuestionTerms(const TRespondentStatus& status, int32_t questionID,
                                                  const TTagCloudParams* settings) {
    auto terms = std::make_unique<TMetaTermObject>();
    const TQuestionAnswerValues& answers = status.Answers();
    // Walks through all the pairs, so it does not depend on their order, and merges the terms of
    // each answer given to this question. Without a match the result is an empty object, not
    // nullptr.
    for (int p = 0; p < answers.Count(); ++p) {
        const auto [question, answer] = answers.GetPair(p);
        if (question == questionID) {
            terms->Merge(GetAnswerTerms(status, answer, settings));
        }
    }
    return terms;
}

std::u16string FormatDateAnswerText(const std::u16string& text, const TAnswerValue& value,
                                    const TDrawingItem& answer) {
    const auto* input = FindAttribute<TInputTextAttribute>(answer, "TInputTextAttribute");
    // The text passed in comes back unchanged unless the answer takes dates and the stored value
    // can be read as one. An unreadable entry is thus shown as typed, and it also counts as
    // present.
    if (input == nullptr || input->I != TInputTextAttribute::InputDate)
        return text;
    // The stored date may stand behind the UTF-8 marker.
    const TDateTime date = CompactToDateTime(MarkedToUTF8(value.T));
    if (date == 0)
        return text;
    return ShortDateText(date);
}

std::u16string AppendLineBreak(const std::u16string& text) {
    // An empty text gets no line break, so joining several texts leaves no blank line for those
    // without content.
    return text.empty() ? text : text + u"\n";
}

bool RespondentHasPassword(const TRespondentStatus& status) {
    return status.Respondent().HasPassword();
}

std::u16string GetPasswordStateText(const TRespondentStatus& status) {
    return Text(RespondentHasPassword(status) ? txInitialized : txNotInitialized);
}

// ---- Date texts ----

std::u16string ShortDateText(TDateTime date) {
    uint16_t year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // The order is fixed as day, month, year; the process settings supply just the separator.
    const char separator = ProcessDateFormats().DateSeparator;
    std::string yearText = IntToStr(year);
    // Pads the year to four digits, so that 987 reads 0987 and the length of the text does not
    // vary.
    while (yearText.size() < 4)
        yearText.insert(0, "0");
    return AnsiToWide(TwoDigitText(day) + separator + TwoDigitText(month) + separator + yearText);
}

std::u16string DateTimeText(TDateTime value) {
    std::u16string text = ShortDateText(value);
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    // Midnight is taken as a date without a time, so the time part is left out. Milliseconds are
    // not looked at: half a second past midnight also shows the date alone.
    if (hour == 0 && minute == 0 && second == 0)
        return text;
    const char separator = ProcessDateFormats().TimeSeparator;
    return text + u" " +
           AnsiToWide(TwoDigitText(hour) + separator + TwoDigitText(minute) + separator +
                      TwoDigitText(second));
}

} // namespace oxbrow
