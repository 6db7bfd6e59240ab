#include "survey/Formula.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/FormulaColumn.h"
#include "survey/ScriptLanguage.h"

namespace oxbrow {

namespace {

const TModelClassRegistrar registerFormula{{"TFormula", NewModelObject<TFormula>}};

const TFormulaColumn& ColumnAt(const TObjectCollection& columns, int n) {
    return *static_cast<const TFormulaColumn*>(columns.ObjectAt(n));
}

// Every merge-field tag of the table replaced by its name, in one pass over the text. A tag ends
// at its first ">", so occurrences never overlap, and a name ("v" and digits) never forms a tag
// with the text around it: this is the same as replacing each column's tag in turn, in time
// linear in the text whatever the number of columns. The end of a tag is looked for no further
// than the longest tag of the table reaches, so that a text full of tag beginnings far from any
// ">" costs one pass too.
void ReplaceTags(std::string& text, const std::unordered_map<std::string, std::string>& names, size_t longest) {
    static constexpr std::string_view Start = "<#MergeField";
    size_t p = text.find(Start);
    if (p == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    for (; p != std::string::npos; p = text.find(Start, done)) {
        const size_t reach = std::min(text.size() - p, longest);
        const void* close = std::memchr(text.data() + p, '>', reach);
        if (close == nullptr) {
            out.append(text, done, p + 1 - done);
            done = p + 1;
            continue;
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(close) - text.data());
        const auto found = names.find(text.substr(p, end + 1 - p));
        if (found == names.end()) {
            out.append(text, done, p + 1 - done);
            done = p + 1;
        } else {
            out.append(text, done, p - done).append(found->second);
            done = end + 1;
        }
    }
    out.append(text, done);
    text = std::move(out);
}

// Which thread evaluates which formula, and which formula each waiting thread waits for. A formula
// is evaluated by one thread at a time; a thread that would wait, directly or through a chain of
// waiting threads, for a formula it evaluates itself is in a loop that would never end.
struct TEvaluations {
    std::mutex Lock;
    std::condition_variable Released;
    std::unordered_map<const TFormula*, std::thread::id> Owner;
    std::unordered_map<std::thread::id, const TFormula*> Waiting;
};

TEvaluations& Evaluations() {
    static TEvaluations evaluations;
    return evaluations;
}

constexpr size_t NoLoop = static_cast<size_t>(-1);
// The formulas this thread evaluates, outermost first.
thread_local std::vector<const TFormula*> evaluating;
// The lowest position in `evaluating` that a loop came back to (NoLoop: none).
thread_local size_t loopFrom = NoLoop;

// Takes the formula for this thread, waiting while another thread evaluates it; false when the
// formula is part of a loop (loopFrom then marks where the loop starts on this thread).
bool EnterEvaluation(const TFormula& formula) {
    TEvaluations& all = Evaluations();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(all.Lock);
    for (;;) {
        auto owner = all.Owner.find(&formula);
        if (owner == all.Owner.end()) {
            all.Owner.emplace(&formula, self);
            evaluating.push_back(&formula);
            return true;
        }
        // Follow the owners and what they wait for; coming back to this thread closes a loop.
        const TFormula* reached = &formula;
        std::thread::id holder = owner->second;
        for (size_t hops = 0; holder != self && hops <= all.Waiting.size(); ++hops) {
            const auto waits = all.Waiting.find(holder);
            if (waits == all.Waiting.end())
                break;
            const auto next = all.Owner.find(waits->second);
            if (next == all.Owner.end())
                break;
            reached = waits->second;
            holder = next->second;
        }
        if (holder == self) {
            const auto at = std::find(evaluating.begin(), evaluating.end(), reached);
            loopFrom = std::min(loopFrom, static_cast<size_t>(at - evaluating.begin()));
            return false;
        }
        all.Waiting[self] = &formula;
        all.Released.wait(lock);
        all.Waiting.erase(self);
    }
}

void LeaveEvaluation(const TFormula& formula) {
    TEvaluations& all = Evaluations();
    {
        std::lock_guard<std::mutex> lock(all.Lock);
        all.Owner.erase(&formula);
    }
    evaluating.pop_back();
    all.Released.notify_all();
}

} // namespace

bool FormulaBeingEvaluated(const TFormula& formula) {
    return std::find(evaluating.begin(), evaluating.end(), &formula) != evaluating.end();
}

size_t FormulasBeingEvaluated() {
    return evaluating.size();
}

TFormula::TFormula() = default;
TFormula::~TFormula() = default;

std::string TFormula::ClassName() const {
    return "TFormula";
}

void TFormula::AddColumn(std::string key, std::unique_ptr<TFormulaColumn> column) {
    fColumns.Add(std::move(key), column.release());
}

std::string TFormula::GetText() const {
    return LinesText(F);
}

void TFormula::SetText(std::string_view text) {
    F = SplitLines(text);
}

std::string MergeFieldTag(const TFormulaColumn& column) {
    return "<#MergeField FieldViewType=" + IntToStr(column.GetFieldViewType()) +
           " FieldOrderIndex=" + IntToStr(column.GetFieldOrderIndex()) +
           " IDQuestionItem=" + IntToStr(column.GetQuestionID()) +
           " IDAnswerItem=" + IntToStr(column.GetIDAnswerItem()) + ">";
}

std::string TFormula::BuildScriptText() const {
    TStringList lines;
    std::string parameters;
    for (int n = 0; n < fColumns.Count(); ++n) {
        if (n > 0)
            parameters += ", ";
        parameters += MergeFieldTag(ColumnAt(fColumns, n));
    }
    lines.push_back(fColumns.Count() == 0 ? "function __f__  : Variant;"
                                          : "function __f__ (const " + parameters + " : Variant) : Variant;");
    lines.push_back("begin");
    // The script runs on UTF-8 texts (the column values and the result are UTF-8): each stored line
    // is converted on its own before it joins the script.
    for (const std::string& line : F)
        lines.push_back("Result :=" + MarkedToUTF8(line) + ";");
    lines.push_back("end;");
    lines.push_back("begin");
    lines.push_back("end.");
    // Two columns with one tag: the first one's name stands for it.
    std::unordered_map<std::string, std::string> names;
    for (int n = 0; n < fColumns.Count(); ++n)
        names.emplace(MergeFieldTag(ColumnAt(fColumns, n)), "v" + IntToStr(n));
    size_t longest = 0;
    for (const auto& [tag, name] : names)
        longest = std::max(longest, tag.size());
    for (std::string& line : lines)
        ReplaceTags(line, names, longest);
    return LinesText(lines);
}

std::unique_ptr<TFormula> TFormula::Clone() const {
    auto copy = std::make_unique<TFormula>();
    for (int n = 0; n < fColumns.Count(); ++n) {
        copy->AddColumn(fColumns.KeyAt(n), ColumnAt(fColumns, n).CloneFormulaColumn());
    }
    copy->F = F;
    copy->R = R;
    return copy;
}

bool BuildFormulaScript(TFormula& formula) {
    if (!formula.fScript) {
        formula.fScript = std::make_unique<TScript>();
        formula.fScript->SetSyntaxType(KivoScriptSyntaxName);
    }
    formula.fScript->Clear();
    formula.fScript->Lines() = SplitLines(formula.BuildScriptText());
    formula.fCompiled = formula.fScript->Compile();
    return formula.fCompiled;
}

namespace {

thread_local int htmlValues = 0;

bool IsComputedVariableColumn(const TFormulaColumn& column, const TObjectCollection& questions) {
    const TModelObject* question = questions.FindByKey(IntToStr(column.GetQuestionID()));
    return question != nullptr && question->ClassName() == "TComputedVariableQuestionItem";
}

} // namespace

TFormulaHtmlValues::TFormulaHtmlValues() { ++htmlValues; }
TFormulaHtmlValues::~TFormulaHtmlValues() { --htmlValues; }
bool FormulaHtmlValues() { return htmlValues > 0; }

int EvaluateFormula(TFormula& formula, const TRespondentStatus* status, const TCampaign* campaign,
                    const TObjectCollection& questions, const TObjectCollection& answers, bool skipUnanswered,
                    TScriptValue& result) {
    result = TScriptValue::String("");
    try {
        if (!EnterEvaluation(formula))
            return fcUnknown;
    } catch (...) {
        return fcUnknown;
    }
    // The evaluation proper (a lambda of this friend, which reads the formula's script).
    const auto evaluate = [&]() -> int {
        try {
            if (!formula.fCompiled && !BuildFormulaScript(formula))
                return fcScript;
            std::vector<TScriptValue> args;
            args.reserve(static_cast<size_t>(formula.fColumns.Count()));
            for (int n = 0; n < formula.fColumns.Count(); ++n) {
                const TFormulaColumn& column = ColumnAt(formula.fColumns, n);
                std::u16string text =
                    column.GetFormulaCellText(campaign, status, questions, answers, skipUnanswered);
                if (column.GetFieldViewType() == FormulaNumericColumnType && !text.empty()) {
                    args.push_back(TScriptValue::Double(StrToFloat(WideToAnsi(text))));
                } else if (FormulaHtmlValues() && !IsComputedVariableColumn(column, questions)) {
                    args.push_back(TScriptValue::String(EncodeHtmlEntities(WideToUtf8(text))));
                } else {
                    args.push_back(TScriptValue::String(WideToUtf8(text)));
                }
            }
            result = formula.fScript->CallFunction("__f__", args);
            return fcResult;
        } catch (const EConvertError&) {
            result = TScriptValue::String("");
            return fcConversion;
        } catch (const EVariantTypeCastError&) {
            result = TScriptValue::String("");
            return fcConversion;
        } catch (const EDivByZero&) {
            result = TScriptValue::String("");
            return fcDivision;
        } catch (const EZeroDivide&) {
            result = TScriptValue::String("");
            return fcDivision;
        } catch (...) {
            result = TScriptValue::String("");
            return fcUnknown;
        }
    };
    const size_t position = evaluating.size() - 1;
    int code = evaluate();
    if (loopFrom <= position) {
        // A formula of a loop has no result, whatever its script made of the loop's error texts.
        result = TScriptValue::String("");
        code = fcUnknown;
        if (loopFrom == position)
            loopFrom = NoLoop;
    }
    LeaveEvaluation(formula);
    return code;
}

void TFormula::EvaluateAsNumber(const TRespondentStatus* status, const TCampaign* campaign,
                                const TObjectCollection& questions, const TObjectCollection& answers,
                                bool skipUnanswered, int& code, double& number) {
    TScriptValue result;
    number = 0;
    code = EvaluateFormula(*this, status, campaign, questions, answers, skipUnanswered, result);
    if (code != fcResult)
        return;
    try {
        number = result.AsDouble();
    } catch (const std::exception&) {
        number = 0;
        code = fcConversion;
    }
}

void TFormula::EvaluateAsText(const TRespondentStatus* status, const TCampaign* campaign,
                              const TObjectCollection& questions, const TObjectCollection& answers,
                              bool skipUnanswered, int& code, std::u16string& text) {
    TScriptValue result;
    text.clear();
    code = EvaluateFormula(*this, status, campaign, questions, answers, skipUnanswered, result);
    if (code != fcResult)
        return;
    try {
        text = Utf8ToWide(result.AsString());
    } catch (const std::exception&) {
        text.clear();
        code = fcConversion;
    }
}

void TFormula::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("FC", true);
    properties.SetString("F", GetCommaText(F));
    properties.SetInteger("R", R);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(fColumns.Count()));
    for (int n = 0; n < fColumns.Count(); ++n) {
        writer.WriteCodedString(fColumns.KeyAt(n));
        ColumnAt(fColumns, n).SaveToWriter(writer);
    }
}

