/*
 * Holds a respondent's chosen answers, open texts and numeric values in parallel vectors and moves
 * them to and from a tagged stream and a binary one. An addition finds its position from the sort
 * flags, then opens the same slot in each parallel vector; a removal closes that slot, resets the
 * freed one at the end and may shrink the vectors. The lookups choose binary or linear search by
 * the sort flags alone, so a flag has to match the real order of the keys. Reading fills local
 * vectors and checks their lengths before any member is replaced, so an exception up to that point
 * leaves the object as it was.
 */
#include "respondents/AnswerArrays.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "reporting/TagCloudParams.h"
#include "respondents/IdArrayAlgorithms.h"
#include "respondents/TermObjectArray.h"

namespace oxbrow {

namespace {

// Serves both as the growth step and as the number of free slots that creation and the Adopt
// methods leave behind the entries.
constexpr int kGrowth = 10;

// Out of answer order, the pairs from which the answer ids held are indexed.
constexpr int kAnswerIndexFrom = 64;

// The second array of a stored pair of parallel arrays must cover the first.
void CheckCompanion(size_t keys, size_t companions, const char* keyName, const char* companionName) {
    // Only a shortage is an error: 3 keys with 2 companions throw, 3 keys with 5 pass. The callers
    // then clear or cut off the surplus companions.
    if (companions < keys) {
        throw EReadError("Invalid stream data: " + IntToStr(static_cast<int64_t>(companions)) + " " +
                         companionName + " for " + IntToStr(static_cast<int64_t>(keys)) + " " + keyName);
    }
}

// Capacity at creation; a negative initial capacity counts as none.
size_t InitialSlots(int initialCapacity) {
    // The clamp comes before the conversion to size_t, where a negative sum would turn into a huge
    // size. An argument of 10 gives 20 slots, one of -5 gives 10.
    return static_cast<size_t>(std::max(initialCapacity, 0) + kGrowth);
}

// The marker counts as empty only when it stands alone; a longer text that begins with it is a
// real text.
bool IsEmptyOpenText(std::string_view text) {
    return text.empty() || (text.size() == 1 && text[0] == '\x07');
}

// A view of the entries in use, so that free slots never reach a stream. It copies nothing and is
// valid only until the vector is resized or replaced.
template <class T> std::span<const T> InUse(const std::vector<T>& values, int count) {
    return std::span<const T>(values.data(), static_cast<size_t>(count));
}

using idarray::CloseSlot;
using idarray::OpenSlot;

// One counter for the whole process, not one per object. It tells that some object changed, not
// which one.
std::atomic<uint64_t> answerChanges{0};

} // namespace

uint64_t AnswerChangeCount() {
    return answerChanges.load(std::memory_order_acquire);
}

void NoteAnswerChange() {
    // The release half pairs with the acquire load in AnswerChangeCount: a thread that reads the
    // new count also sees what this thread wrote before the call. Callers that change data
    // therefore call this after the change.
    answerChanges.fetch_add(1, std::memory_order_acq_rel);
}

// ======================================================================= TQuestionAnswerValues

TQuestionAnswerValues::TQuestionAnswerValues(int initialCapacity)
    : fQuestionIds(InitialSlots(initialCapacity), 0), fAnswerIds(InitialSlots(initialCapacity), 0) {}

TQuestionAnswerValues& TQuestionAnswerValues::operator=(const TQuestionAnswerValues& other) {
    // Self-assignment changes nothing and so leaves the change count alone, which keeps copies of
    // answers taken elsewhere valid.
    if (this != &other) {
        TModelObject::operator=(other);
        fQuestionIds = other.fQuestionIds;
        fAnswerIds = other.fAnswerIds;
        fCount = other.fCount;
        fSortedByQuestion = other.fSortedByQuestion;
        fSortedByAnswer = other.fSortedByAnswer;
        // The index is copied together with its flag and the sort flags, because lookups trust
        // these to describe the vectors they stand beside.
        fAnswerIndex = other.fAnswerIndex;
        fAnswerIndexed = other.fAnswerIndexed;
        NoteAnswerChange();
    }
    return *this;
}

// The object may have been read from where it stood.
TQuestionAnswerValues::~TQuestionAnswerValues() {
    NoteAnswerChange();
}

std::string TQuestionAnswerValues::ClassName() const {
    return "TQuestionAnswerValues";
}

// Both vectors grow by the same step, since Capacity reads the length of the question ids alone
// and stands for both.
void TQuestionAnswerValues::Grow() {
    fQuestionIds.resize(fQuestionIds.size() + kGrowth, 0);
    fAnswerIds.resize(fAnswerIds.size() + kGrowth, 0);
}

// Needs a free slot beyond the last entry, which Add ensures by growing first. The count goes up
// last because both OpenSlot calls need the old one.
void TQuestionAnswerValues::InsertAt(int position, int32_t questionId, int32_t answerId) {
    OpenSlot(fQuestionIds, position, fCount);
    OpenSlot(fAnswerIds, position, fCount);
    fQuestionIds[position] = questionId;
    fAnswerIds[position] = answerId;
    ++fCount;
}

void TQuestionAnswerValues::IndexAnswers() {
    fAnswerIndex.clear();
    fAnswerIndex.reserve(static_cast<size_t>(fCount) * 2);
    for (int i = 0; i < fCount; ++i) {
        // Occurrences are counted, not just noted, because loaded data is taken over without a
        // check for repeated answer ids.
        ++fAnswerIndex[fAnswerIds[i]];
    }
    fAnswerIndexed = true;
}

void TQuestionAnswerValues::DropAnswerIndex() {
    // Swapping with a temporary gives the memory back; clear() would keep the bucket array. Add
    // builds the index anew once enough pairs are held.
    std::unordered_map<int32_t, int>().swap(fAnswerIndex);
    fAnswerIndexed = false;
}

void TQuestionAnswerValues::Add(int32_t questionId, int32_t answerId) {
    // Done before the duplicate test so that this very call profits. Without the index each
    // addition out of answer order would search all pairs, and filling a large array would take
    // quadratic time. With 64 pairs held, the 65th addition builds it.
    if (!fSortedByAnswer && !fAnswerIndexed && fCount >= kAnswerIndexFrom) {
        IndexAnswers();
    }
    if (ContainsAnswer(answerId)) {
        return;
    }
    // With 20 slots, the addition that finds 19 pairs grows the vectors to 30. A duplicate has
    // already returned by now and never causes growth.
    if (fCount + 1 >= Capacity()) {
        Grow();
    }
    int position = fCount;
    if (fSortedByQuestion) {
        // On a miss the search yields the insertion point: 7 goes to position 2 among questions 2,
        // 5, 9. On a hit it yields the position of an equal key, so the new pair goes in front of
        // that one.
        idarray::BinarySearch(fQuestionIds, fCount, questionId, position);
    } else if (fSortedByAnswer) {
        idarray::BinarySearch(fAnswerIds, fCount, answerId, position);
    }
    InsertAt(position, questionId, answerId);
    if (fAnswerIndexed) {
        ++fAnswerIndex[answerId];
    }
    NoteAnswerChange();
}

void TQuestionAnswerValues::RemoveAnswer(int32_t answerId) {
    const int position = IndexOfAnswer(answerId);
    if (position < 0) {
        return;
    }
    // Both slots are closed with the old count; only then does the count drop, so that fCount
    // names the freed last slot, which is reset to the empty pair.
    CloseSlot(fQuestionIds, position, fCount);
    CloseSlot(fAnswerIds, position, fCount);
    --fCount;
    fQuestionIds[fCount] = 0;
    fAnswerIds[fCount] = 0;
    if (fAnswerIndexed) {
        // The entry must exist, since the index covers every held pair and the answer was just
        // found. A repeated id stays in the index until its last pair is gone, as one call removes
        // one pair.
        const auto held = fAnswerIndex.find(answerId);
        if (--held->second == 0) {
            fAnswerIndex.erase(held);
        }
    }
    NoteAnswerChange();
    // With 20 slots, going from 5 pairs to 4 halves them to 10, because 16 < 20. Halving still
    // leaves at least twice as many slots as pairs, but an emptied array may end with a single
    // slot or none; the next Add then grows it.
    if (fCount * 4 < Capacity()) {
        const size_t half = static_cast<size_t>(Capacity() / 2);
        fQuestionIds.resize(half);
        fAnswerIds.resize(half);
    }
}

void TQuestionAnswerValues::Clear() {
    // Resetting the first fCount slots is enough, as the free ones already hold 0.
    std::fill_n(fQuestionIds.begin(), fCount, 0);
    std::fill_n(fAnswerIds.begin(), fCount, 0);
    fCount = 0;
    DropAnswerIndex();
    NoteAnswerChange();
}

void TQuestionAnswerValues::Assign(const TQuestionAnswerValues& source) {
    // Copies are taken before Clear so that an array can be assigned to itself. Add then places
    // each pair by this object's sort mode and drops repeated answer ids, of which the first is
    // kept.
    const std::vector<int32_t> questions(source.fQuestionIds.begin(),
                                         source.fQuestionIds.begin() + source.fCount);
    const std::vector<int32_t> answers(source.fAnswerIds.begin(), source.fAnswerIds.begin() + source.fCount);
    Clear();
    for (size_t i = 0; i < questions.size(); ++i) {
        Add(questions[i], answers[i]);
    }
}

bool TQuestionAnswerValues::ContainsAnswer(int32_t answerId) const {
    // The index answers without a scan when the pairs are out of answer order. In answer order it
    // is not consulted, since binary search is quick enough.
    if (!fSortedByAnswer && fAnswerIndexed) {
        return fAnswerIndex.contains(answerId);
    }
    return IndexOfAnswer(answerId) >= 0;
}

int TQuestionAnswerValues::IndexOfAnswer(int32_t answerId) const {
    if (fSortedByAnswer) {
        int position = -1;
        return idarray::BinarySearch(fAnswerIds, fCount, answerId, position) ? position : -1;
    }
    // The index knows which answers are held but not where, so it only spares the search for an
    // absent id; a held one still needs the linear scan.
    if (fAnswerIndexed && !fAnswerIndex.contains(answerId)) {
        return -1;
    }
    return idarray::LinearSearch(fAnswerIds, fCount, answerId);
}

int TQuestionAnswerValues::IndexOfQuestion(int32_t questionId) const {
    if (fSortedByQuestion) {
        int position = -1;
        return idarray::BinarySearch(fQuestionIds, fCount, questionId, position) ? position : -1;
    }
    return idarray::LinearSearch(fQuestionIds, fCount, questionId);
}

std::pair<int32_t, int32_t> TQuestionAnswerValues::GetPair(int position) const {
    if (position < 0 || position >= fCount) {
        return {0, 0};
    }
    return {fQuestionIds[position], fAnswerIds[position]};
}

void TQuestionAnswerValues::SortByQuestion() {
    if (fSortedByQuestion) {
        return;
    }
    // The two sort flags are never both set, and for fewer than two pairs switching them is all
    // there is to do. The pairs themselves stay the same, so an existing answer index remains
    // right.
    fSortedByQuestion = true;
    fSortedByAnswer = false;
    if (fCount > 1) {
        // The sort moves only the question ids itself; this callback repeats each exchange on the
        // answer ids, without which the pairs would come apart.
        auto swapAnswers = [this](int i, int j) { std::swap(fAnswerIds[i], fAnswerIds[j]); };
        idarray::QuickSortKeys(fQuestionIds, 0, fCount - 1, swapAnswers);
    }
}

// Takes over loaded vectors in their stored order. The length check comes first, so a failure
// leaves the old pairs and the change count untouched.
void TQuestionAnswerValues::Adopt(std::vector<int32_t> questionIds, std::vector<int32_t> answerIds) {
    CheckCompanion(questionIds.size(), answerIds.size(), "question ids", "answer ids");
    // The count must be taken before the move, which leaves the source vector without its
    // elements.
    fCount = static_cast<int>(questionIds.size());
    fQuestionIds = std::move(questionIds);
    fAnswerIds = std::move(answerIds);
    fQuestionIds.resize(static_cast<size_t>(fCount) + kGrowth, 0);
    fAnswerIds.resize(static_cast<size_t>(fCount) + kGrowth, 0);
    // Surplus answer ids would otherwise stay in the free slots: with 3 question ids and 5 answer
    // ids, positions 3 and 4 are set back to 0.
    std::fill(fAnswerIds.begin() + fCount, fAnswerIds.end(), 0);
    fSortedByQuestion = false;
    fSortedByAnswer = false;
    DropAnswerIndex();
    NoteAnswerChange();
}

void TQuestionAnswerValues::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", true);
    properties.SetBoolean("Q", true);
    properties.SaveToWriter(writer);
    writer.WriteIntegerArray(InUse(fQuestionIds, fCount));
    writer.WriteIntegerArray(InUse(fAnswerIds, fCount));
}

