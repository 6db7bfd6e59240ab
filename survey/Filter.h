#pragma once
// TFilter: the one condition object of the system. It keeps the condition as written, an infix
// list of tokens ("(" and ")" markers, and/or operators, expressions), and parses it into a tree of
// expressions without operator precedence: and and or apply from left to right, parentheses
// group. The tree is evaluated for one respondent with short circuit. A filter without tree (empty,
// never parsed, or not a valid condition) is true.
//
// Save form: a property list with C true, the token count as a coded string, then per token its key
// as a coded string and its expression (class name as a coded string and body) or "nil".
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TObjectCollection;
class TExpression;
class TExpressionContext;
class IConditionQuestionItem;

class TFilter : public TModelObject, public IEncodedSerializable {
public:
    TFilter();
    ~TFilter() override;
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    std::string ClassName() const override;

    // The tokens, in order, owning their objects. The owner adds "(" and ")" with no object,
    // operators as a TComplexExpression without children (O 0 and, 1 or) and operands as an
    // expression; the keys of operators and operands are the author's labels.
    TObjectCollection& Tokens() { return *fTokens; }
    const TObjectCollection& Tokens() const { return *fTokens; }

    // Rebuilds the tree from the tokens; false, and no tree, when they are not a valid condition.
    bool Parse();
    // One level of the condition from the position: the tree of that level, the position past it.
    // "(" raises the depth and ")" lowers it. EFilterSyntaxError, whose message is the key of the
    // offending token, for a token that is neither a parenthesis nor an expression, an operator
    // after an incomplete operator, two operands in a row, or parentheses nested too deeply.
    std::unique_ptr<TExpression> ParseTokens(int& position, int& depth) const;
    bool IsUnparsed() const { return fTree == nullptr; }
    // The tree of the last parse, or nullptr.
    const TExpression* Tree() const { return fTree.get(); }
    void ClearTree();

    // True without tree (it does not parse); otherwise the tree's value.
    bool Evaluate(const TExpressionContext& context) const;
    // Parses, then checks every answer expression against the question table (question items
    // keyed by the decimal text of their id, implementing IConditionQuestionItem).
    bool IsValidFor(const TObjectCollection& questions);
    // Whether an answer or column expression among the tokens reads that question.
    bool ReferencesQuestion(const IConditionQuestionItem& question) const;

    // The same keys with clones of the token expressions; no tree.
    std::unique_ptr<TFilter> Clone() const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Without C nothing more is read and the filter stays as it was. Otherwise the tree and the
    // tokens are cleared and the tokens read; the filter must be parsed again. A failure leaves no
    // tokens.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    std::unique_ptr<TObjectCollection> fTokens;
    std::unique_ptr<TExpression> fTree;
};

} // namespace oxbrow
