#pragma once
// Small attributes that carry one setting each of a page or an item: a button's action, a
// hyperlink, a merge field, a flash movie's address, the scripts of a script item and of the page
// head and body, the display type of a form field, the page type, the colour of a progress bar,
// the content layout, and the codes that tie address-book and derived-data questions and answers
// to their data. Each class is registered under its class name for CreateAttribute.
//
// Every class writes one property list and nothing after it, except the merge field, which writes
// its field view after its list. Integer tags of byte fields keep the low byte.
#include <cstdint>
#include <memory>
#include <string>

#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "styling/FormattedTextHtml.h"

namespace oxbrow {

class TModelPartHolder;

// The action of a button, written into the button's serve-time tag.
class TActionAttribute : public TAttribute {
public:
    TActionAttribute() = default;
    explicit TActionAttribute(uint8_t action) : A(action) {}
    std::string ClassName() const override;
    // Tag form: "A" (absent 0). Fixed-order form: A.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t A = 1;
};

// A hyperlink of an item's text.
class TLinkAttribute : public TAttribute, public ILinkView {
public:
    std::string ClassName() const override;
    // Tag form: "U" (absent empty), "T" (absent 0). Fixed-order form: U, T. The click script is in
    // neither form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // Copies U, T and the click script.
    std::unique_ptr<TAttribute> Clone() const override;

    // The address without leading and trailing blanks and control characters is not empty.
    bool IsActive() const override;

    std::string U;       // the address
    uint8_t T = 0;       // target: 0 a new window ("_blank"), 1 the whole window ("_top")
    std::string OnClick; // script run on click; kept in memory and by Clone only
};

// Marks a text as a merge field showing the respondent data of its field view. The field view is
// made by its class name "TFieldView" through the model class registry and held through the model
// base (read it with a dynamic_cast to the field view class).
class TMergeFieldAttribute : public TAttribute, public IMergeFieldView {
public:
    TMergeFieldAttribute();
    ~TMergeFieldAttribute() override;
    std::string ClassName() const override;
    // Tag form: "A" (absent false) and the presence tag "F" (written true), then the field view
    // when "F". Fixed-order form: A, then the field view's tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TModelObject& FieldView();
    const TModelObject& FieldView() const;
    bool IsMergeFieldActive() const override { return A; }

    bool A = false; // the text is a merge field
    // Where a merge field collected from a page sits (TPageItem.CollectMergeFields): copied by
    // Clone, never stored.
    int32_t Pos1 = 0;
    int32_t Pos2 = 0;

private:
    std::unique_ptr<TModelPartHolder> fFieldView;
};

// A flash item takes its movie from an address instead of its stored movie.
class TUrlLocationAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "UU" (absent false), "UL" (absent empty). Fixed-order form: UU, UL.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool UU = false;
    std::string UL;
};

// The script of a script item (marked UTF-8 text that replaces the item's content).
class TScriptAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "S" (absent empty). Fixed-order form: S.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    std::string S;
};

// A script put in the page head.
class THeadScriptAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "HS" (absent empty). Fixed-order form: HS.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    std::string HS;
};

// A script put in the page body.
class TBodyScriptAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "BS" (absent empty). Fixed-order form: BS.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    std::string BS;
};

// How an answer shows: 0 its text, any other value its image.
class TFormFieldDisplayTypeAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "DT" (absent 0). Fixed-order form: DT.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t DT = 0;
};

// The type of a page.
class TPageTypeAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "PT" (absent 0). Fixed-order form: PT.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t PT = 0;
};

// The colour of a progress bar.
class TProgressColorAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Sets the brush colour to PC; the brush style stays.
    void ApplyToCanvas(TCanvas& canvas) const override;
    // Tag form: "PC" (absent 0). Fixed-order form: PC.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t PC = 0; // colour, $00BBGGRR
};

// The content layout of an item.
class TContentLayoutAttribute : public TAttribute {
public:
    TContentLayoutAttribute() = default;
    explicit TContentLayoutAttribute(uint8_t layout) : C(layout) {}
    std::string ClassName() const override;
    // Tag form: "C" (absent 0). Fixed-order form: C.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t C = 1;
};

// The address-book field (respondent field order index, 0 to 107) that an address-book question
// shows.
class TABFieldAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "AB" (absent 0). Fixed-order form: AB.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t AB = 0;
};

// The derived-data kind (0 to 34, the respondent-status field) of a derived-data question.
class TDDAttribute : public TAttribute {
public:
    std::string ClassName() const override;
    // Tag form: "DD" (absent 0). Fixed-order form: DD.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t DD = 0;
};

// The kind of a derived-data answer and the value it stands for (the campaign id of a campaign
// answer).
class TDDAnswerAttribute : public TAttribute {
public:
    TDDAnswerAttribute() = default;
    TDDAnswerAttribute(uint8_t kind, int32_t value) : DDT(kind), IC(value) {}
    std::string ClassName() const override;
    // Tag form: "DDT", "IC" (absent 0). Fixed-order form: DDT, IC.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t DDT = 0;
    int32_t IC = 0;
};

} // namespace oxbrow