void TQuestionAnswerValues::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A missing flag counts as set. When either is false the object becomes empty and nothing more
    // is read from the stream.
    if (!properties.GetBoolean("Q", true) || !properties.GetBoolean("A", true)) {
        Clear();
        return;
    }
    std::vector<int32_t> questionIds = reader.ReadIntegerArray();
    std::vector<int32_t> answerIds = reader.ReadIntegerArray();
    Adopt(std::move(questionIds), std::move(answerIds));
}

void TQuestionAnswerValues::WriteBinary(TP_UTF8Writer& writer) const {
    WriteIntegerArrayBinary(writer, InUse(fQuestionIds, fCount));
    WriteIntegerArrayBinary(writer, InUse(fAnswerIds, fCount));
}

void TQuestionAnswerValues::ReadBinary(TP_UTF8Reader& reader) {
    // The binary form has no flags, so both arrays must be present, in the order in which
    // WriteBinary puts them.
    std::vector<int32_t> questionIds = ReadIntegerArrayBinary(reader);
    std::vector<int32_t> answerIds = ReadIntegerArrayBinary(reader);
    Adopt(std::move(questionIds), std::move(answerIds));
}

// ========================================================================= TOpenQuestionValues

TOpenQuestionValues::TOpenQuestionValues(int initialCapacity, bool sorted)
    : fIds(InitialSlots(initialCapacity), 0), fTexts(InitialSlots(initialCapacity)),
      fTerms(InitialSlots(initialCapacity)), fSorted(sorted) {}

