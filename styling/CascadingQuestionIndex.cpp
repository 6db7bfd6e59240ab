/*
 * Answers which options of a sub-question remain after the answers given so far. The outer
 * collection leads from a sub-question id to a TQuestionIndex, whose sorted array leads from an
 * answer id to the list of ids it allows; FindRows finds the entry and Intersect combines the
 * lists. The containers own their objects but take raw pointers, so insertions from a unique_ptr
 * call Add first and release afterwards. Renumbering checks for key clashes before it changes
 * anything. The tag and binary forms share one layout, a count followed by key and body pairs, so
 * each writer and its reader must change together.
 */
#include "styling/CascadingQuestionIndex.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The array of a question index: initial capacity 50, growth step 50, owning, sorted.
constexpr int IndexCapacity = 50;
constexpr int IndexGrowthStep = 50;

// The least one stored pair takes: two string values (a key, then a count or the list's first value).
constexpr int64_t MinPairSize = 4;

// The cast is unchecked: whoever fills the array through Entries() must put only TIntegerArrayList
// objects in it.
TIntegerArrayList* ListAt(const TObjectArray& entries, int position) {
    return static_cast<TIntegerArrayList*>(entries.GetObject(position));
}

// As with ListAt, the collection must hold nothing but TQuestionIndex objects.
TQuestionIndex* QuestionAt(const TObjectCollection& entries, int position) {
    return static_cast<TQuestionIndex*>(entries.ObjectAt(position));
}

// Pairs read but not yet added: the whole body is read before any of them is kept.
template <class Key, class Object> using TPendingPairs = std::vector<std::pair<Key, std::unique_ptr<Object>>>;

} // namespace

// ------------------------------------------------------------------------------ TQuestionIndex

TQuestionIndex::TQuestionIndex() : fEntries(IndexCapacity, IndexGrowthStep, true, true) {}

std::string TQuestionIndex::ClassName() const {
    return "TQuestionIndex";
}

// The first id's list is copied and each further id strikes out what it does not allow. With 5 ->
// {1,2,3} and 7 -> {2,3,9}, the ids 5 and 7 give {1,2,3} and then {2,3}.
std::unique_ptr<TIntegerList> TQuestionIndex::Intersect(const TIntegerList& answerIds) {
    std::unique_ptr<TIntegerArrayList> result;
    for (int i = 0; i < answerIds.Count(); ++i) {
        auto* allowed = static_cast<TIntegerArrayList*>(fEntries.FindByKey(answerIds.ValueAt(i)));
        if (allowed == nullptr) {
            // An id without an entry allows nothing, so the values gathered so far are dropped and
            // later ids no longer matter.
            result.reset();
            break;
        }
        if (result == nullptr) {
            // A separate list, since the deletions below must not reach the lists the index keeps.
            result = std::make_unique<TIntegerArrayList>(true, false);
            for (int v = 0; v < allowed->Count(); ++v) {
                result->Add(allowed->ValueAt(v));
            }
        } else {
            // Runs backwards because DeleteAt moves the later values down; going forwards would
            // skip the value after each deleted one.
            for (int r = result->Count() - 1; r >= 0; --r) {
                if (allowed->IndexOf(result->ValueAt(r)) < 0) {
                    result->DeleteAt(r);
                }
            }
        }
    }
    // A null result (no ids, or an unknown one) also ends as an empty list, so callers of
    // Intersect never get nullptr.
    auto rows = std::make_unique<TIntegerList>();
    if (result != nullptr) {
        for (int r = 0; r < result->Count(); ++r) {
            rows->Add(result->ValueAt(r));
        }
    }
    return rows;
}

std::unique_ptr<TQuestionIndex> TQuestionIndex::Clone() const {
    auto clone = std::make_unique<TQuestionIndex>();
    for (int i = 0; i < fEntries.Count(); ++i) {
        std::unique_ptr<TIntegerArrayList> list = ListAt(fEntries, i)->Clone();
        clone->fEntries.Add(fEntries.GetKey(i), list.get(), false);
        // Released only once Add has returned; if Add throws, the unique_ptr still owns the clone.
        list.release();
    }
    return clone;
}

// Scans all entries, since a lookup by key would find one match and not reveal a second. An absent
// id passes.
void TQuestionIndex::CheckSingleKey(int32_t id) const {
    bool seen = false;
    for (int i = 0; i < fEntries.Count(); ++i) {
        if (fEntries.GetKey(i) == id) {
            if (seen) {
                throw Exception("Duplicate value in index key " + IntToStr(id));
            }
            seen = true;
        }
    }
}

