/*
 * Builds live analysis variables and answers, and separately spells out by hand the bytes of the
 * same kind of variable in its saved form. The byte half is layered: Props writes one counted
 * list, VariableBody and ChildPart put coded counts and keys around such lists, and
 * VariableLeafBytes joins the three parts of an element. The two halves share no state, so a test
 * that sets one against the other has to give both the same ids, names and source keys.
 */
#include "tests/support/TestAnalysisItems.h"

#include "Commun/RunTimeText.h"
#include "items/ItemSupport.h"
#include "items/QuestionItem.h"
#include "styling/AnalysisAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

std::unique_ptr<TAnalysisQuestionItem> NewTestVariable(int32_t id, std::string_view name,
                                                       const std::vector<TDrawingItem*>& sources) {
    auto variable = std::make_unique<TAnalysisQuestionItem>();
    variable->Attributes().Clear();
    variable->SetQuestionId(id);
    variable->Name = std::string(name);
    LinkTestSources(*variable, sources);
    return variable;
}

void LinkTestSources(TAnalysisQuestionItem& variable, const std::vector<TDrawingItem*>& sources) {
    // Emptying the list first makes a second call replace the links instead of adding to them; an
    // empty vector leaves the variable without sources.
    variable.Sources.Clear();
    for (TDrawingItem* source : sources) {
        variable.Sources.Add(IntToStr(QuestionIdOf(source)), source);
    }
}

void SetTestClasses(TAnalysisQuestionItem& variable, bool on) {
    TAttributeList& list = variable.Attributes();
    // The present attribute goes whichever way the switch is turned, so turning the classes on
    // twice does not stack a second attribute.
    const int at = list.IndexOf("TAnalysisClassAttribute");
    if (at >= 0) {
        list.Delete(at);
    }
    if (on) {
        list.AddAttribute(std::make_unique<TAnalysisClassAttribute>(1));
    }
}

TAnalysisAnswerItem& AddTestAnalysisAnswer(TAnalysisQuestionItem& variable, int32_t id, std::string_view name,
                                           const TStringList& sourceIds) {
    std::unique_ptr<TAnalysisAnswerItem> answer = TAnalysisAnswerItem::CreateMerged({}, sourceIds);
    answer->SetAnswerId(id);
    answer->Name = std::string(name);
    // The reference is taken before release(), which leaves the unique_ptr null.
    TAnalysisAnswerItem& added = *answer;
    variable.AddChild(answer.release());
    return added;
}

namespace crosstabbytes {

TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TBytes Props(std::vector<std::string> entries) {
    TBytes bytes;
    streambytes::Str(bytes, "*");
    // The count comes from the vector itself: Props({"C=-1"}) writes "*", "1" and "C=-1".
    streambytes::Str(bytes, IntToStr(static_cast<int64_t>(entries.size())));
    for (const std::string& entry : entries) {
        streambytes::Str(bytes, entry);
    }
    return bytes;
}

std::vector<std::string> ElementEntries(int id, const std::string& name, const std::string& ratio) {
    std::vector<std::string> entries = {
        "A=0", "AF=-1", "C=0",        "DF=-1", "E=0", "GT=0", "H=0", "I=" + IntToStr(id),
        "L=",  "M=0",   "N=$" + name, "NI=0",  "O=0", "Q=-1"};
    // The ratio goes in between "Q" and "T", which keeps the entries in order of their names.
    if (!ratio.empty()) {
        entries.push_back(ratio);
    }
    for (const char* rest : {"T=0", "TA=", "U=1", "V=0", "W=-1"}) {
        entries.push_back(rest);
    }
    return entries;
}

TBytes ChildPart(std::vector<std::pair<std::string, TBytes>> children) {
    TBytes bytes = Props({"C=-1"});
    streambytes::Str(bytes, "$" + IntToStr(static_cast<int64_t>(children.size())));
    for (const auto& [className, body] : children) {
        streambytes::Str(bytes, "$" + className);
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}

TBytes VariableBody(int id, const std::string& name, const TStringList& sourceIds) {
    TBytes bytes = Props({"G=0", "SI=-1"});
    streambytes::Str(bytes, "$" + IntToStr(static_cast<int64_t>(sourceIds.size())));
    for (const std::string& key : sourceIds) {
        streambytes::Str(bytes, "$" + key);
    }
    // The two closing "$0" strings are the coded counts of a variable with no attribute and no
    // child.
    return Cat({bytes, Props({"DT=0", "IQ=" + IntToStr(id)}),
                Props({"A=-1", "B=0", "C=-1", "D=0", "L=0", "N=$" + name, "R=0", "T=0"}),
                streambytes::Strs({"$0", "$0"})});
}

TBytes VariableLeafBytes(int id, int questionId, const std::string& name, const std::string& ratio,
                         const TStringList& sourceIds) {
    return Cat({Props(ElementEntries(id, name, ratio)), VariableBody(questionId, name, sourceIds), ChildPart({})});
}

} // namespace crosstabbytes
} // namespace oxbrow
