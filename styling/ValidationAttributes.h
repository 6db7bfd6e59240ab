#pragma once
// The answer validation attributes: the rules an answer must satisfy and the messages shown when it
// does not (must answer, number of choices, mandatory fields, upload file types, input box format and
// bounds), an answer that validates the page, and what a computed variable shows in place of an
// error token.
//
// Every message exists twice: a plain text (the editing language's) and a multilingual text whose
// id in the survey's multilingual repository is kept beside it. The checks themselves run in the
// answer model and the items; these classes hold the settings, their two stream forms and their few
// operations. Each class is registered under its class name for CreateAttribute.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/StringList.h"
#include "styling/AttributeList.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

class TMultiLingualText;
class TObjectCollection;

// The mandatory-answer rule of a question.
class TQuestionMustAnswerAttribute : public TAttribute {
public:
    TQuestionMustAnswerAttribute();
    ~TQuestionMustAnswerAttribute() override;
    std::string ClassName() const override;

    // Tag form: "M", "P", "E", "I" and the presence tag "L" (absent: false, false, empty, 0, false),
    // then the message. Fixed-order form: M, P, E, I, the message.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TMultiLingualText& Message() { return *fMessage; }
    const TMultiLingualText& Message() const { return *fMessage; }

    bool M = false; // the question must be answered
    bool P = false; // stored and copied
    std::string E;  // message
    int32_t I = 0;  // repository text id of the message

private:
    std::unique_ptr<TMultiLingualText> fMessage;
};

// The number-of-choices rule of a question.
class TQuestionNbChoiceAttribute : public TAttribute {
public:
    TQuestionNbChoiceAttribute();
    ~TQuestionNbChoiceAttribute() override;
    std::string ClassName() const override;

    // Tag form: "I", "A", "P", "E", "D" and the presence tag "M" (absent: empty, empty, false, empty,
    // 0, false), then the message. Fixed-order form: I, A, P, E, D, the message.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TMultiLingualText& Message() { return *fMessage; }
    const TMultiLingualText& Message() const { return *fMessage; }

    std::string I;  // minimum number of selected answers, decimal text; blank for none
    std::string A;  // maximum, likewise
    bool P = false; // stored and copied
    std::string E;  // message
    int32_t D = 0;  // repository text id of the message

private:
    std::unique_ptr<TMultiLingualText> fMessage;
};

// The answer fields of a question that must be filled.
class TQuestionMandatoryFieldsAttribute : public TAttribute {
public:
    TQuestionMandatoryFieldsAttribute();
    ~TQuestionMandatoryFieldsAttribute() override;
    std::string ClassName() const override;

    // Tag form: the presence tag "B", "E", "I" and the presence tag "M" (absent: false, empty, 0,
    // false); then, when "B", the ids (a coded count, then each id coded); then, when "M", the
    // message. Fixed-order form: E, I, the count and each id, the message.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    // When the decimal text of oldId is listed, removes it and appends the decimal text of newId.
    void ReplaceQuestionID(int32_t oldId, int32_t newId);

    // The decimal ids of the answer fields, as keys without objects (the collection owns nothing).
    TObjectCollection& Ids() { return *fIds; }
    const TObjectCollection& Ids() const { return *fIds; }
    TMultiLingualText& Message() { return *fMessage; }
    const TMultiLingualText& Message() const { return *fMessage; }

    std::string E; // message
    int32_t I = 0; // repository text id of the message

private:
    std::unique_ptr<TObjectCollection> fIds;
    std::unique_ptr<TMultiLingualText> fMessage;
};

// The settings of an upload question: accepted file types and the size message.
class TQuestionFileTypeAttribute : public TAttribute {
public:
    TQuestionFileTypeAttribute();
    ~TQuestionFileTypeAttribute() override;
    std::string ClassName() const override;

    // Tag form: "C", "E" (the lines joined with CR LF), "P", "I", "S", "X" and the presence tags "L"
    // and "F" (absent: false, empty, false, 0, false, 0, false, false), then the file-type message
    // and the file-size message. Fixed-order form: C, E, P, I, S, X, the two messages.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    // Whether a file with the extension (with its dot) passes the type check: C is off, or "*"
    // followed by the extension is a line of E, compared without regard to letter case.
    bool AcceptsExtension(std::string_view extension) const;
    // The patterns as one comma-separated text, the message of a failed type check.
    std::string PatternsText() const;