// Defined here because the header only forward-declares TTermObjectArray, and destroying the
// unique_ptr elements needs the complete type.
TOpenQuestionValues::~TOpenQuestionValues() = default;

std::string TOpenQuestionValues::ClassName() const {
    return "TOpenQuestionValues";
}

void TOpenQuestionValues::Grow() {
    const size_t capacity = fIds.size() + kGrowth;
    fIds.resize(capacity, 0);
    fTexts.resize(capacity);
    fTerms.resize(capacity);
}

// Shared path of SetText and SetTextAndTerms. The result has both flags false when a text was
// replaced, and also when an empty text met an id that is not held.
TOpenTextChange TOpenQuestionValues::Store(int32_t answerId, std::string_view text, bool replaceTerms,
                                           std::unique_ptr<TTermObjectArray> terms) {
    TOpenTextChange change;
    // Room is made before it is known whether a slot is needed, so a removal can grow the vectors
    // too: 19 entries in 20 slots first grow to 30, then RemoveAt leaves 18 and shrinks them back
    // to 20.
    if (fCount + 1 >= Capacity()) {
        Grow();
    }
    const bool empty = IsEmptyOpenText(text);
    const int held = IndexOf(answerId);
    if (held >= 0) {
        if (empty) {
            RemoveAt(held);
            change.Removed = true;
        } else {
            fTexts[held] = std::string(text);
            // Tells "leave the term list alone" from "replace it by none": SetText passes false,
            // while SetTextAndTerms passes true and may clear the list with a null pointer.
            if (replaceTerms) {
                fTerms[held] = std::move(terms);
            }
        }
    } else if (!empty) {
        int position = fCount;
        if (fSorted) {
            idarray::BinarySearch(fIds, fCount, answerId, position);
        }
        OpenSlot(fIds, position, fCount);
        OpenSlot(fTexts, position, fCount);
        OpenSlot(fTerms, position, fCount);
        fIds[position] = answerId;
        fTexts[position] = std::string(text);
        fTerms[position] = std::move(terms);
        ++fCount;
        change.Added = true;
    }
    return change;
}

