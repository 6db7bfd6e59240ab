/*
 * Keeps the words of one text as parallel vectors, and sums terms with their counts into a
 * weighted list. The first class is filled from tag or binary data: both loaders read the parts
 * into locals, fit the counts and word classes to the number of terms, and hand everything over in
 * one last step. Getters, copy and savers then rely on entry i of each vector belonging to term i.
 * The second class sends additions and lookups by term through one search that handles unsorted
 * and term-sorted lists, so its sorted flag must match the real order of the entries.
 */
#include "respondents/TermObjectArray.h"

#include <algorithm>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

const char* const kTagLanguage = "LANG";

// A per-term array must hold an entry for every term; extra entries are dropped.
template <class T> void FitToTerms(std::vector<T>& values, size_t termCount, const char* what) {
    // Two terms with one count are refused, because position 1 would have no value; one term with
    // the counts 4 and 5 passes and keeps the 4.
    if (values.size() < termCount) {
        throw EReadError(std::string("Invalid stream data: ") + what + " of a term list holds " +
                         IntToStr(static_cast<int64_t>(values.size())) + " entries for " +
                         IntToStr(static_cast<int64_t>(termCount)) + " terms");
    }
    values.resize(termCount);
}

// Up to count entries of the list, position by position.
std::vector<int32_t> CopyOccurrenceList(const std::vector<int32_t>& source, int32_t count) {
    // A negative count is raised to 0 before the cast to size_t, which would otherwise turn -1
    // into a huge number. Count 3 with a list of 1 entry copies 1; count 1 with a list of 2 also
    // copies 1.
    const size_t n = std::min(source.size(), static_cast<size_t>(std::max<int32_t>(count, 0)));
    return std::vector<int32_t>(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

// ---------------------------------------------------------------------------- TTermObjectArray

std::string TTermObjectArray::ClassName() const {
    return "TTermObjectArray";
}

std::string TTermObjectArray::GetTerm(int position) const {
    return position >= 0 && position < Count() ? fTerms[position] : std::string();
}

// Testing against the number of terms is enough here, since the loaders fit the word classes to
// that number.
std::string TTermObjectArray::GetWordClass(int position) const {
    return position >= 0 && position < Count() ? fWordClasses[position] : std::string();
}

int32_t TTermObjectArray::GetOccurrences(int position) const {
    return position >= 0 && position < Count() ? fOccurrences[position] : 0;
}

std::unique_ptr<TTermObjectArray> TTermObjectArray::Clone() const {
    auto copy = std::make_unique<TTermObjectArray>();
    copy->fLanguage = fLanguage;
    copy->fTerms = fTerms;
    copy->fOccurrences = fOccurrences;
    copy->fWordClasses = fWordClasses;
    copy->fFirstLists.reserve(fTerms.size());
    copy->fSecondLists.reserve(fTerms.size());
    for (size_t i = 0; i < fTerms.size(); ++i) {
        copy->fFirstLists.push_back(CopyOccurrenceList(fFirstLists[i], fOccurrences[i]));
        copy->fSecondLists.push_back(CopyOccurrenceList(fSecondLists[i], fOccurrences[i]));
    }
    return copy;
}

void TTermObjectArray::Adopt(std::string language, std::vector<std::string> terms,
                             std::vector<int32_t> occurrences, std::vector<std::string> wordClasses,
                             std::vector<std::vector<int32_t>> firstLists,
                             std::vector<std::vector<int32_t>> secondLists) {
    // Callers must pass vectors already fitted to the terms; no lengths are checked here. The
    // moves replace all six members together, so old and new parts do not mix.
    fLanguage = std::move(language);
    fTerms = std::move(terms);
    fOccurrences = std::move(occurrences);
    fWordClasses = std::move(wordClasses);
    fFirstLists = std::move(firstLists);
    fSecondLists = std::move(secondLists);
}

void TTermObjectArray::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString(kTagLanguage, fLanguage);
    properties.SaveToWriter(writer);
    writer.WriteStringArray(fTerms);
    writer.WriteIntegerArray(fOccurrences);
    writer.WriteStringArray(fWordClasses);
    // The number of lists is not written: the loader takes it from the number of terms, so there
    // must be one list per term, first lists before second ones.
    for (const auto& list : fFirstLists) {
        writer.WriteIntegerArray(list);
    }
    for (const auto& list : fSecondLists) {
        writer.WriteIntegerArray(list);
    }
}

void TTermObjectArray::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string language = properties.GetString(kTagLanguage, "");
    std::vector<std::string> terms = reader.ReadStringArray();
    std::vector<int32_t> occurrences = reader.ReadIntegerArray();
    FitToTerms(occurrences, terms.size(), "the occurrence counts");
    std::vector<std::string> wordClasses = reader.ReadStringArray();
    FitToTerms(wordClasses, terms.size(), "the word classes");
    std::vector<std::vector<int32_t>> firstLists(terms.size());
    for (auto& list : firstLists) {
        list = reader.ReadIntegerArray();
    }
    std::vector<std::vector<int32_t>> secondLists(terms.size());
    for (auto& list : secondLists) {
        list = reader.ReadIntegerArray();
    }
    // Reached when all reads and checks have passed; an exception before this point leaves the
    // object with its earlier contents.
    Adopt(std::move(language), std::move(terms), std::move(occurrences), std::move(wordClasses),
          std::move(firstLists), std::move(secondLists));
}

