#pragma once
// Attributes that hold lists of ids tying questions and answers together: the exclusive answers of
// a multiple-choice question, the answers or questions a group row or a group stands for, a
// drag-and-drop rank answer with its rank, a plain answer list, the per-language option order of a
// drop-down question and the index of a cascading drop-downs question. Ids are decimal texts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Commun/ObjectCollection.h"
#include "Commun/StringList.h"
#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"

namespace oxbrow {

class TCascadingQuestionIndex;
class TIntegerMap;

// The exclusive answers of a multiple-choice question: choosing one excludes the others, and it
// meets the number-of-choices rule by itself.
// Tag form: "L" the comma text of the list (absent: empty); the older layout "I" (true) is followed,
// after the record, by a coded count and that many coded ids, which replace the list. Fixed-order
// form: the comma text.
class TmultipleExclusiveChoiceQuestionAttribute : public TAttribute, public IIdListView {
public:
    std::string ClassName() const override;

    // When the id is listed, it is deleted and the new id appended.
    void ReplaceAnswerID(int32_t oldId, int32_t newId);
    bool IsExclusive(std::string_view answerId) const;
    int Count() const { return static_cast<int>(L.size()); }

    const TStringList& GetIdList() const override { return L; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TStringList L;
};

// The base of the id lists below, with their shared body (as the exclusive-choice attribute's).
class TIDListAttribute : public TAttribute, public IIdListView {
public:
    const TStringList& GetIdList() const override { return L; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    TStringList L;
};

// The ids of the sub-questions' answers that a row of a group or ranking question stands for.
class TAnswerIDListAttribute : public TIDListAttribute {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAttribute> Clone() const override;
};

// The ids of the sub-questions of a group or rank question.
class TQuestionIDListAttribute : public TIDListAttribute {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAttribute> Clone() const override;
};

// The answer ids of a drag-and-drop rank answer and its rank number.
// Tag form: the id list's record with the rank under the empty tag ("=3"; absent: 0). Fixed-order
// form: the comma text, then the rank.
class TDnDRankAnswerIDListAttribute : public TAnswerIDListAttribute, public IRankView {
public:
    std::string ClassName() const override;
    int32_t GetRankNumber() const override { return Rank; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t Rank = -1;
};

// A plain list of answers. Tag form: "A" the comma text (absent: empty). Fixed-order form: the
// comma text.
class TAnswerListAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TStringList A;
};

// One language's option order: entries "answer id=answer id_text id", in display order.
class TLanguageOptionList : public TModelObject {
public:
    TLanguageOptionList() = default;
    explicit TLanguageOptionList(TStringList lines) : Lines(std::move(lines)) {}
    std::string ClassName() const override;

    TStringList Lines;
};

// The option order of a drop-down question per language, and the kind of sort that made it.
// Tag form: record "L" (true: the lists follow) and "T" (absent 0); when "L" is true the lists are
// replaced by a coded count and, per language, its coded key and the coded comma text of its list.
// Fixed-order form: T, the count, then per language its key and comma text; the fixed-order reader
// adds to the lists already held.
class TSortListByLangAttribute : public TAttribute {
public:
    TSortListByLangAttribute();
    ~TSortListByLangAttribute() override;
    std::string ClassName() const override;

    // The lists by language (owned TLanguageOptionList objects).
    const TObjectCollection& Lists() const { return fLists; }
    // The language's list, or nullptr.
    const TStringList* LanguageList(std::string_view language) const;
    // Sets the language's list, adding the language when it is missing.
    void SetLanguageList(std::string_view language, TStringList lines);

    // Every value "a_rest" becomes "<new a>_rest" with the new id that the map holds for a; an
    // answer part the map lacks, or a value without "_", becomes "0". Names stay.
    void RemapAnswerIDs(const TIntegerMap& answerIds);
    // Every value "head_t" becomes "head_<new t>" ("0" when the map lacks t); a value without "_"
    // becomes "0".
    void RemapTextIDs(const TIntegerMap& textIds);
    bool HasLanguage(std::string_view language) const;
    // At least one language, and every language has a non-empty value for the answer id.
    bool AllLanguagesHaveAnswer(int32_t answerId) const;
    // The option element of the answer in the language, with its serve-time tags, followed by
    // CR LF; empty unless the language is present and every language has the answer.
    std::string GetOptionHtml(std::string_view language, int32_t answerId) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t T = 0;

private:
    TObjectCollection fLists; // owning
};

// The cascading drop-downs question's index. Both stream forms are the index's own bodies.
class TCascadingQuestionAttribute : public TAttribute {
public:
    TCascadingQuestionAttribute();
    ~TCascadingQuestionAttribute() override;
    std::string ClassName() const override;

    TCascadingQuestionIndex& Index() { return *fIndex; }
    const TCascadingQuestionIndex& Index() const { return *fIndex; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

private:
    std::unique_ptr<TCascadingQuestionIndex> fIndex;
};

} // namespace oxbrow