    TMultiLingualText& FileTypeMessage() { return *fFileTypeMessage; }
    const TMultiLingualText& FileTypeMessage() const { return *fFileTypeMessage; }
    TMultiLingualText& FileSizeMessage() { return *fFileSizeMessage; }
    const TMultiLingualText& FileSizeMessage() const { return *fFileSizeMessage; }

    bool C = false; // check the file type
    TStringList E;  // accepted patterns, "*" and the extension with its dot, one per line
    bool P = false; // stored and copied
    int32_t I = 0;  // repository text id of the file-type message
    bool S = false; // stored and copied
    int32_t X = 0;  // repository text id of the file-size message

private:
    std::unique_ptr<TMultiLingualText> fFileTypeMessage;
    std::unique_ptr<TMultiLingualText> fFileSizeMessage;
};

// The settings of an input box: its type, its bounds and date format, and four messages.
class TInputTextAttribute : public TAttribute {
public:
    // The input types of I.
    static constexpr uint8_t InputText = 0;
    static constexpr uint8_t InputNumeric = 1;
    static constexpr uint8_t InputDate = 2;

    // The four messages, in their stream order.
    enum TMessageKind : int { mkCN = 0, mkFN = 1, mkCD = 2, mkFD = 3 };

    TInputTextAttribute();
    ~TInputTextAttribute() override;
    std::string ClassName() const override;

    // Tag form: "I", "M", "CT", "IN", "AN", "ID", "AD", "F", "BCN", "BFN", "BCD", "BFD", "CN", "FN",
    // "CD", "FD", "ICN", "IFN", "ICD", "IFD" and the presence tags "MCN", "MFN", "MCD", "MFD" (absent:
    // 0, false, true, the texts empty, the flags false, the ids 0), then each message whose presence
    // tag is true, in the order CN, FN, CD, FD. Fixed-order form: the fields in that order, then the
    // four messages.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    // Sets I; numeric and date input also turn multi-line input off.
    void SetInputType(uint8_t inputType);

    TMultiLingualText& Message(TMessageKind kind) { return *fMessages[kind]; }
    const TMultiLingualText& Message(TMessageKind kind) const { return *fMessages[kind]; }

    uint8_t I = InputText; // input type: 0 text, 1 numeric, 2 date
    bool M = false;        // multi-line input
    bool CT = true;        // turned off by numeric and date questions
    std::string IN;        // numeric minimum, decimal text; blank for none
    std::string AN;        // numeric maximum, likewise
    std::string ID;        // earliest date, stored date "yyyymmddhhmm"; blank for none
    std::string AD;        // latest date, likewise
    std::string F;         // date format of the input ("jj/mm/aaaa", ...); blank: the language's
    bool BCN = false;
    bool BFN = false;
    bool BCD = false;
    bool BFD = false;
    std::string CN;  // message: number out of bounds
    std::string FN;  // message: not a number
    std::string CD;  // message: date out of bounds
    std::string FD;  // message: not a valid date
    int32_t ICN = 0; // repository text ids of the four messages
    int32_t IFN = 0;
    int32_t ICD = 0;
    int32_t IFD = 0;

private:
    // Copies every field but the four messages.
    void AssignFields(const TInputTextAttribute& source);

    std::unique_ptr<TMultiLingualText> fMessages[4];
};

// Choosing an answer of the question validates the page: B 1 goes to the next page, 2 ends the
// survey.
class TAnswerValidatesPageAttribute : public TAttribute, public IAnswerValidatesPageView {
public:
    std::string ClassName() const override;

    // Tag form: "A" (absent false), "B" (absent 0). Fixed-order form: A, B.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool IsActive() const override { return A; }
    int32_t GetAction() const override { return B; }

    bool A = false;
    uint8_t B = 1;
};

// What a computed variable shows when its formula fails.
class THideCVErrorsAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    // Tag form: "HE" (absent true), "UDC" (absent true), "PEC" (the text as marked UTF-8).
    // Fixed-order form: HE, UDC, PEC in the same marked form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool HE = false;    // hide the error token
    bool UDC = true;    // when hiding: show the default ("0" for a numeric variable, else nothing)
    std::u16string PEC; // when hiding without the default: the text shown instead
};

} // namespace oxbrow
