#pragma once
// The three arrays in which a respondent status keeps its answers, keyed by the integer ids of
// the survey's questions and answers: the chosen answers as (question id, answer id) pairs, the
// open texts by answer id, and numeric values by id.
//
// All three are parallel arrays of an allocated length (the capacity) with a count of entries
// in use. A new array has initial capacity + 10 slots; an adding operation that finds
// count + 1 >= capacity first grows it by 10, so a free slot always remains. Free slots hold
// the array's empty value and are never searched. Keys are looked up by binary search in
// sorted mode (returning the first equal key that the halving meets) and by linear search
// otherwise (returning the lowest).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// A count that every change to the chosen answers of any status moves on (a pair added or
// removed, answers cleared, read or assigned, an answer array freed). Whatever keeps a copy of
// answers taken from statuses is valid while this count has not moved since the copy was taken.
uint64_t AnswerChangeCount();
void NoteAnswerChange();

class TTermObjectArray;
class TMetaTermObject;
class TTagCloudParams;

// The chosen answers: (question id, answer id) pairs, an answer id at most once. Created sorted
// by answer; SortByQuestion switches to question order; loading leaves the stored order,
// unsorted. Empty slot: (0, 0).
class TQuestionAnswerValues : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    explicit TQuestionAnswerValues(int initialCapacity = 10);
    TQuestionAnswerValues(const TQuestionAnswerValues&) = default;
    TQuestionAnswerValues& operator=(const TQuestionAnswerValues& other);
    ~TQuestionAnswerValues() override;

    std::string ClassName() const override;

    int Count() const { return fCount; }
    int Capacity() const { return static_cast<int>(fQuestionIds.size()); }
    bool SortedByQuestion() const { return fSortedByQuestion; }
    bool SortedByAnswer() const { return fSortedByAnswer; }

    // Nothing when the answer id is held; otherwise inserted where the sort mode puts it
    // (after the last pair when unsorted).
    void Add(int32_t questionId, int32_t answerId);
    // The pairs after it move up; the capacity halves when count * 4 < capacity.
    void RemoveAnswer(int32_t answerId);
    // Count 0; capacity and sort mode kept.
    void Clear();
    // Clear, then Add of every source pair in the source's order; the sort mode is kept.
    void Assign(const TQuestionAnswerValues& source);

    bool ContainsAnswer(int32_t answerId) const;
    int IndexOfAnswer(int32_t answerId) const;
    bool ContainsQuestion(int32_t questionId) const { return IndexOfQuestion(questionId) >= 0; }
    int IndexOfQuestion(int32_t questionId) const;
    // (question id, answer id); (0, 0) outside 0 .. Count - 1.
    std::pair<int32_t, int32_t> GetPair(int position) const;

    // Orders the pairs by question id (pairs of one question in no defined order) and keeps
    // that order for later additions.
    void SortByQuestion();

    // Tag form: flags "A" and "Q", the question ids, the answer ids.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // EReadError when fewer answer ids than question ids are stored.
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    void Grow();
    void InsertAt(int position, int32_t questionId, int32_t answerId);
    void Adopt(std::vector<int32_t> questionIds, std::vector<int32_t> answerIds);
    void IndexAnswers();
    void DropAnswerIndex();

    std::vector<int32_t> fQuestionIds;
    std::vector<int32_t> fAnswerIds;
    int fCount = 0;
    bool fSortedByQuestion = false;
    bool fSortedByAnswer = true;
    // Out of answer order, the answer ids held and how often, once the pairs are many enough for
    // a search through them to cost more than keeping this; built by Add, kept by every change.
    std::unordered_map<int32_t, int> fAnswerIndex;
    bool fAnswerIndexed = false;
};

// What a change of an open text did.
struct TOpenTextChange {
    bool Removed = false;
    bool Added = false;
};