// With keys 3 and 5, replacing 3 by 5 throws, while 3 by 8 passes. Replacing 4 by 5 passes too, as
// no entry has to be re-keyed. Equal ids would set both flags for a present key and throw, so
// callers must return early for them.
void TQuestionIndex::CheckReplace(int32_t oldId, int32_t newId) const {
    CheckSingleKey(oldId);
    bool hasOld = false;
    bool hasNew = false;
    for (int i = 0; i < fEntries.Count(); ++i) {
        hasOld = hasOld || fEntries.GetKey(i) == oldId;
        hasNew = hasNew || fEntries.GetKey(i) == newId;
    }
    if (hasOld && hasNew) {
        throw Exception("Duplicate value in index key " + IntToStr(newId));
    }
}

void TQuestionIndex::ReplaceAnswerID(int32_t oldId, int32_t newId) {
    if (oldId == newId) {
        return;
    }
    CheckReplace(oldId, newId);
    // Stays -1 when no entry is keyed oldId; then only the values inside the lists change.
    // CheckReplace has ensured that at most one entry matches.
    int keyed = -1;
    for (int i = 0; i < fEntries.Count(); ++i) {
        ListAt(fEntries, i)->ReplaceValue(oldId, newId);
        if (fEntries.GetKey(i) == oldId) {
            keyed = i;
        }
    }
    if (keyed >= 0) {
        // The key decides the position in the sorted array, so the entry is removed and added
        // anew: keys 2, 5, 9 become 2, 9, 11 when 5 turns into 11. DeleteAt destroys the owned
        // list, hence the clone beforehand. This waits until the loop is over because it shifts
        // positions.
        std::unique_ptr<TIntegerArrayList> list = ListAt(fEntries, keyed)->Clone();
        fEntries.DeleteAt(keyed);
        fEntries.Add(newId, list.get(), false);
        list.release();
    }
}

void TQuestionIndex::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(IntToStr(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WriteString(IntToStr(fEntries.GetKey(i)));
        ListAt(fEntries, i)->WriteBinary(writer);
    }
}

void TQuestionIndex::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = StrToInt(reader.ReadString());
    // The count comes from the input, so it is checked against the smallest possible body before
    // the loop relies on it: 10 pairs need at least 40.
    reader.CheckCount(count, MinPairSize);
    TPendingPairs<int32_t, TIntegerArrayList> read;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = StrToInt(reader.ReadString());
        auto list = std::make_unique<TIntegerArrayList>();
        list->ReadBinary(reader);
        read.emplace_back(key, std::move(list));
    }
    // The entries change only from here on, after the last read that can fail. Pairs not yet added
    // still belong to "read" and are freed if an Add throws.
    for (auto& [key, list] : read) {
        fEntries.Add(key, list.get(), false);
        list.release();
    }
}

void TQuestionIndex::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WriteCodedString(IntToStr(fEntries.GetKey(i)));
        ListAt(fEntries, i)->SaveToWriter(writer);
    }
}

void TQuestionIndex::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    // Same check as in ReadBinary, made through the reader that the decoding reader exposes.
    reader.Reader().CheckCount(count, MinPairSize);
    TPendingPairs<int32_t, TIntegerArrayList> read;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = StrToInt(reader.ReadCodedString());
        auto list = std::make_unique<TIntegerArrayList>();
        list->LoadFromReader(reader);
        read.emplace_back(key, std::move(list));
    }
    for (auto& [key, list] : read) {
        fEntries.Add(key, list.get(), false);
        list.release();
    }
}

// --------------------------------------------------------------------- TCascadingQuestionIndex

TCascadingQuestionIndex::TCascadingQuestionIndex() : fEntries(1, false, true, false) {}

std::string TCascadingQuestionIndex::ClassName() const {
    return "TCascadingQuestionIndex";
}

// Keys are decimal texts, so the id is looked up in the form IntToStr gives it. The index keeps
// ownership of the returned entry.
TQuestionIndex* TCascadingQuestionIndex::FindQuestion(int32_t questionId) const {
    return static_cast<TQuestionIndex*>(fEntries.FindByKey(IntToStr(questionId)));
}