void TFormula::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read aside first: a part that does not read leaves the formula as it was.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TStringList lines = ParseCommaText(properties.GetString("F", ""));
    const auto kind = static_cast<uint8_t>(properties.GetInteger("R", 0));
    const bool hasColumns = properties.GetBoolean("FC", false);
    std::vector<std::pair<std::string, std::unique_ptr<TFormulaColumn>>> columns;
    if (hasColumns) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        if (count < 0)
            throw EReadError("Invalid column count in a formula");
        // The least a column takes: an empty key and a property list of "*" and its count.
        reader.Reader().CheckCount(count, 6);
        for (int32_t n = 0; n < count; ++n) {
            std::unique_ptr<TFormulaColumn> column = CreateFormulaColumn();
            std::string key = reader.ReadCodedString();
            column->LoadFromReader(reader);
            columns.emplace_back(std::move(key), std::move(column));
        }
    }
    F = std::move(lines);
    R = kind;
    if (hasColumns) {
        fColumns.Clear();
        for (auto& [key, column] : columns)
            AddColumn(std::move(key), std::move(column));
    }
}

std::u16string FormulaErrorText(TDrawingItem& item, int code) {
    auto* attribute =
        dynamic_cast<THideCVErrorsAttribute*>(item.Attributes().FindAttribute("THideCVErrorsAttribute"));
    if (!attribute) {
        auto created = std::make_unique<THideCVErrorsAttribute>();
        created->UDC = false;
        attribute = static_cast<THideCVErrorsAttribute*>(item.Attributes().AddAttribute(std::move(created)));
    }
    if (attribute->HE) {
        if (attribute->UDC) {
            const auto* question = dynamic_cast<const IConditionQuestionItem*>(&item);
            return question && question->HasNumericValue() ? u"0" : u"";
        }
        return attribute->PEC;
    }
    switch (code) {
    case fcReference:
        return u"#REF#";
    case fcDivision:
        return u"#DIV#";
    case fcConversion:
        return u"#CONVERT#";
    case fcScript:
        return u"#SCRIPT#";
    case fcUnknown:
        return u"#UNKNOWN#";
    default:
        return u"";
    }
}

} // namespace oxbrow