TOpenTextChange TOpenQuestionValues::SetText(int32_t answerId, std::string_view text) {
    return Store(answerId, text, false, nullptr);
}

TOpenTextChange TOpenQuestionValues::SetTextAndTerms(int32_t answerId, std::string_view text,
                                                     std::unique_ptr<TTermObjectArray> terms) {
    return Store(answerId, text, true, std::move(terms));
}

std::string TOpenQuestionValues::GetText(int32_t answerId) const {
    const int position = IndexOf(answerId);
    return position >= 0 ? fTexts[position] : std::string();
}

void TOpenQuestionValues::RemoveAt(int position) {
    fTerms[position].reset();
    CloseSlot(fIds, position, fCount);
    CloseSlot(fTexts, position, fCount);
    CloseSlot(fTerms, position, fCount);
    --fCount;
    fIds[fCount] = 0;
    fTexts[fCount].clear();
    fTerms[fCount].reset();
    // Shrinking starts only with at least 12 free slots, so at least 2 are left and the next
    // addition does not have to grow at once. With 18 entries, 30 slots become 20, while 29 would
    // stay.
    if (fCount + 11 < Capacity()) {
        const size_t capacity = fIds.size() - kGrowth;
        fIds.resize(capacity);
        fTexts.resize(capacity);
        fTerms.resize(capacity);
    }
}