void TTermObjectArray::WriteBinary(TP_UTF8Writer& writer) const {
    WriteLengthString(writer, fLanguage);
    WriteStringArrayBinary(writer, fTerms);
    WriteIntegerArrayBinary(writer, fOccurrences);
    WriteStringArrayBinary(writer, fWordClasses);
    for (const auto& list : fFirstLists) {
        WriteIntegerArrayBinary(writer, list);
    }
    for (const auto& list : fSecondLists) {
        WriteIntegerArrayBinary(writer, list);
    }
}

void TTermObjectArray::ReadBinary(TP_UTF8Reader& reader) {
    std::string language = ReadLengthString(reader);
    std::vector<std::string> terms = ReadStringArrayBinary(reader);
    std::vector<int32_t> occurrences = ReadIntegerArrayBinary(reader);
    FitToTerms(occurrences, terms.size(), "the occurrence counts");
    std::vector<std::string> wordClasses = ReadStringArrayBinary(reader);
    FitToTerms(wordClasses, terms.size(), "the word classes");
    // Each list is at least its count's integer value: a term count the data cannot hold is
    // refused before anything is allocated for it.
    reader.CheckCount(static_cast<int64_t>(terms.size()) * 2, 2);
    // The text form's order applies here too: all first lists, then all second ones. Interleaving
    // them per term would still read, but would assign lists to the wrong terms.
    std::vector<std::vector<int32_t>> firstLists(terms.size());
    for (auto& list : firstLists) {
        list = ReadIntegerArrayBinary(reader);
    }
    std::vector<std::vector<int32_t>> secondLists(terms.size());
    for (auto& list : secondLists) {
        list = ReadIntegerArrayBinary(reader);
    }
    Adopt(std::move(language), std::move(terms), std::move(occurrences), std::move(wordClasses),
          std::move(firstLists), std::move(secondLists));
}

// ----------------------------------------------------------------------------- TMetaTermObject

int TMetaTermObject::Find(std::string_view term, bool& found) const {
    // The order is that of std::string comparison, by unsigned byte, and must be the one AddTerm
    // sorts with. When the term is absent, the result is the place where it has to be inserted to
    // keep the list sorted.
    if (fSorted) {
        const auto it = std::lower_bound(fEntries.begin(), fEntries.end(), term,
                                         [](const TEntry& e, std::string_view t) { return e.Term < t; });
        found = it != fEntries.end() && it->Term == term;
        return static_cast<int>(it - fEntries.begin());
    }
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].Term == term) {
            found = true;
            return static_cast<int>(i);
        }
    }
    found = false;
    // For an absent term in an unsorted list the position is one past the end, so AddTerm appends
    // and insertion order is kept.
    return static_cast<int>(fEntries.size());
}

void TMetaTermObject::AddTerm(std::string_view term, int32_t count) {
    // The size is tested before the new term goes in: with 200 entries held the list stays as it
    // is, with 201 it is sorted first. After SortByCount on a list this long, the next addition
    // therefore gives up the count order.
    if (!fSorted && fEntries.size() > 200) {
        std::sort(fEntries.begin(), fEntries.end(),
                  [](const TEntry& a, const TEntry& b) { return a.Term < b.Term; });
        fSorted = true;
    }
    bool found = false;
    const int position = Find(term, found);
    if (found) {
        // Counts wrap around like the 32-bit sums they are.
        TEntry& entry = fEntries[position];
        // Adding as unsigned avoids signed overflow, which is undefined: 2147483647 plus 1 becomes
        // -2147483648.
        entry.Count = static_cast<int32_t>(static_cast<uint32_t>(entry.Count) + static_cast<uint32_t>(count));
    } else {
        fEntries.insert(fEntries.begin() + position, TEntry{std::string(term), count});
    }
}

void TMetaTermObject::Merge(const TMetaTermObject& other) {
    // Merging into itself goes through a copy, because AddTerm may sort the very vector the loop
    // below is walking, and terms could then be counted twice or skipped.
    if (&other == this) {
        const TMetaTermObject copy = other;
        Merge(copy);
        return;
    }
    for (const TEntry& entry : other.fEntries) {
        AddTerm(entry.Term, entry.Count);
    }
}

void TMetaTermObject::Merge(std::unique_ptr<TMetaTermObject> other) {
    if (other) {
        Merge(*other);
    }
}

std::string TMetaTermObject::GetTermAt(int position) const {
    return position >= 0 && position < GetCount() ? fEntries[position].Term : std::string();
}

int32_t TMetaTermObject::GetCountAt(int position) const {
    return position >= 0 && position < GetCount() ? fEntries[position].Count : -1;
}

int32_t TMetaTermObject::GetTermCount(std::string_view term) const {
    bool found = false;
    const int position = Find(term, found);
    return found ? fEntries[position].Count : 0;
}

int64_t TMetaTermObject::GetTotalCount() const {
    // The sum is 64 bits wide, so two counts of 2147483647 add up to 4294967294 without wrapping.
    int64_t total = 0;
    for (const TEntry& entry : fEntries) {
        total += entry.Count;
    }
    return total;
}

void TMetaTermObject::SortByCount() {
    // The flag has to drop with the term order; a binary search over entries in count order would
    // miss terms that are present.
    fSorted = false;
    std::stable_sort(fEntries.begin(), fEntries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Count > b.Count; });
}

void TMetaTermObject::Truncate(int n) {
    if (n < GetCount()) {
        // A negative n empties the list. Cutting the tail does not disturb the order, so the
        // sorted flag stays valid.
        fEntries.resize(static_cast<size_t>(std::max(n, 0)));
    }
}

} // namespace oxbrow
