#pragma once
// The expressions of the condition language: each tests one thing about one respondent in one
// campaign (an address-book field, whether an answer was chosen, the text, number or date given to
// a question, the text of a data-view column), plus the and/or node that joins two of them and the
// expression that is always true. Filters keep them as tokens and build trees of them.
//
// Save form: the property list of each class level from the topmost simple class down, then the
// nested bodies; a child is written as its class name (a coded string, "nil" for none) and rebuilt
// by CreateExpressionByClassName. Missing tags read as 0, false or the empty text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/ZorvTypes.h"

namespace oxbrow {

class TExpressionContext;
class TExpressionColumn;

// An operator that an expression class or a comparison does not support.
class EInvalidOperator : public Exception {
public:
    using Exception::Exception;
};

// A filter whose tokens do not form a condition; the message is the offending token's key.
class EFilterSyntaxError : public Exception {
public:
    using Exception::Exception;
};

// The value of an address-book or column expression that stands for the visitor's own field: the
// UTF-8 marker followed by "-9432687105".
inline constexpr std::string_view VisitorFieldPlaceholder = "\x07-9432687105";

class TExpression : public TModelObject, public IEncodedSerializable {
public:
    // Whether the respondent of the context satisfies the expression.
    virtual bool Evaluate(const TExpressionContext& context) const = 0;
    // The other expression is present and of the same class (subclasses compare their fields too).
    virtual bool IsEqual(const TExpression* other) const;
    // A new expression of the same class with the same fields (children and column copied).
    virtual std::unique_ptr<TExpression> Clone() const = 0;
};

class TAlwaysTrueExpression : public TExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // Writes and reads nothing.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

// The base of the expressions that compare with an operator. Itself, TAnswerExpression and
// TAnswerFloatExpression are never evaluated (Exception "Abstract Error"), and cloning any of the
// three gives a TSimpleExpression carrying only the operator.
class TSimpleExpression : public TExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // O: kept in one byte, so a stored value reads modulo 256.
    TComparisonOperator Operator = coEqual;
};

// A field of the respondent's address-book record.
class TAdressBookFieldExpression : public TSimpleExpression {
public:
    std::string ClassName() const override;
    // True for the visitor-field placeholder; otherwise CompareTextValues of the field's text.
    bool Evaluate(const TExpressionContext& context) const override;
    bool IsEqual(const TExpression* other) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O}, {A, V, B}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t FieldNumber = 0; // A: 0 the mobile phone, 1 .. 100 the custom fields (any other: empty text)
    std::string Value;       // V
    int32_t B = 0;           // B: carried for the dashboards
};

// The base of the expressions on a question's answers: the question id Q and the answer id A, each
// kept with its decimal text, the key of the item tables.
class TAnswerExpression : public TSimpleExpression {
public:
    std::string ClassName() const override;
    // {O}, {Q, A}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t GetQuestionID() const { return fQuestionID; }
    const std::string& GetQuestionIDText() const { return fQuestionIDText; }
    void SetQuestionID(int32_t id);
    int32_t GetAnswerID() const { return fAnswerID; }
    const std::string& GetAnswerIDText() const { return fAnswerIDText; }
    void SetAnswerID(int32_t id);

protected:
    bool SameAnswerFields(const TAnswerExpression& other) const; // O, Q and A
    void CopyAnswerFields(TAnswerExpression& copy) const;

private:
    int32_t fQuestionID = 0;
    std::string fQuestionIDText = "0";
    int32_t fAnswerID = 0;
    std::string fAnswerIDText = "0";
};

// Whether the answer A of the question Q was chosen: operators coEqual and coDifferent against V.
class TAnswerBoolExpression : public TAnswerExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    bool IsEqual(const TExpression* other) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O}, {Q, A}, {V}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool Value = false; // V
};

// The text of the answer A (or of the whole question Q when A is not an answer item).
class TAnswerTextExpression : public TAnswerExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    bool IsEqual(const TExpression* other) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O}, {Q, A}, {V}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Value; // V
};