TQuestionIndex* TCascadingQuestionIndex::AddQuestion(int32_t questionId,
                                                     std::unique_ptr<TQuestionIndex> entry) {
    // Kept aside because release() empties the unique_ptr; the caller gets a pointer that the
    // index owns.
    TQuestionIndex* added = entry.get();
    fEntries.Add(IntToStr(questionId), added);
    entry.release();
    return added;
}

std::unique_ptr<TIntegerList> TCascadingQuestionIndex::FindRows(int32_t questionId,
                                                                const TIntegerList& answerIds) {
    TQuestionIndex* entry = FindQuestion(questionId);
    if (entry == nullptr) {
        // nullptr means the sub-question is not indexed, whereas an empty list means it is indexed
        // but no answer fits.
        return nullptr;
    }
    return entry->Intersect(answerIds);
}

std::unique_ptr<TCascadingQuestionIndex> TCascadingQuestionIndex::Clone() const {
    auto clone = std::make_unique<TCascadingQuestionIndex>();
    for (int i = 0; i < fEntries.Count(); ++i) {
        std::unique_ptr<TQuestionIndex> entry = QuestionAt(fEntries, i)->Clone();
        clone->fEntries.Add(fEntries.KeyAt(i), entry.get());
        entry.release();
    }
    return clone;
}

void TCascadingQuestionIndex::ReplaceAnswerID(int32_t oldId, int32_t newId) {
    if (oldId == newId) {
        return;
    }
    // Every entry is checked before any is changed, so that a duplicate key leaves the index whole.
    for (int i = 0; i < fEntries.Count(); ++i) {
        QuestionAt(fEntries, i)->CheckReplace(oldId, newId);
    }
    // ReplaceAnswerID repeats its check on each entry, but the loop above has already passed them
    // all.
    for (int i = 0; i < fEntries.Count(); ++i) {
        QuestionAt(fEntries, i)->ReplaceAnswerID(oldId, newId);
    }
}

// The new key is tested first, so changing a present id to itself also throws.
void TCascadingQuestionIndex::ChangeQuestionID(int32_t oldId, int32_t newId) {
    std::string newKey = IntToStr(newId);
    if (fEntries.ContainsKey(newKey)) {
        throw Exception("Cannot change question ID in index. Question ID " + newKey + " already exist");
    }
    // Extract hands the entry over without destroying it, so the same object goes back under the
    // new key. It lands at the end: 4, 7, 9 becomes 7, 9, 6 when 4 turns into 6.
    TModelObject* entry = fEntries.Extract(IntToStr(oldId));
    if (entry == nullptr) {
        return;
    }
    fEntries.Add(std::move(newKey), entry);
}

void TCascadingQuestionIndex::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(IntToStr(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WriteString(fEntries.KeyAt(i));
        QuestionAt(fEntries, i)->WriteBinary(writer);
    }
}

void TCascadingQuestionIndex::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = StrToInt(reader.ReadString());
    reader.CheckCount(count, MinPairSize);
    TPendingPairs<std::string, TQuestionIndex> read;
    for (int32_t i = 0; i < count; ++i) {
        // Passing through an integer rejects other text and brings the key into the form
        // FindQuestion looks up: "007" is stored as "7".
        std::string key = IntToStr(StrToInt(reader.ReadString()));
        auto entry = std::make_unique<TQuestionIndex>();
        entry->ReadBinary(reader);
        read.emplace_back(std::move(key), std::move(entry));
    }
    for (auto& [key, entry] : read) {
        fEntries.Add(std::move(key), entry.get());
        entry.release();
    }
}

void TCascadingQuestionIndex::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WriteCodedString(fEntries.KeyAt(i));
        QuestionAt(fEntries, i)->SaveToWriter(writer);
    }
}

void TCascadingQuestionIndex::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, MinPairSize);
    TPendingPairs<std::string, TQuestionIndex> read;
    for (int32_t i = 0; i < count; ++i) {
        std::string key = IntToStr(StrToInt(reader.ReadCodedString()));
        auto entry = std::make_unique<TQuestionIndex>();
        // The entry reads its own count and pairs, which leaves the reader at the next key.
        entry->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(entry));
    }
    // A failure in any nested entry leaves the function before this loop, so fEntries gets either
    // the whole body or nothing of it.
    for (auto& [key, entry] : read) {
        fEntries.Add(std::move(key), entry.get());
        entry.release();
    }
}

} // namespace oxbrow