void TOpenQuestionValues::Remove(int32_t answerId) {
    const int position = IndexOf(answerId);
    if (position >= 0) {
        RemoveAt(position);
    }
}

// Resets the texts and frees the term lists entry by entry, but keeps the slots and the sort mode
// for refilling.
void TOpenQuestionValues::Clear() {
    for (int i = 0; i < fCount; ++i) {
        fIds[i] = 0;
        fTexts[i].clear();
        fTerms[i].reset();
    }
    fCount = 0;
}

void TOpenQuestionValues::Assign(const TOpenQuestionValues& source) {
    struct TEntry {
        int32_t Id;
        std::string Text;
        std::unique_ptr<TTermObjectArray> Terms;
    };
    // The entries are gathered with cloned term lists before Clear frees this object's own, so
    // self-assignment works and the two objects never share a list. Adding them back follows this
    // object's sort mode, not the source's.
    std::vector<TEntry> entries;
    entries.reserve(static_cast<size_t>(source.fCount));
    for (int i = 0; i < source.fCount; ++i) {
        entries.push_back(
            {source.fIds[i], source.fTexts[i], source.fTerms[i] ? source.fTerms[i]->Clone() : nullptr});
    }
    Clear();
    for (TEntry& entry : entries) {
        SetTextAndTerms(entry.Id, entry.Text, std::move(entry.Terms));
    }
}

int TOpenQuestionValues::IndexOf(int32_t answerId) const {
    if (fSorted) {
        int position = -1;
        return idarray::BinarySearch(fIds, fCount, answerId, position) ? position : -1;
    }
    return idarray::LinearSearch(fIds, fCount, answerId);
}

int32_t TOpenQuestionValues::GetIdAt(int position) const {
    return position >= 0 && position < fCount ? fIds[position] : 0;
}