// The open texts by answer id, each with an optional term list that the array owns. No stored
// text is empty or the UTF-8 marker alone (character 7): setting such a text removes the
// entry. Empty slot: id 0, empty text, no term list.
class TOpenQuestionValues : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    explicit TOpenQuestionValues(int initialCapacity = 10, bool sorted = true);
    ~TOpenQuestionValues() override;

    std::string ClassName() const override;

    int Count() const { return fCount; }
    int Capacity() const { return static_cast<int>(fIds.size()); }
    bool Sorted() const { return fSorted; }

    // Replaces the text of a held id (its term list stays), removes the entry for an empty
    // text, or adds a new entry without a term list.
    TOpenTextChange SetText(int32_t answerId, std::string_view text);
    // As SetText, but a replaced entry takes the given term list in place of its own, and a
    // new entry stores it. A term list that is not stored is freed.
    TOpenTextChange SetTextAndTerms(int32_t answerId, std::string_view text,
                                    std::unique_ptr<TTermObjectArray> terms);
    // Empty when the id is not held.
    std::string GetText(int32_t answerId) const;
    // Frees the entry's term list; the capacity shrinks by 10 when count + 11 < capacity.
    void Remove(int32_t answerId);
    void Clear();
    // Clear, then every source entry with its text and a copy of its term list.
    void Assign(const TOpenQuestionValues& source);
    int IndexOf(int32_t answerId) const;

    // The entry at a position: id 0, empty text and no term list outside 0 .. Count - 1.
    int32_t GetIdAt(int position) const;
    std::string GetTextAt(int position) const;
    const TTermObjectArray* GetTermsAt(int position) const;

    // The terms of the answer's term list with their counts, leaving out the word classes and
    // languages that the settings (when given) do not show. Empty when the answer has no list.
    std::unique_ptr<TMetaTermObject> BuildTermWeights(int32_t answerId,
                                                      const TTagCloudParams* settings) const;

    // Tag form: flags "O", "P", "T", the ids, the texts, then per entry "1" and its term list
    // or "0". EReadError when fewer texts than ids are stored.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    void Grow();
    void RemoveAt(int position);
    TOpenTextChange Store(int32_t answerId, std::string_view text, bool replaceTerms,
                          std::unique_ptr<TTermObjectArray> terms);
    void Adopt(std::vector<int32_t> ids, std::vector<std::string> texts,
               std::vector<std::unique_ptr<TTermObjectArray>> terms);

    std::vector<int32_t> fIds;
    std::vector<std::string> fTexts;
    std::vector<std::unique_ptr<TTermObjectArray>> fTerms;
    int fCount = 0;
    bool fSorted;
};

// Numeric values by id; -1 means no value. Empty slot: key -1, value -1.0. An unsorted array of
// more than 2000 entries is sorted at its next lookup and stays sorted.
class TFloatArray : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    explicit TFloatArray(int initialCapacity = 10, bool sorted = false);

    std::string ClassName() const override;

    int Count() const { return fCount; }
    int Capacity() const { return static_cast<int>(fKeys.size()); }
    bool Sorted() const { return fSorted; }

    // With unique set, a held key keeps its old value; without it the key may repeat.
    void Add(int32_t key, bool unique, double value);
    void Remove(int32_t key);
    // The entries after it move up; the capacity halves when count * 4 < capacity.
    void DeleteAt(int position);
    void Clear();
    // Clear; with the flag set, Sort and add every source entry uniquely; otherwise add them all.
    void Assign(const TFloatArray& source, bool sortedAndUnique);

    // These may sort the array first (see above).
    int IndexOf(int32_t key);
    bool Contains(int32_t key) { return IndexOf(key) >= 0; }
    double GetValue(int32_t key);

    int32_t GetKeyAt(int position) const;  // -1 outside the range
    double GetValueAt(int position) const; // -1 outside the range

    void Sort();

    // Tag form: flags "K" and "V", the keys, the values as text. Loading keeps the sorted flag.
    // EReadError when fewer values than keys are stored.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: keys, then values as 80-bit extended floats. Reading leaves no free slot.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    void Grow();
    void InsertAt(int position, int32_t key, double value);
    void AutoSort();

    std::vector<int32_t> fKeys;
    std::vector<double> fValues;
    int fCount = 0;
    bool fSorted;
};

} // namespace oxbrow
