#pragma once
// Term lists of open texts, as the server sends them with each open answer, and the term
// weights that a tag cloud sums over many respondents.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// The words of one open text: per term its text, occurrence count, word class ("Noun",
// "Verb", "Adjective", "Adverb", ...) and two occurrence lists; and the text's language code.
// The client only stores, copies and saves the occurrence lists.
class TTermObjectArray : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TTermObjectArray() = default;

    std::string ClassName() const override;

    int Count() const { return static_cast<int>(fTerms.size()); }
    const std::string& GetLanguage() const { return fLanguage; }
    // Empty, empty and 0 outside 0 .. Count - 1.
    std::string GetTerm(int position) const;
    std::string GetWordClass(int position) const;
    int32_t GetOccurrences(int position) const;

    // A copy with the same language, terms, counts and word classes; each occurrence list gets
    // the term's occurrence count of entries, copied position by position, and never more than
    // the source list holds.
    std::unique_ptr<TTermObjectArray> Clone() const;

    // Tag form: "LANG", the terms, counts and word classes, then every first occurrence list,
    // then every second one. A per-term array shorter than the terms raises EReadError; a
    // longer one is cut to the number of terms.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: the same parts in the same order as typed values.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    void Adopt(std::string language, std::vector<std::string> terms, std::vector<int32_t> occurrences,
               std::vector<std::string> wordClasses, std::vector<std::vector<int32_t>> firstLists,
               std::vector<std::vector<int32_t>> secondLists);

    std::vector<std::string> fTerms;
    std::vector<int32_t> fOccurrences;
    std::vector<std::string> fWordClasses;
    std::string fLanguage;
    std::vector<std::vector<int32_t>> fFirstLists;
    std::vector<std::vector<int32_t>> fSecondLists;
};

// Terms with summed counts, each term once. Insertion order until the list holds more than
// 200 terms when one is added; from then on sorted by term in exact byte order, until
// SortByCount puts it in count order.
class TMetaTermObject {
public:
    TMetaTermObject() = default;

    void AddTerm(std::string_view term, int32_t count);
    // AddTerm of every term of the other list, in its order.
    void Merge(const TMetaTermObject& other);
    // The same, then the other list is freed.
    void Merge(std::unique_ptr<TMetaTermObject> other);

    int GetCount() const { return static_cast<int>(fEntries.size()); }
    std::string GetTermAt(int position) const;         // empty outside the range
    int32_t GetCountAt(int position) const;            // -1 outside the range
    int32_t GetTermCount(std::string_view term) const; // 0 when absent
    int64_t GetTotalCount() const;
    bool Sorted() const { return fSorted; }

    // Highest count first; equal counts in no defined order. The list is unsorted afterwards.
    void SortByCount();
    // Deletes the terms at positions n and after.
    void Truncate(int n);

private:
    struct TEntry {
        std::string Term;
        int32_t Count;
    };
    int Find(std::string_view term, bool& found) const;

    std::vector<TEntry> fEntries;
    bool fSorted = false;
};

} // namespace oxbrow