std::string TOpenQuestionValues::GetTextAt(int position) const {
    return position >= 0 && position < fCount ? fTexts[position] : std::string();
}

const TTermObjectArray* TOpenQuestionValues::GetTermsAt(int position) const {
    return position >= 0 && position < fCount ? fTerms[position].get() : nullptr;
}

std::unique_ptr<TMetaTermObject>
TOpenQuestionValues::BuildTermWeights(int32_t answerId, const TTagCloudParams* settings) const {
    // The result is never null; an answer that is not held or has no term list yields an object
    // without terms.
    auto weights = std::make_unique<TMetaTermObject>();
    const int position = IndexOf(answerId);
    if (position < 0 || !fTerms[position]) {
        return weights;
    }
    const TTermObjectArray& terms = *fTerms[position];
    for (int i = 0; i < terms.Count(); ++i) {
        if (settings) {
            if (!settings->IsWordClassShown(terms.GetWordClass(i))) {
                continue;
            }
            // The language belongs to the list as a whole, not to a term, so one that is not shown
            // leaves out every term of the answer.
            if (!settings->AllLanguages && !settings->HasLanguage(terms.GetLanguage())) {
                continue;
            }
        }
        weights->AddTerm(terms.GetTerm(i), terms.GetOccurrences(i));
    }
    return weights;
}

void TOpenQuestionValues::Adopt(std::vector<int32_t> ids, std::vector<std::string> texts,
                                std::vector<std::unique_ptr<TTermObjectArray>> terms) {
    fCount = static_cast<int>(ids.size());
    // Taken from the ids before they are moved away. The texts may be more numerous than the ids,
    // and the resize below then cuts them or leaves some in free slots, which are cleared next.
    const size_t capacity = ids.size() + kGrowth;
    fIds = std::move(ids);
    fTexts = std::move(texts);
    fTerms = std::move(terms);
    fIds.resize(capacity, 0);
    fTexts.resize(capacity);
    std::for_each(fTexts.begin() + fCount, fTexts.end(), [](std::string& text) { text.clear(); });
    fTerms.resize(capacity);
    // The stored order need not be ascending, so lookups turn to linear search and later additions
    // go to the end.
    fSorted = false;
}

void TOpenQuestionValues::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("O", true);
    properties.SetBoolean("P", true);
    properties.SetBoolean("T", true);
    properties.SaveToWriter(writer);
    writer.WriteIntegerArray(InUse(fIds, fCount));
    writer.WriteStringArray(InUse(fTexts, fCount));
    // A mark is written for every entry, also for one without a list, so that the reader knows for
    // each id whether a term list follows.
    for (int i = 0; i < fCount; ++i) {
        if (fTerms[i]) {
            writer.WriteCodedString("1");
            fTerms[i]->SaveToWriter(writer);
        } else {
            writer.WriteCodedString("0");
        }
    }
}

void TOpenQuestionValues::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("O", true) || !properties.GetBoolean("T", true)) {
        Clear();
        return;
    }
    // Unlike the other two flags, this one counts as false when missing: such a stream is taken to
    // have no marks, and all entries stay without term lists.
    const bool withTerms = properties.GetBoolean("P", false);
    std::vector<int32_t> ids = reader.ReadIntegerArray();
    std::vector<std::string> texts = reader.ReadStringArray();
    CheckCompanion(ids.size(), texts.size(), "answer ids", "texts");
    // Sized by the ids, not by the texts, since the stream has one mark per id.
    std::vector<std::unique_ptr<TTermObjectArray>> terms(ids.size());
    if (withTerms) {
        for (auto& list : terms) {
            if (reader.ReadCodedString() == "1") {
                list = std::make_unique<TTermObjectArray>();
                list->LoadFromReader(reader);
            }
        }
    }
    Adopt(std::move(ids), std::move(texts), std::move(terms));
}