// The base of the numeric and date expressions: N, a number written with "." (a "," read from a
// stream becomes ".").
class TAnswerFloatExpression : public TAnswerExpression {
public:
    std::string ClassName() const override;
    bool IsEqual(const TExpression* other) const override;
    // {O}, {Q, A}, {N}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string N; // N

protected:
    // N as a number (EConvertError when it is not one) and as an integer.
    double NumberValue() const;
    int32_t IntegerValue() const;
};

// The question's number: operators 8 to 15.
class TAnswerNumericExpression : public TAnswerFloatExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    std::unique_ptr<TExpression> Clone() const override;
};

// The question's date: operators 8 to 15 and the relative periods 26 to 34, against the current
// local date and time (Now).
class TAnswerDateExpression : public TAnswerFloatExpression {
public:
    std::string ClassName() const override;
    bool Evaluate(const TExpressionContext& context) const override;
    std::unique_ptr<TExpression> Clone() const override;
};

// The text of one data-view column. The column is created empty with the expression and belongs
// to it.
class TOneColumnViewExpression : public TSimpleExpression {
public:
    TOneColumnViewExpression();
    ~TOneColumnViewExpression() override;

    std::string ClassName() const override;
    // True for the visitor-field placeholder; otherwise CompareTextValues of the cell text.
    bool Evaluate(const TExpressionContext& context) const override;
    // Equal only with an expression that holds this very column.
    bool IsEqual(const TExpression* other) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O}, {D, F, I}, the column's body. D is written true; the body is read only when D is true.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TExpressionColumn& Column() { return *fColumn; }
    const TExpressionColumn& Column() const { return *fColumn; }

    std::string Value; // F
    int32_t I = 0;     // I: carried for the dashboards

private:
    std::unique_ptr<TExpressionColumn> fColumn;
};

// The and/or node: O 0 and, 1 or, over the children E1 and E2, either of which may be absent. As a
// filter token it has no children; the nodes of a parsed tree own theirs.
class TComplexExpression : public TExpression {
public:
    TComplexExpression() = default;
    explicit TComplexExpression(uint8_t op) : Operator(op) {}
    ~TComplexExpression() override;

    std::string ClassName() const override;
    // E1 first; and stops at false, or at true. Exception "Missing operand in TComplexExpression"
    // when a child it needs is absent.
    bool Evaluate(const TExpressionContext& context) const override;
    // Same O, both children present and equal pairwise.
    bool IsEqual(const TExpression* other) const override;
    std::unique_ptr<TExpression> Clone() const override;
    // {O, E1, E2} (E1 and E2 written true), then E1 and E2: class name and body, or "nil".
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    const TExpression* E1() const { return fE1.get(); }
    const TExpression* E2() const { return fE2.get(); }
    void SetE1(std::unique_ptr<TExpression> child) { fE1 = std::move(child); }
    void SetE2(std::unique_ptr<TExpression> child) { fE2 = std::move(child); }

    uint8_t Operator = 0; // O: 0 and, 1 or

private:
    std::unique_ptr<TExpression> fE1;
    std::unique_ptr<TExpression> fE2;
};

// A new empty expression of the class stored under that exact name ("TAnswerListExpression" gives
// a TAnswerTextExpression), or nullptr for a name that is not an expression class.
std::unique_ptr<TExpression> CreateExpressionByClassName(std::string_view className);

// The text comparison of the text, address-book and column expressions: the actual wide text
// against the 8-bit value (read with MarkedToWide). EInvalidOperator "Invalid Operator in Text
// comparison" for operators 2, 3, 8 to 15 and 24 and above.
bool CompareTextValues(std::u16string_view actual, std::string_view value, TComparisonOperator op);

// The numeric comparison of the numeric and date expressions; the operator is taken modulo 128.
// EInvalidOperator "Invalid Operator in Numeric comparison" outside 8 to 15.
bool CompareNumbers(uint8_t op, double actual, double value);

// An address-book or column expression with operator 16, 18 or 21 whose value is exactly
// VisitorFieldPlaceholder.
bool IsVisitorFieldPlaceholder(const TExpression& expression);

// Every U+00A0 replaced by a blank.
std::u16string ReplaceNoBreakSpaces(std::u16string_view text);

} // namespace oxbrow
