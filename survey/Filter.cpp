/*
 * Turns a flat infix list of tokens into a binary tree of expressions, evaluates that tree and
 * checks, copies and stores the list. The tokens are the lasting state. The tree is derived from
 * them by Parse, out of cloned expressions, so it shares no object with the list. Saving, loading
 * and cloning deal with tokens alone, and editing them through Tokens() leaves an older tree in
 * place, so Parse has to run after each change and before Evaluate can reflect it.
 */
#include "survey/Filter.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "survey/ExpressionColumn.h"
#include "survey/ExpressionContext.h"
#include "survey/Expressions.h"

namespace oxbrow {

namespace {

// Parentheses nest by recursion; no written condition comes near this depth.
constexpr int MaxParenthesisDepth = 200;

// A token takes at least its key and its class name, two strings of two bytes or more.
constexpr int64_t MinTokenSize = 4;

// A null object fails both casts, so a key without object is never an operand.
bool IsOperand(const TModelObject* object) {
    return dynamic_cast<const TSimpleExpression*>(object) != nullptr ||
           dynamic_cast<const TAlwaysTrueExpression*>(object) != nullptr;
}

// Every and/or node has both children; a leaf, and the absent tree, are complete.
bool IsCompleteTree(const TExpression* root) {
    // An explicit stack replaces recursion because a chain without parentheses leans left and
    // grows one level per operator; thousands of tokens would otherwise mean thousands of nested
    // calls.
    std::vector<const TExpression*> pending{root};
    while (!pending.empty()) {
        const TExpression* node = pending.back();
        pending.pop_back();
        if (const auto* complex = dynamic_cast<const TComplexExpression*>(node)) {
            if (complex->E1() == nullptr || complex->E2() == nullptr) {
                return false;
            }
            pending.push_back(complex->E1());
            pending.push_back(complex->E2());
        }
    }
    return true;
}

// Gives nullptr for a model object that is not an expression, so callers must accept an empty
// result.
std::unique_ptr<TExpression> CloneAsExpression(const TModelObject& object) {
    const auto* expression = dynamic_cast<const TExpression*>(&object);
    return expression != nullptr ? expression->Clone() : nullptr;
}

} // namespace

TFilter::TFilter() : fTokens(std::make_unique<TObjectCollection>(1)) {}

// Defined here because the header only forward-declares the types held by the two unique_ptr
// members, and deleting them needs the complete types.
TFilter::~TFilter() = default;

std::string TFilter::ClassName() const {
    return "TFilter";
}

void TFilter::ClearTree() {
    fTree.reset();
}

bool TFilter::Parse() {
    // Dropped before anything can fail, so every false return leaves the filter without a tree.
    ClearTree();
    int position = 0;
    int depth = 0;
    std::unique_ptr<TExpression> tree;
    try {
        tree = ParseTokens(position, depth);
    } catch (const std::exception&) {
        return false;
    }
    // ParseTokens accepts some lists that are no condition, and these are caught here. "( a" runs
    // out of tokens with depth 1, "a )" returns with depth -1, and "a and" yields a node without
    // right child.
    if (depth != 0 || position < fTokens->Count() || !IsCompleteTree(tree.get())) {
        return false;
    }
    fTree = std::move(tree);
    return true;
}

// Position and depth are shared by all levels of the recursion, while each level builds its own
// result. In "a and ( b or c )" the outer level holds (a and -) when it meets "(" at position 2;
// the inner call returns (b or c) with position 7 and depth 0, and that becomes E2.
std::unique_ptr<TExpression> TFilter::ParseTokens(int& position, int& depth) const {
    std::unique_ptr<TExpression> result;
    const int count = fTokens->Count();
    while (position < count) {
        const std::string& key = fTokens->KeyAt(position);
        const std::string trimmed = Trim(key);
        const TModelObject* object = fTokens->ObjectAt(position);
        std::unique_ptr<TExpression> operand;
        // The key is tested before the object, so "(" opens a group even when an expression is
        // attached to it.
        if (trimmed != "(" && !IsOperand(object)) {
            if (trimmed == ")") {
                ++position;
                --depth;
                return result;
            }
            const auto* op = dynamic_cast<const TComplexExpression*>(object);
            if (op == nullptr) {
                throw EFilterSyntaxError(key);
            }
            // An operator may not follow one that still waits for an operand, as "or" does in "a
            // and or b". A missing left side, as in "and a", passes here and is refused by
            // IsCompleteTree.
            const auto* pending = dynamic_cast<const TComplexExpression*>(result.get());
            if (pending != nullptr && (pending->E1() == nullptr || pending->E2() == nullptr)) {
                throw EFilterSyntaxError(key);
            }
            auto node =
                std::unique_ptr<TComplexExpression>(static_cast<TComplexExpression*>(op->Clone().release()));
            // Everything read so far on this level becomes the left child, which is what makes
            // evaluation run left to right: "a or b and c" gives ((a or b) and c).
            node->SetE1(std::move(result));
            ++position;
            result = std::move(node);
            continue;
        }
        if (trimmed == "(") {
            // Checked before the recursive call, so the call stack stays bounded whatever the
            // token list holds.
            if (depth >= MaxParenthesisDepth) {
                throw EFilterSyntaxError(key);
            }
            ++position;
            ++depth;
            operand = ParseTokens(position, depth);
        } else {
            operand = static_cast<const TExpression*>(object)->Clone();
            ++position;
        }
        // Attach the operand.
        if (result == nullptr) {
            // Also reached after an empty group, whose operand is null: "( ) a" gives just a.
            result = std::move(operand);
            continue;
        }
        auto* node = dynamic_cast<TComplexExpression*>(result.get());
        if (node != nullptr && node->E2() == nullptr) {
            node->SetE2(std::move(operand));
            continue;
        }
        // Two operands without an operator between them: name the token that follows, or the last
        // one when the condition ends there.
        throw EFilterSyntaxError(fTokens->KeyAt(position < count ? position : count - 1));
    }
    // The tokens ran out before a ")". Inside a group the depth stays above zero, which Parse
    // takes as unbalanced.
    return result;
}

bool TFilter::Evaluate(const TExpressionContext& context) const {
    return fTree == nullptr || fTree->Evaluate(context);
}

// Rebuilds the tree as a side effect. The loop then walks the tokens, not the tree, and stops at
// the first one that fails.
bool TFilter::IsValidFor(const TObjectCollection& questions) {
    bool valid = Parse();
    for (int i = 0; valid && i < fTokens->Count(); ++i) {
        const std::string& key = fTokens->KeyAt(i);
        const auto* expression = dynamic_cast<const TAnswerExpression*>(fTokens->ObjectAt(i));
        // Operators and operands that are not answer expressions give a null cast and are not
        // checked.
        if (key == "(" || key == ")" || expression == nullptr) {
            continue;
        }
        const auto* question =
            dynamic_cast<const IConditionQuestionItem*>(questions.FindByKey(expression->GetQuestionIDText()));
        if (question == nullptr) {
            // A numeric expression needs only a question with a numeric value; its answer id is
            // not looked at. A text expression on a computed variable needs no answer either,
            // while the remaining kinds must name an answer the question has.
            valid = false;
        } else if (dynamic_cast<const TAnswerNumericExpression*>(expression) != nullptr) {
            valid = question->HasNumericValue();
        } else if (dynamic_cast<const TAnswerTextExpression*>(expression) != nullptr &&
                   question->IsComputedVariable()) {
            continue;
        } else {
            valid = question->HasAnswer(expression->GetAnswerIDText());
        }
    }
    return valid;
}

// Works on the tokens, so it also answers for a filter that was never parsed or does not parse.
bool TFilter::ReferencesQuestion(const IConditionQuestionItem& question) const {
    const int32_t id = question.GetQuestionID();
    for (int i = 0; i < fTokens->Count(); ++i) {
        const std::string& key = fTokens->KeyAt(i);
        if (key == "(" || key == ")") {
            continue;
        }
        const TModelObject* object = fTokens->ObjectAt(i);
        if (const auto* answer = dynamic_cast<const TAnswerExpression*>(object)) {
            if (answer->GetQuestionID() == id) {
                return true;
            }
        } else if (const auto* column = dynamic_cast<const TOneColumnViewExpression*>(object)) {
            if (column->Column().GetQuestionID() == id) {
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<TFilter> TFilter::Clone() const {
    auto copy = std::make_unique<TFilter>();
    for (int i = 0; i < fTokens->Count(); ++i) {
        const TModelObject* object = fTokens->ObjectAt(i);
        std::unique_ptr<TExpression> clone = object != nullptr ? CloneAsExpression(*object) : nullptr;
        // The collection owns what it is given, hence the release.
        copy->fTokens->Add(fTokens->KeyAt(i), clone.release());
    }
    return copy;
}

void TFilter::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(fTokens->Count()));
    for (int i = 0; i < fTokens->Count(); ++i) {
        writer.WriteCodedString(fTokens->KeyAt(i));
        const auto* expression = dynamic_cast<const TExpression*>(fTokens->ObjectAt(i));
        if (expression == nullptr) {
            writer.WriteCodedString("nil");
            continue;
        }
        writer.WriteCodedString(expression->ClassName());
        expression->SaveToWriter(writer);
    }
}

void TFilter::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("C", false)) {
        return;
    }
    // Cleared only once the property list has been read, so a failure inside that list leaves the
    // filter untouched.
    ClearTree();
    fTokens->Clear();
    // Read aside first, so that a failure leaves no half-read condition behind.
    std::vector<std::pair<std::string, std::unique_ptr<TExpression>>> tokens;
    const int32_t count = StrToInt(reader.ReadCodedString());
    // The count comes from the input, so it is checked before the loop relies on it.
    reader.Reader().CheckCount(count, MinTokenSize);
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        const std::string className = reader.ReadCodedString();
        std::unique_ptr<TExpression> expression;
        if (className != "nil") {
            expression = CreateExpressionByClassName(className);
            // Without an object of the right class the body that follows cannot be read, so
            // loading stops here.
            if (expression == nullptr) {
                throw EReadError("Unknown expression class in stream: " + className);
            }
            expression->LoadFromReader(reader);
        }
        tokens.emplace_back(std::move(key), std::move(expression));
    }
    for (auto& [key, expression] : tokens) {
        fTokens->Add(std::move(key), expression.release());
    }
}

} // namespace oxbrow