void TOpenQuestionValues::WriteBinary(TP_UTF8Writer& writer) const {
    WriteIntegerArrayBinary(writer, InUse(fIds, fCount));
    WriteStringArrayBinary(writer, InUse(fTexts, fCount));
    for (int i = 0; i < fCount; ++i) {
        if (fTerms[i]) {
            WriteLengthString(writer, "1");
            fTerms[i]->WriteBinary(writer);
        } else {
            WriteLengthString(writer, "0");
        }
    }
}

void TOpenQuestionValues::ReadBinary(TP_UTF8Reader& reader) {
    std::vector<int32_t> ids = ReadIntegerArrayBinary(reader);
    std::vector<std::string> texts = ReadStringArrayBinary(reader);
    CheckCompanion(ids.size(), texts.size(), "answer ids", "texts");
    std::vector<std::unique_ptr<TTermObjectArray>> terms(ids.size());
    // There is no flag for the term lists here, so a mark is read for every id.
    for (auto& list : terms) {
        if (ReadLengthString(reader) == "1") {
            list = std::make_unique<TTermObjectArray>();
            list->ReadBinary(reader);
        }
    }
    Adopt(std::move(ids), std::move(texts), std::move(terms));
}

// ================================================================================= TFloatArray

TFloatArray::TFloatArray(int initialCapacity, bool sorted)
    : fKeys(InitialSlots(initialCapacity), -1), fValues(InitialSlots(initialCapacity), -1.0),
      fSorted(sorted) {}

std::string TFloatArray::ClassName() const {
    return "TFloatArray";
}

void TFloatArray::Grow() {
    fKeys.resize(fKeys.size() + kGrowth, -1);
    fValues.resize(fValues.size() + kGrowth, -1.0);
}

void TFloatArray::InsertAt(int position, int32_t key, double value) {
    OpenSlot(fKeys, position, fCount);
    OpenSlot(fValues, position, fCount);
    fKeys[position] = key;
    fValues[position] = value;
    ++fCount;
}

void TFloatArray::AutoSort() {
    if (!fSorted && fCount > idarray::kAutoSortLimit) {
        Sort();
    }
}

void TFloatArray::Add(int32_t key, bool unique, double value) {
    if (fCount + 1 >= Capacity()) {
        Grow();
    }
    int position = fCount;
    if (fSorted) {
        // With keys 3, 5, 8, a unique 5 is dropped, a repeated 5 goes in beside the held one, and
        // a 6 gets position 2.
        if (idarray::BinarySearch(fKeys, fCount, key, position) && unique) {
            return;
        }
    } else {
        // Only a unique addition looks the key up here; without that demand the entry is appended
        // and the array is not sorted by this call.
        if (unique && Contains(key)) {
            return;
        }
        // The test above may just have sorted the array.
        if (fSorted) {
            idarray::BinarySearch(fKeys, fCount, key, position);
        }
    }
    InsertAt(position, key, value);
}

void TFloatArray::Remove(int32_t key) {
    // A key that is not held gives -1, which DeleteAt ignores. Of a repeated key one entry goes,
    // and the lookup may sort the array even when nothing is removed.
    DeleteAt(IndexOf(key));
}

void TFloatArray::DeleteAt(int position) {
    if (position < 0 || position >= fCount) {
        return;
    }
    CloseSlot(fKeys, position, fCount);
    CloseSlot(fValues, position, fCount);
    --fCount;
    fKeys[fCount] = -1;
    fValues[fCount] = -1.0;
    // Halving needs more than three quarters of the slots to be free, so additions and removals in
    // turn do not resize the vectors each time.
    if (fCount * 4 < Capacity()) {
        const size_t half = static_cast<size_t>(Capacity() / 2);
        fKeys.resize(half);
        fValues.resize(half);
    }
}

void TFloatArray::Clear() {
    std::fill_n(fKeys.begin(), fCount, -1);
    std::fill_n(fValues.begin(), fCount, -1.0);
    fCount = 0;
}

