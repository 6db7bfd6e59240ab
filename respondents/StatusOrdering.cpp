/*
 * Turns respondent statuses into comparable keys and sorts lists of them by those keys. A sort
 * runs through a CustomSort callback that resolves two positions to statuses and hands them to
 * CompareRespondentStatus, which picks the key by class name: the respondent record, a status
 * field text or an answer text. The other functions stand apart from that path: an order by
 * integer key, a bulk add into a campaign/status array, and the arithmetic between custom-field
 * numbers and field indexes.
 */
#include "respondents/StatusOrdering.h"

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

// "-1" compares below "0", so statuses whose flag is set come first under direction 1.
const char* BoolText(bool value) {
    return value ? "-1" : "0";
}

const TRespondentStatus* StatusAt(const TObjectCollection& list, int position) {
    return dynamic_cast<const TRespondentStatus*>(list.ObjectAt(position));
}

} // namespace

std::string GetStatusSortText(const TRespondentStatus* status, int index) {
    // Tested before the index, so an absent status gives an empty text even for an index that
    // would throw with a status.
    if (status == nullptr)
        return {};
    if (index < 0 || index > 10)
        throw Exception("Unknown Field Index " + std::to_string(index) + " in CompareRespondentStatus)");
    const TRespondentStatus& s = *status;
    switch (index) {
    case 0:
        // The flag leads and the date orders the statuses that share it: invited on 202401020304
        // gives "-1202401020304".
        return BoolText(s.Invited) + s.InvitationDate;
    case 1:
        return s.InvitationDate;
    case 2:
        return BoolText(s.HasAnswered) + s.AnswerDate;
    case 3:
        return s.AnswerDate;
    case 4:
        return IntToStr(s.ReminderCount);
    case 5:
        return BoolText(s.EmailInvalid);
    case 6:
        return BoolText(s.Opened);
    case 7:
        return s.AnswerStartDate;
    case 8:
        return s.OpenDate;
    case 9:
        if (s.QuotaState == qsWithinQuota)
            return "Quota";
        return s.QuotaState == qsOutsideQuota ? "Out of Quota" : "";
    default:
        return BoolText(s.OptedOut);
    }
}

std::string GetAnswerSortText(const TRespondentStatus& status, int32_t answerID) {
    const std::unique_ptr<TAnswerValue> value = GetAnswerValue(status, answerID);
    if (value == nullptr)
        return {};
    // A text may be stored in the code page or behind the UTF-8 marker: both sort by what they read.
    return value->T.empty() ? "1" : MarkedToUTF8(value->T);
}

int CompareRespondentStatus(const TRespondentStatus* a, const TRespondentStatus* b,
                            const std::string& className, int index) {
    if (className == "TRespondent") {
        return CompareRespondent(a != nullptr ? &a->Respondent() : nullptr,
                                 b != nullptr ? &b->Respondent() : nullptr, index);
    }
    if (className == "TRespondentStatus") {
        const std::string textA = GetStatusSortText(a, index);
        const std::string textB = GetStatusSortText(b, index);
        if (index == 4) {
            // Compared as text, "10" would stand before "9". An absent status has an empty text
            // and so counts as 0.
            const double numberA = StrToFloatDef(textA, 0);
            const double numberB = StrToFloatDef(textB, 0);
            if (numberA > numberB)
                return -1;
            return numberA == numberB ? 0 : 1;
        }
        return CompareText(textA, textB);
    }
    if (className == "TAnswerValue") {
        return CompareText(a != nullptr ? GetAnswerSortText(*a, index) : std::string(),
                           b != nullptr ? GetAnswerSortText(*b, index) : std::string());
    }
    throw Exception("Unknown ClassName (" + className + ") in CompareRespondentStatus");
}

void SortRespondentStatuses(TObjectCollection& statuses, const std::string& className, int index,
                            int direction) {
    statuses.CustomSort([&](const TObjectCollection& list, int first, int second) {
        // A direction of -1 swaps the two outcomes and leaves a tie at 0, so equal statuses stay
        // equal both ways.
        return CompareRespondentStatus(StatusAt(list, first), StatusAt(list, second), className, index) *
               direction;
    });
}

int CompareNumericKeys(const TObjectCollection& list, int first, int second) {
    const int64_t a = StrToInt64Def(list.KeyAt(first), 0);
    const int64_t b = StrToInt64Def(list.KeyAt(second), 0);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void AddStatusesToRSArray(const TObjectCollection& statuses, TCampaignRSArray& target) {
    const bool wasSorted = target.Sorted();
    // Sorting is switched off while items are appended, then done once at the end. An array that
    // was unsorted on entry stays unsorted.
    target.Unsort();
    for (int i = 0; i < statuses.Count(); ++i) {
        auto* status = dynamic_cast<TRespondentStatus*>(statuses.ObjectAt(i));
        if (status != nullptr)
            target.Add(status->CampaignID, status->GetID(), false, status);
    }
    if (wasSorted)
        target.Sort();
}

int8_t CustomFieldToFieldIndex(int n) {
    // The shift grows by 2 at n = 10, which leaves indexes 14 and 15 unused by custom fields: 9
    // gives 13, 10 gives 16. The largest number, 99, gives 105 and still fits int8_t.
    return static_cast<int8_t>(n < 10 ? n + 4 : n + 6);
}

int FieldIndexToCustomField(int fieldIndex) {
    if (fieldIndex >= 4 && fieldIndex <= 13)
        return fieldIndex - 4;
    if (fieldIndex >= 16 && fieldIndex <= 105)
        return fieldIndex - 6;
    return -1;
}

std::string ShortIntToStr(int8_t value) {
    return IntToStr(value);
}

} // namespace oxbrow
