#pragma once
// Ordering of respondent statuses: the sort text of a status field and of an answer, the
// comparison and the sort that the status lists use (by a respondent field, a status field or the
// answer to one question), the move of a collection of statuses into a campaign/status array, and
// the conversions between custom-field numbers and respondent field indexes.
#include <cstdint>
#include <string>

namespace oxbrow {

class TCampaignRSArray;
class TObjectCollection;
class TRespondentStatus;

// The sort text of status field 0 .. 10 (booleans as "-1" and "0"): 0 I and ID, 1 ID, 2 H and AD,
// 3 AD, 4 N, 5 IE, 6 EO, 7 BA, 8 ED, 9 the quota state ("Quota", "Out of Quota", empty), 10 OO.
// Empty without a status. Exception "Unknown Field Index <n> in CompareRespondentStatus)" for any
// other index.
std::string GetStatusSortText(const TRespondentStatus* status, int index);

// The answer's open text (as UTF-8, whichever form it is stored in) when it has one, else "1" when
// it is chosen, else empty.
std::string GetAnswerSortText(const TRespondentStatus& status, int32_t answerID);

// Compares two statuses (either may be absent) by class name:
// - "TRespondent": the respondent records by field order index (CompareRespondent);
// - "TRespondentStatus": the status field's sort texts, case-insensitive; index 4 (reminders)
//   compares as numbers with the larger count first;
// - "TAnswerValue": the answer sort texts of the answer id `index`, case-insensitive (an absent
//   status has none).
// Exception "Unknown ClassName (<name>) in CompareRespondentStatus" for any other name.
int CompareRespondentStatus(const TRespondentStatus* a, const TRespondentStatus* b,
                            const std::string& className, int index);

// Sorts the collection of statuses in place by CompareRespondentStatus times the direction (1 or
// -1). Objects that are not statuses sort as absent ones.
void SortRespondentStatuses(TObjectCollection& statuses, const std::string& className, int index,
                            int direction);

// Compares the keys at two positions of the collection as integers, ascending (a key that is not
// an integer counts as 0).
int CompareNumericKeys(const TObjectCollection& list, int first, int second);

// Adds every status of the collection, in order and without a uniqueness test, under (its campaign
// id, its status id); a sorted array is sorted again afterwards.
void AddStatusesToRSArray(const TObjectCollection& statuses, TCampaignRSArray& target);

// Custom field number n (0 .. 99) -> respondent field index: n + 4 below 10, else n + 6.
int8_t CustomFieldToFieldIndex(int n);
// Respondent field index -> custom field number: f - 4 for 4 .. 13, f - 6 for 16 .. 105, else -1.
int FieldIndexToCustomField(int fieldIndex);
std::string ShortIntToStr(int8_t value);

} // namespace oxbrow