void TFloatArray::Assign(const TFloatArray& source, bool sortedAndUnique) {
    const std::vector<int32_t> keys(source.fKeys.begin(), source.fKeys.begin() + source.fCount);
    const std::vector<double> values(source.fValues.begin(), source.fValues.begin() + source.fCount);
    Clear();
    // Sorting the emptied array merely sets its flag, and the additions then keep the order. From
    // (5, 1.0), (3, 2.0), (5, 9.0) the result is (3, 2.0), (5, 1.0), as the first value of a
    // repeated key is kept. Without the flag all three are added and the sort mode stays as it
    // was.
    if (sortedAndUnique) {
        Sort();
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        Add(keys[i], sortedAndUnique, values[i]);
    }
}

// Not const because it may reorder the entries: a position obtained earlier can name another entry
// after this call. GetKeyAt and GetValueAt never sort.
int TFloatArray::IndexOf(int32_t key) {
    AutoSort();
    if (fSorted) {
        int position = -1;
        return idarray::BinarySearch(fKeys, fCount, key, position) ? position : -1;
    }
    return idarray::LinearSearch(fKeys, fCount, key);
}

double TFloatArray::GetValue(int32_t key) {
    const int position = IndexOf(key);
    // A held value of -1.0 looks the same as a missing key; Contains tells them apart.
    return position >= 0 ? fValues[position] : -1.0;
}

int32_t TFloatArray::GetKeyAt(int position) const {
    return position >= 0 && position < fCount ? fKeys[position] : -1;
}

double TFloatArray::GetValueAt(int position) const {
    return position >= 0 && position < fCount ? fValues[position] : -1.0;
}

void TFloatArray::Sort() {
    if (fSorted) {
        return;
    }
    fSorted = true;
    if (fCount > 1) {
        // Carries each exchange of keys over to the values, so that a value stays with its key.
        // Entries with equal keys end in no defined order.
        auto swapValues = [this](int i, int j) { std::swap(fValues[i], fValues[j]); };
        idarray::QuickSortKeys(fKeys, 0, fCount - 1, swapValues);
    }
}

void TFloatArray::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("K", true);
    properties.SetBoolean("V", true);
    properties.SaveToWriter(writer);
    writer.WriteIntegerArray(InUse(fKeys, fCount));
    writer.WriteFloatArray(InUse(fValues, fCount));
}

void TFloatArray::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("K", true) || !properties.GetBoolean("V", true)) {
        Clear();
        return;
    }
    std::vector<int32_t> keys = reader.ReadIntegerArray();
    std::vector<double> values = reader.ReadFloatArray();
    // Checked while the members are still untouched, so a stream with too few values leaves the
    // old entries in place.
    CheckCompanion(keys.size(), values.size(), "keys", "values");
    fCount = static_cast<int>(keys.size());
    fKeys = std::move(keys);
    fValues = std::move(values);
    fKeys.resize(static_cast<size_t>(fCount) + kGrowth, -1);
    fValues.resize(static_cast<size_t>(fCount) + kGrowth, -1.0);
    // More values than keys may have been stored; those beyond the count would remain in free
    // slots, which have to hold -1.0.
    std::fill(fValues.begin() + fCount, fValues.end(), -1.0);
}

void TFloatArray::WriteBinary(TP_UTF8Writer& writer) const {
    WriteIntegerArrayBinary(writer, InUse(fKeys, fCount));
    WriteFloatArrayBinary(writer, InUse(fValues, fCount));
}

void TFloatArray::ReadBinary(TP_UTF8Reader& reader) {
    std::vector<int32_t> keys = ReadIntegerArrayBinary(reader);
    std::vector<double> values = ReadFloatArrayBinary(reader);
    CheckCompanion(keys.size(), values.size(), "keys", "values");
    fCount = static_cast<int>(keys.size());
    fKeys = std::move(keys);
    fValues = std::move(values);
    // Cuts surplus values so that both vectors have the same length. Capacity then equals the
    // count, and the next Add grows both before it opens a slot.
    fValues.resize(static_cast<size_t>(fCount));
}

} // namespace oxbrow
