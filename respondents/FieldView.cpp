/*
 * Turns a column description (a type, a field number, a question id and an answer id) into a
 * header and into the cell text for one respondent's status. GetHeader and GetValues both switch
 * on the type; GetValues first derives from the display mode and the campaign what must be hidden,
 * and the cases test that before they read the value. Items are looked up by id in the tables
 * passed in and told apart by class name and by the view interfaces they implement. At program
 * start the class installs itself as the column of conditions and formulas, which read cells
 * through GetFormulaCellText.
 */
#include "respondents/FieldView.h"

#include <optional>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabViews.h"
#include "items/AnalysisSourceDepth.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/Campaign.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusOrdering.h"
#include "respondents/StatusValueViews.h"
#include "respondents/StatusValues.h"
#include "styling/AttributeList.h"
#include "styling/HtmlFragments.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Formula.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

constexpr int DefaultWidth = 95;
constexpr int WideWidth = 140;

// These are numbers for Text, counted from 1, whereas the ThreadTexts array is counted from 0;
// GetValues subtracts 1 where it reads the array directly.
constexpr int txCampaign = 20;
constexpr int txUnknown = 27;
constexpr int txNotApplicable = 33;
constexpr int txAnonymous = 34;
constexpr int txNumericValue = 35;
constexpr int txDateValue = 36;

// Text numbers of the status-field headers (index 0 .. 34), and whether GetHeader shows them.
struct TStatusHeader {
    int Text;
    bool InGetHeader;
};
// The position is the status kind held in FieldOrderIndex, so entries cannot be reordered without
// changing what stored columns mean. Entry 11 shows the flag at work: GetHeader returns nothing
// for it, while GetStatusFieldHeader returns text 20.
constexpr TStatusHeader StatusHeaders[35] = {
    {21, true},  {22, true},  {23, true}, {24, true}, {25, true},  {43, true},  {40, true},
    {45, true},  {41, true},  {39, true}, {42, true}, {20, false}, {59, false}, {61, false},
    {62, true},  {63, true},  {65, true}, {66, true}, {67, true},  {68, true},  {69, true},
    {70, true},  {72, true},  {75, true}, {76, true}, {77, true},  {78, true},  {88, true},
    {73, false}, {74, false}, {44, true}, {71, true}, {81, true},  {82, true},  {91, true},
};

std::u16string Text(int number) {
    return ThreadText(number);
}

std::u16string Decimal(int64_t value) {
    return AnsiToWide(IntToStr(value));
}

bool IsIdentityField(int index) {
    // The indexes for which RespondentHeader has a text of their own. The numbered fields 4 to 13
    // and 16 to 105 are not identity fields, so the anonymity test lets them through.
    return (index >= 0 && index <= 3) || index == 14 || index == 15 || index == 106 || index == 107;
}

// The headers of respondent fields; customNumbersFromText1 builds 4 .. 13 from text 1 too.
std::u16string RespondentHeader(int index, bool customNumbersFromText1) {
    switch (index) {
    case 0:
        return Text(2);
    case 1:
        return Text(4);
    case 2:
        return Text(5);
    case 3:
        return Text(6);
    case 14:
        return Text(18);
    case 15:
        return Text(19);
    case 106:
        return Text(3);
    case 107:
        return Text(7);
    default:
        break;
    }
    // Index 4 gives text 8, or text 1 followed by "1"; index 13 gives text 17, or text 1 followed
    // by "10".
    if (index >= 4 && index <= 13) {
        if (customNumbersFromText1)
            return Text(1) + Decimal(index - 3);
        return Text(8 + index - 4);
    }
    // Continues the numbering where index 13 stopped: 16 gives "11" and 105 gives "100".
    if (index >= 16 && index <= 105)
        return Text(1) + Decimal(index - 5);
    return {};
}

// The tables are keyed by the id in decimal. A missing table or id gives null, which callers treat
// as an unknown item, but an object of another class under that key raises.
const TDrawingItem* FindItem(const TObjectCollection* table, int32_t id) {
    if (table == nullptr)
        return nullptr;
    TModelObject* object = table->FindByKey(IntToStr(id));
    if (object == nullptr)
        return nullptr;
    const auto* item = dynamic_cast<const TDrawingItem*>(object);
    if (item == nullptr)
        throw Exception("Invalid class typecast");
    return item;
}

int32_t AnswerIdOf(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(&item);
    // 0 stands for an item that offers no answer id.
    return view != nullptr ? view->GetAnswerId() : 0;
}

bool IsDateQuestion(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIntakeQuestionView*>(&item);
    return view != nullptr && view->IsDateQuestion();
}

bool IsOpenQuestion(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&item);
    return view != nullptr && view->IsOpenQuestion();
}

bool IsQualitativeQuestion(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&item);
    // Unlike the neighbouring tests, an item without the view counts as qualitative, so in
    // GetValues its answer columns show a mark rather than a text.
    return view == nullptr || view->IsQualitative();
}

bool UsesClasses(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisVariableView*>(&item);
    return view != nullptr && view->UsesClasses();
}


uint8_t DataType(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IFieldViewQuestionView*>(&item);
    // GetValues treats the value 1 as personal data; an item without the view gets 0 and is not
    // masked on that account.
    return view != nullptr ? view->GetDataType() : 0;
}

// The status fields an anonymous campaign's list shows as "Not applicable": who answered, when,
// and what the respondent opened.
bool AnonymousListHidesStatusKind(int kind) {
    // Consulted by the status, question and answer columns and, through ListHidesStatusKind, for
    // analysis sources, so a kind added here is hidden in all of them.
    static constexpr int kinds[] = {2, 3, 6, 7, 8, 9, 19, 20, 31};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

int DiffDataKind(const TDrawingItem& item) {
    const auto* attribute =
        dynamic_cast<const TDDAttribute*>(item.Attributes().FindAttribute("TDDAttribute"));
    // Without the attribute the result is -1, which matches none of the hidden kinds.
    return attribute != nullptr ? static_cast<int8_t>(attribute->DD) : -1;
}

// Every status field a campaign's list shows as "Not applicable", its own column's rule and its
// text's together: in an anonymous campaign those above and what the respondent used (time taken,
// current page, links, user agent); in a semi-anonymous one the respondent's links.
bool ListHidesStatusKind(int kind, int effectiveType) {
    // Kind 16 is hidden for types 1 and 2, kind 14 for type 2 alone, and with type 0 nothing is
    // hidden.
    if (effectiveType == 2)
        return AnonymousListHidesStatusKind(kind) || (kind >= 14 && kind <= 18);
    return effectiveType == 1 && (kind == 16 || kind == 17);
}

// Calls visit with each question an analysis question reads, found through the analyses it
// analyses, each analysis looked into once; false when they cannot all be told (none linked, a
// chain deeper than MaxSourceDepth), for then what the analysis shows cannot be told either.
template <class TVisit>
bool VisitAnalysisSources(const TDrawingItem& analysis, TVisit visit) {
    // The walk goes level by level. The starting analysis is already in visited, so analyses that
    // refer to each other in a circle end the walk instead of repeating it.
    std::vector<const TDrawingItem*> level{&analysis};
    std::unordered_set<const TDrawingItem*> visited{&analysis};
    bool read = false;
    for (int depth = 0; !level.empty(); ++depth) {
        // The starting analysis is depth 0. Giving up returns false even when some sources were
        // already visited, so the caller must not rely on what visit gathered without looking at
        // the result.
        if (depth > MaxSourceDepth)
            return false;
        std::vector<const TDrawingItem*> next;
        for (const TDrawingItem* item : level) {
            const auto* variable = dynamic_cast<const IAnalysisVariableView*>(item);
            for (int i = 0; variable != nullptr && i < variable->SourceCount(); ++i) {
                const TDrawingItem* source = variable->GetSource(i);
                if (source == nullptr)
                    continue;
                // Analyses are followed and not passed to visit. Only they are recorded as
                // visited, so a question reached through two analyses is visited twice; the
                // visitor must tolerate that.
                if (IsItemOfClass(source, "TAnalysisQuestionItem")) {
                    if (visited.insert(source).second)
                        next.push_back(source);
                    continue;
                }
                read = true;
                visit(*source);
            }
        }
        level = std::move(next);
    }
    // Stays false when no source question was found, which callers treat as sources that cannot be
    // told.
    return read;
}

int ABField(const TDrawingItem& item) {
    const auto* attribute =
        dynamic_cast<const TABFieldAttribute*>(item.Attributes().FindAttribute("TABFieldAttribute"));
    // -1 is no identity field, so a question without the attribute is not masked as one.
    return attribute != nullptr ? attribute->AB : -1;
}

bool HasSourceAnswer(const TDrawingItem& answer) {
    const auto* view = dynamic_cast<const IRecodedAnswerView*>(&answer);
    return view != nullptr && view->GetSourceAnswerId() != 0;
}

// The item gets its hide-errors attribute when it has none.
std::u16string ErrorText(const TDrawingItem& question, int code) {
    return FormulaErrorText(const_cast<TDrawingItem&>(question), code);
}

std::u16string TrimWide(const std::u16string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // Counts every code unit up to 32 as blank, so tabs, line breaks and other control characters
    // go too. A text of blanks alone ends with begin equal to end and gives an empty string.
    while (begin < end && text[begin] <= 32)
        ++begin;
    while (end > begin && text[end - 1] <= 32)
        --end;
    return text.substr(begin, end - begin);
}

void AppendLine(std::u16string& text, const std::u16string& part) {
    // The break goes before a part when text is already there, so the result has no trailing line
    // break; an empty part added to an empty text leaves no trace.
    if (!text.empty())
        text += u'\n';
    text += part;
}

// The label of an answer: its name, or with multilingual tags the tag of its text (for a
// drag-and-drop rank option, of the drop area that holds it).
std::u16string GetAnswerLabel(const TDrawingItem& answer, bool asMLTextTags) {
    const TDrawingItem* parent = answer.GetParent();
    // Answers of sliders, ratings and computed variables keep their name even when tags are asked
    // for.
    if (!asMLTextTags || IsItemOfClass(parent, "TSliderQuestionItem") ||
        IsItemOfClass(parent, "TRatingQuestionItemBase") ||
        IsItemOfClass(parent, "TComputedVariableQuestionItem")) {
        return MarkedToWide(answer.GetName());
    }
    const TDrawingItem* holder = &answer;
    // A rank option is not labelled by its own text. The path leads from the parent's question id
    // to the group question under the root, and from there to the drop area holding this answer's
    // id. If a link in that chain is missing, holder is null and the label is empty.
    if (IsItemOfClass(&answer, "TDnDRankOptionButtonItem") && parent != nullptr) {
        TDrawingItem* root = const_cast<TDrawingItem*>(parent)->GetRoot();
        const auto* question = dynamic_cast<const IConditionQuestionItem*>(parent);
        TDrawingItem* rank =
            question != nullptr
                ? TDrawingItem::FindGroupQuestionFor(root, question->GetQuestionID(), false, true)
                : nullptr;
        const auto* dnd = dynamic_cast<const IDnDRankQuestionView*>(rank);
        holder = dnd != nullptr ? dnd->FindDropAreaOfAnswer(IntToStr(AnswerIdOf(answer))) : nullptr;
    }
    if (holder == nullptr)
        return {};
    const auto* text =
        dynamic_cast<const TTextAttributeBase*>(holder->Attributes().FindAttribute("TTextAttribute"));
    if (text == nullptr)
        return {};
    return AnsiToWide(BuildMLTextTag(text->ID));
}

} // namespace

// ---- TFieldView ----

TFieldView::TFieldView() = default;

TFieldView::TFieldView(uint8_t type, int32_t fieldOrderIndex, int32_t questionID, int32_t answerID)
    : Type(type), FieldOrderIndex(fieldOrderIndex), QuestionID(questionID), AnswerID(answerID),
      Width(DefaultWidth) {
    // Only these two types have a header that needs no question or answer table, so only for them
    // can the width follow the header length. GetHeader raises for a respondent index outside 0 to
    // 107, so this constructor can raise too.
    if (type == fvtRespondent || type == fvtRespondentStatus) {
        if (GetHeader(false, nullptr, nullptr, nullptr, false, false).size() >= 15)
            Width = WideWidth;
    }
}

std::string TFieldView::ClassName() const {
    return "TFieldView";
}

std::unique_ptr<TFieldView> TFieldView::Clone() const {
    // The constructor works out a width from the header in the current language, so the stored
    // width is put back afterwards.
    auto copy = std::make_unique<TFieldView>(Type, FieldOrderIndex, QuestionID, AnswerID);
    copy->Width = Width;
    return copy;
}

// The expression and the formula interfaces each ask for a copy under their own base type; both
// get the same full clone.
std::unique_ptr<TExpressionColumn> TFieldView::CloneColumn() const {
    return Clone();
}

std::unique_ptr<TFormulaColumn> TFieldView::CloneFormulaColumn() const {
    return Clone();
}

void TFieldView::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // LoadFromReader looks up these same five keys; renaming one would make columns already stored
    // lose that value.
    TPropertyList properties;
    properties.SetInteger("T", Type);
    properties.SetInteger("I", FieldOrderIndex);
    properties.SetInteger("Q", QuestionID);
    properties.SetInteger("A", AnswerID);
    properties.SetInteger("W", Width);
    properties.SaveToWriter(writer);
}

void TFieldView::LoadFromReader(TAnsiDecodeReader& reader) {
    // Every key is read before anything is set: a key that does not read leaves the column whole.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A key that is absent reads as 0, the width included: DefaultWidth comes from the constructor
    // and is not applied here.
    const auto type = static_cast<uint8_t>(properties.GetInteger("T", 0));
    const int32_t fieldOrderIndex = properties.GetInteger("I", 0);
    const int32_t questionID = properties.GetInteger("Q", 0);
    const int32_t answerID = properties.GetInteger("A", 0);
    const int32_t width = properties.GetInteger("W", 0);
    Type = type;
    FieldOrderIndex = fieldOrderIndex;
    QuestionID = questionID;
    AnswerID = answerID;
    Width = width;
}

std::u16string TFieldView::GetHeader(bool withQuestionName, const TObjectCollection* questions,
                                     const TObjectCollection* answers, const TLinguisticOptions* options,
                                     bool plainDiffDataName, bool withSuffix) const {
    // Puts the thread's language back when the method is left, whether by one of its many returns
    // or by an exception.
    struct TLanguageScope {
        bool Switched = false;
        ~TLanguageScope() {
            if (Switched)
                RestoreThreadLanguage();
        }
    } scope;
    // Null options leave the thread's texts as they are; the switch happens just when options are
    // given and do not ask for translated headers.
    if (options != nullptr && !options->TranslatedHeaders()) {
        UseInterfaceLanguageTexts();
        // Set after the switch, so an exception from the switch itself does not trigger a restore.
        scope.Switched = true;
    }
    const TDrawingItem* question = FindItem(questions, QuestionID);
    const TDrawingItem* answer = FindItem(answers, AnswerID);
    auto name = [](const TDrawingItem* item) {
        return item != nullptr ? MarkedToWide(item->GetName()) : std::u16string();
    };

    switch (Type) {
    case fvtRespondent: {
        // The index is taken as a signed byte, so 255 becomes -1 and raises.
        const int index = static_cast<int8_t>(FieldOrderIndex);
        if (index < 0 || index > 107)
            throw Exception("Unexpected FieldOrderIndex in fvtRespondent TDataView.GetHeader " +
                            IntToStr(index));
        return RespondentHeader(index, false);
    }
    case fvtCampaign:
        return Text(txCampaign);
    case fvtRespondentStatus:
        // Kinds out of range and kinds flagged false in the table both give an empty header.
        if (FieldOrderIndex >= 0 && FieldOrderIndex <= 34 && StatusHeaders[FieldOrderIndex].InGetHeader)
            return Text(StatusHeaders[FieldOrderIndex].Text);
        return {};
    case fvtQuestion:
    case fvtAnswerLabels:
        return name(question);
    case fvtAnswer:
    case fvtAnswerText:
        if (question == nullptr || answer == nullptr)
            return {};
        // Question "Colour" with answer "Red" gives "Colour > Red" with the question name and
        // "Red" without it. An unnamed answer falls back to the question's name, so the column
        // does not stay blank.
        if (withQuestionName)
            return name(question) + u" > " + name(answer);
        return name(answer).empty() ? name(question) : name(answer);
    case fvtNumericValue:
    case fvtDateValue: {
        if (question == nullptr)
            return {};
        const std::u16string suffix = Text(Type == fvtNumericValue ? txNumericValue : txDateValue);
        // Comes before the suffix rules, so for derived-data questions the plain name wins
        // whatever withQuestionName and withSuffix say.
        if (plainDiffDataName && question->ClassName() == "TDiffDataQuestionItem")
            return name(question);
        // withSuffix matters only together with withQuestionName; without the question name the
        // suffix is the whole header.
        if (withQuestionName)
            return withSuffix ? name(question) + u" > " + suffix : name(question);
        return suffix;
    }
    case fvtIdentifier:
        if (FieldOrderIndex == 0)
            return u"IDCampaign";
        return FieldOrderIndex == 1 ? u"IDRS" : u"IDRespondent";
    case fvtEmpty:
    case fvtTitle:
        return {};
    default:
        throw Exception("Unexpected FieldViewType in GetHeader");
    }
}

std::u16string TFieldView::GetValues(const TCampaign* campaign, TRespondentStatus* status,
                                     const TObjectCollection& questions, const TObjectCollection& answers,
                                     uint8_t displayMode, uint8_t& valueType, const TSurvey* survey,
                                     bool asMLTextTags, bool skipUnanswered, bool showPersonalData) const {
    // The default for texts, hidden cells and placeholders. Cases change it just before returning
    // a real number or date, so a caller can tell a value from a text that takes its place.
    valueType = vtText;
    // Two notions of type are in use: the campaign's own setting and the effective type it works
    // out. Without a campaign both are 0, so no anonymity rule applies, though masking of personal
    // questions still does.
    const uint8_t campaignType = campaign != nullptr ? campaign->Settings.Type : 0;
    const int effectiveType = campaign != nullptr ? campaign->GetEffectiveType(0) : 0;
    const bool listOrAnalysis = displayMode == dmAnalysis || displayMode == dmRespondentList;
    const bool listMode = displayMode == dmRespondentList;
    // Effective type 1 is the semi-anonymous campaign and 2 the anonymous one; answers are hidden
    // in the list for both.
    const bool anonymousList = listMode && (effectiveType == 1 || effectiveType == 2);

    auto unknown = [&] {
        // Concerns campaigns of type 3 in the list and in analyses: the respondent's fields read
        // as unknown without a status or when the status does not show them.
        return listOrAnalysis && campaignType == 3 && (status == nullptr || !status->FieldsShown);
    };
    auto anonymous = [&] {
        // Analyses hide identities for both anonymous types, the respondent list only for an
        // anonymous campaign of type 3.
        return (displayMode == dmAnalysis && (effectiveType == 1 || effectiveType == 2)) ||
               (listMode && effectiveType == 2 && campaignType == 3);
    };
    // A personal question's text is masked in analysis outputs and the respondent list unless the
    // caller shows personal data. A column whose question is missing shows no text there, for it
    // cannot tell whether the question was personal.
    std::u16string maskText;
    auto masked = [&](const TDrawingItem* question, bool personal) {
        // Sets maskText as a side effect, so that text is meaningful only right after a true
        // result. In other display modes nothing is masked, whatever showPersonalData says.
        if (showPersonalData || !listOrAnalysis)
            return false;
        maskText = question != nullptr ? u"*****" : u"";
        return question == nullptr || personal;
    };

    const TDrawingItem* question = FindItem(&questions, QuestionID);
    const bool personal = question != nullptr && DataType(*question) == 1;
    // The answer cells are decided before any answer is read for a rendered question left
    // unanswered (when asked to skip it), an anonymous list, a masked question or no status.
    auto answerCellBeforeAnswers = [&]() -> std::optional<std::u16string> {
        // AnsweredQuestions holds ids as text, hence the conversion. This test comes before the
        // anonymity one, so a skipped question shows an empty cell rather than "Not applicable".
        if (skipUnanswered && status != nullptr && question != nullptr && question->IsRendered() &&
            std::find(status->AnsweredQuestions.begin(), status->AnsweredQuestions.end(),
                      IntToStr(QuestionID)) == status->AnsweredQuestions.end())
            return std::u16string();
        if (anonymousList)
            return Text(txNotApplicable);
        if (masked(question, personal))
            return maskText;
        if (status == nullptr)
            return std::u16string();
        // No value means the caller goes on to read the answers; the null test just above is what
        // lets it dereference status.
        return std::nullopt;
    };

    switch (Type) {
    case fvtRespondent: {
        if (status == nullptr)
            return Text(txUnknown);
        if (unknown())
            return Text(txUnknown);
        const int index = FieldOrderIndex;
        // Tested after unknown, so where both apply the cell reads as unknown rather than
        // anonymous.
        if (IsIdentityField(index) && anonymous())
            return Text(txAnonymous);
        // Every field, the e-mail too, may be stored in the code page or behind the UTF-8 marker.
        std::u16string text;
        // The e-mail is read from its own field; the other indexes go through GetFieldView, and an
        // index outside its range leaves the text empty.
        if (index == 3)
            text = MarkedToWide(status->Respondent().Email);
        else if (index >= 0 && index < RespondentFieldIndexCount)
            text = MarkedToWide(status->Respondent().GetFieldView(index));
        // In the list a blank field 0 or 106 shows the e-mail instead, so the row can still be
        // recognised. It follows the anonymity test, so a hidden field cannot bring out the
        // address.
        if (listMode && (index == 0 || index == 106) && TrimWide(text).empty())
            text = MarkedToWide(status->Respondent().Email);
        return text;
    }
    case fvtCampaign:
        return campaign != nullptr ? MarkedToWide(campaign->Settings.Name) : std::u16string();
    case fvtRespondentStatus: {
        // A status field reads as the derived-data question of the same kind does.
        static constexpr int dateKinds[] = {1, 3, 7, 8, 13, 19, 20, 21, 22, 23, 31};
        const int kind = FieldOrderIndex;
        if (listMode && effectiveType == 2 && AnonymousListHidesStatusKind(kind))
            return Text(txNotApplicable);
        if (status == nullptr)
            return {};
        std::u16string text = GetStatusFieldText(*status, kind, campaign, displayMode);
        // Date kinds arrive as compact text. A blank one becomes "-", and the "Not applicable"
        // text must be left alone because it is no date to convert.
        if (std::find(std::begin(dateKinds), std::end(dateKinds), kind) != std::end(dateKinds)) {
            if (TrimWide(text).empty())
                text = u"-";
            else if (text != Text(txNotApplicable))
                text = CompactToDisplayW(true, WideToAnsi(text));
        }
        return text;
    }
    case fvtQuestion: {
        if (question != nullptr && IsItemOfClass(question, "TABQuestionItem")) {
            const int field = ABField(*question);
            if (unknown())
                return Text(txUnknown);
            if (IsIdentityField(field) && anonymous())
                return Text(txAnonymous);
            bool personalName = personal;
            // Fields 0 and 106 also count as personal when the address-book item under key "1" or
            // "2" does, even if this question itself is not marked so.
            if ((field == 0 || field == 106) && campaign != nullptr && campaign->Survey() != nullptr) {
                for (const char* key : {"1", "2"}) {
                    const auto* item = dynamic_cast<const TDrawingItem*>(
                        campaign->Survey()->AddressBookItems().FindByKey(key));
                    personalName = personalName || (item != nullptr && DataType(*item) == 1);
                }
            }
            if (masked(question, personalName))
                return maskText;
            if (status == nullptr)
                return {};
            std::u16string text;
            GetQuestionText(*status, *question, questions, displayMode, skipUnanswered, campaign, answers,
                            text);
            return text;
        }
        if (question != nullptr && (IsItemOfClass(question, "TDiffDataQuestionItem") ||
                                    IsItemOfClass(question, "TAnalysisQuestionItem"))) {
            if (listMode && effectiveType == 2 && AnonymousListHidesStatusKind(DiffDataKind(*question)))
                return Text(txNotApplicable);
            // An analysis shows what its sources hold: an anonymous or semi-anonymous list hides it
            // when any source is a question the respondent answered, a computed variable or a status
            // field the list hides, or when its sources cannot be told; one that reads the
            // respondent's fields is unknown where they are.
            if (listMode && IsItemOfClass(question, "TAnalysisQuestionItem")) {
                bool hidden = false, respondentFields = false;
                // Sources are sorted three ways: derived-data questions hide the cell when their
                // kind is hidden, respondent fields are noted for the unknown test below, and
                // other questions hide it outright.
                const bool told = VisitAnalysisSources(*question, [&](const TDrawingItem& source) {
                    if (IsItemOfClass(&source, "TDiffDataQuestionItem"))
                        hidden = hidden || ListHidesStatusKind(DiffDataKind(source), effectiveType);
                    else if (IsItemOfClass(&source, "TABQuestionItem"))
                        respondentFields = true;
                    else
                        hidden = true;
                });
                // An analysis reading just respondent fields passes this test in an anonymous list
                // and goes on to the next. One whose sources cannot be told is hidden, the
                // cautious choice.
                if (anonymousList && (hidden || !told))
                    return Text(txNotApplicable);
                if (respondentFields && unknown())
                    return Text(txUnknown);
            }
            if (masked(question, personal))
                return maskText;
            if (status == nullptr)
                return {};
            std::u16string text;
            GetQuestionText(*status, *question, questions, displayMode, skipUnanswered, campaign, answers,
                            text);
            // An analysis that uses classes is excepted: its text is not handled as a compact
            // date, so it goes out as it came.
            if (IsDateQuestion(*question) &&
                !(IsItemOfClass(question, "TAnalysisQuestionItem") && UsesClasses(*question))) {
                const std::string ansi = WideToAnsi(text);
                if (TrimWide(text).empty())
                    text = u"-";
                else if (ansi != InterfaceResources().ThreadTexts[txNotApplicable - 1])
                    text = CompactToDisplayW(true, ansi);
            }
            return text;
        }
        if (question != nullptr && IsItemOfClass(question, "TComputedVariableQuestionItem")) {
            if (anonymousList)
                return Text(txNotApplicable);
            if (masked(question, personal))
                return maskText;
            if (status == nullptr)
                return {};
            std::u16string text;
            const int code =
                GetComputedText(*status, *question, campaign, skipUnanswered, questions, answers, text);
            // A nonzero code replaces the value with its error text, and valueType stays vtText so
            // that it is not taken for a result.
            return code == 0 ? text : ErrorText(*question, code);
        }
        // Classes and recoded answers tell the answers they come from: an anonymous list shows
        // them no more than it shows those answers.
        if (question != nullptr && IsItemOfClass(question, "TClassificationQuestionItem")) {
            if (anonymousList)
                return Text(txNotApplicable);
            if (masked(question, personal))
                return maskText;
            std::u16string text;
            // The classes are the question's own children, one line for each whose value is
            // positive in this status. A null status ends the loop at once and leaves the cell
            // empty.
            for (int i = 0; status != nullptr && i < question->ChildCount(); ++i) {
                const TDrawingItem* child = question->GetChild(i);
                if (IsItemOfClass(child, "TAnswerItem") &&
                    IsNumericValuePositive(*status, AnswerIdOf(*child)))
                    AppendLine(text, MarkedToWide(child->GetName()));
            }
            return text;
        }
        if (question != nullptr && IsItemOfClass(question, "TRecodedQuestionItem")) {
            if (anonymousList)
                return Text(txNotApplicable);
            if (masked(question, personal))
                return maskText;
            if (status == nullptr)
                return {};
            std::u16string text;
            // Gathers labels from one question's stored values: choice answers when reading a
            // source question, recoded answers when reading this one. Entries whose B is 0 and ids
            // missing from the answers table are passed over.
            auto addLabels = [&](int32_t questionId, bool sourceAnswers) {
                const auto chosen = GetQuestionValue(*status, questionId, false);
                for (int i = 0; chosen != nullptr && i < chosen->Values().Count(); ++i) {
                    const TDrawingItem* answer =
                        FindItem(&answers, StrToIntDef(chosen->Values().KeyAt(i), 0));
                    if (chosen->AnswerAt(i).B == 0 || answer == nullptr)
                        continue;
                    const bool take = sourceAnswers ? (IsItemOfClass(answer, "TSingleChoiceAnswerItem") ||
                                                       IsItemOfClass(answer, "TMultipleChoiceAnswerItem") ||
                                                       IsItemOfClass(answer, "TNonVisibleComboOptionItem"))
                                                    : IsItemOfClass(answer, "TRecodedAnswerItem");
                    if (take)
                        AppendLine(text, GetAnswerLabel(*answer, asMLTextTags));
                }
            };
            // Labels from the source questions come first, in the order the view lists them, then
            // the recoded answers stored under the question itself.
            if (const auto* recoded = dynamic_cast<const IRecodedQuestionView*>(question)) {
                for (int32_t source : recoded->GetSourceQuestionIds())
                    addLabels(source, true);
            }
            addLabels(QuestionID, false);
            return text;
        }
        if (auto cell = answerCellBeforeAnswers())
            return *cell;
        std::u16string text;
        const auto chosen = GetQuestionValue(*status, QuestionID, false);
        // The answers in the order of their id texts (answer 10 before answer 9).
        std::vector<int> order;
        for (int i = 0; chosen != nullptr && i < chosen->Values().Count(); ++i)
            order.push_back(i);
        // Positions are sorted instead of the values, so KeyAt and AnswerAt keep referring to the
        // same entry. The fvtAnswerLabels case does not sort and lists answers in stored order.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return chosen->Values().KeyAt(a) < chosen->Values().KeyAt(b); });
        for (int i : order) {
            const TAnswerValue& value = chosen->AnswerAt(i);
            const TDrawingItem* answer = FindItem(&answers, StrToIntDef(chosen->Values().KeyAt(i), 0));
            if (value.B == 0 || answer == nullptr)
                continue;
            // A recoded answer is listed only when it has no source answer; with one it adds no
            // line here.
            if (IsItemOfClass(answer, "TSingleChoiceAnswerItem") ||
                IsItemOfClass(answer, "TMultipleChoiceAnswerItem") ||
                IsItemOfClass(answer, "TNonVisibleComboOptionItem") ||
                IsItemOfClass(answer, "TRatingAnswerItemBase") ||
                (IsItemOfClass(answer, "TRecodedAnswerItem") && !HasSourceAnswer(*answer))) {
                AppendLine(text, GetAnswerLabel(*answer, asMLTextTags));
            } else if (IsItemOfClass(answer, "TTextBoxItem") || IsItemOfClass(answer, "TUploadAnswerItem")) {
                const auto* input = dynamic_cast<const TInputTextAttribute*>(
                    answer->Attributes().FindAttribute("TInputTextAttribute"));
                // A date is tried only when the input attribute declares the box a date. The value
                // 0 means no date was read, and the text is then shown as typed.
                const TDateTime date = input != nullptr && input->I == TInputTextAttribute::InputDate
                                           ? CompactToDateTime(MarkedToUTF8(value.T))
                                           : 0;
                AppendLine(text, date != 0 ? ShortDateText(date) : MarkedToWide(value.T));
            } else if (IsItemOfClass(answer, "TComboBoxItem") ||
                       IsItemOfClass(answer, "TNonVisibleTextItem")) {
                AppendLine(text, MarkedToWide(value.T));
            }
        }
        return TrimWide(text);
    }
    case fvtAnswer: {
        // Derived-data questions are exempt here because their hiding depends on the kind, which
        // the next test checks for fully anonymous campaigns.
        if (listMode && (effectiveType == 1 || effectiveType == 2) && question != nullptr &&
            !IsItemOfClass(question, "TDiffDataQuestionItem"))
            return Text(txNotApplicable);
        // One answer of a status field tells no more than the field's own column.
        if (listMode && effectiveType == 2 && question != nullptr &&
            IsItemOfClass(question, "TDiffDataQuestionItem") &&
            AnonymousListHidesStatusKind(DiffDataKind(*question)))
            return Text(txNotApplicable);
        if (masked(question, personal))
            return maskText;
        const TDrawingItem* answer = FindItem(&answers, AnswerID);
        if (question == nullptr || status == nullptr)
            return {};
        const bool analysis = IsItemOfClass(question, "TAnalysisQuestionItem");
        // Closed questions and analyses by classes show a mark, not a text: "1" when the answer
        // was given, an empty cell when not. An analysis that counts mentions shows the count
        // instead, so three mentions give "3".
        if ((IsQualitativeQuestion(*question) && !IsOpenQuestion(*question)) ||
            (analysis && UsesClasses(*question))) {
            int count = 0;
            if (answer == nullptr || !HasAnswerItem(*status, *question, *answer, skipUnanswered, campaign,
                                                    answers, questions, count))
                return {};
            valueType = vtNumber;
            const auto* states = dynamic_cast<const IAnalysisAnswerStatesView*>(question);
            return analysis && states != nullptr && states->CountsMentions() ? Decimal(count) : u"1";
        }
        // Date cells of this type keep vtText even when a date is found; only the fvtDateValue
        // case reports vtDate.
        if (IsDateQuestion(*question)) {
            TDateTime date = 0;
            if (GetQuestionDateValue(*status, question, DateAnswerOf(*question, answer), skipUnanswered,
                                     questions, answers, campaign, date))
                return DateTimeText(date);
            return u"-";
        }
        std::u16string text;
        GetQuestionText(*status, *question, questions, displayMode, skipUnanswered, campaign, answers, text);
        return text;
    }
    case fvtAnswerLabels: {
        if (auto cell = answerCellBeforeAnswers())
            return *cell;
        std::u16string text;
        const auto chosen = GetQuestionValue(*status, QuestionID, false);
        for (int i = 0; chosen != nullptr && i < chosen->Values().Count(); ++i) {
            const TDrawingItem* answer = FindItem(&answers, StrToIntDef(chosen->Values().KeyAt(i), 0));
            if (answer != nullptr && chosen->AnswerAt(i).B != 0)
                AppendLine(text, GetAnswerLabel(*answer, asMLTextTags));
        }
        return text;
    }
    case fvtNumericValue: {
        if (question == nullptr)
            return {};
        const bool diffData = IsItemOfClass(question, "TDiffDataQuestionItem");
        if (anonymousList && !diffData)
            return Text(txNotApplicable);
        // For derived data the numeric column hides kind 14 alone in an anonymous list, a narrower
        // rule than the one for question columns.
        if (listMode && effectiveType == 2 && diffData && DiffDataKind(*question) == 14)
            return Text(txNotApplicable);
        if (masked(question, personal))
            return maskText;
        if (status == nullptr)
            return {};
        if (IsItemOfClass(question, "TComputedVariableQuestionItem")) {
            double number = 0;
            const int code =
                GetComputedNumber(*status, *question, campaign, skipUnanswered, questions, answers, number);
            // The error text goes out as text; valueType becomes vtNumber only past this point.
            if (code != 0)
                return ErrorText(*question, code);
            valueType = vtNumber;
            return AnsiToWide(FloatToStr(number));
        }
        double number = 0;
        bool hasValue = false;
        int code = 0;
        const bool found = GetQuestionNumericValue(*status, question, questions, answers, campaign,
                                                   skipUnanswered, number, hasValue, code);
        // Errors of these questions are dropped rather than shown, so the cell falls through to
        // the number, or to empty when there is none.
        if (IsItemOfClass(question, "TComputedNumericQuestionItem"))
            code = 0;
        if (IsItemOfClass(question, "TAnalysisQuestionItem")) {
            const auto* view = dynamic_cast<const IAnalysisVariableView*>(question);
            // An analysis takes over that leniency when its first source is such a question;
            // further sources are not looked at. The test compares the exact class name.
            const TDrawingItem* source =
                view != nullptr && view->SourceCount() > 0 ? view->GetSource(0) : nullptr;
            if (source != nullptr && source->ClassName() == "TComputedNumericQuestionItem")
                code = 0;
        }
        if (code != 0)
            return ErrorText(*question, code);
        // Either signal is enough to show the number; with neither the cell stays empty, so a
        // missing value is not shown as 0.
        if (found || hasValue) {
            valueType = vtNumber;
            return AnsiToWide(FloatToStr(number));
        }
        return {};
    }
    case fvtAnswerText: {
        if (anonymousList)
            return Text(txNotApplicable);
        if (masked(question, personal))
            return maskText;
        if (question == nullptr || status == nullptr)
            return {};
        const TDrawingItem* answer = FindItem(&answers, AnswerID);
        // Analyses are left out of the date branch and go on to the answer's text below.
        if (IsDateQuestion(*question) && !IsItemOfClass(question, "TAnalysisQuestionItem")) {
            TDateTime date = 0;
            if (GetQuestionDateValue(*status, question, DateAnswerOf(*question, answer), skipUnanswered,
                                     questions, answers, campaign, date))
                return DateTimeText(date);
            return u"-";
        }
        if (answer == nullptr)
            return {};
        std::u16string text;
        GetAnswerText(*status, *question, *answer, skipUnanswered, campaign, answers, questions, text);
        return text;
    }
    case fvtIdentifier:
        // The campaign id is the same for all rows and identifies nobody, so it is given before
        // the status and anonymity tests; without a campaign it is 0.
        if (FieldOrderIndex == 0)
            return Decimal(campaign != nullptr ? campaign->Settings.ID : 0);
        if (status == nullptr)
            return {};
        if (FieldOrderIndex == 1)
            return Decimal(status->GetID());
        if (FieldOrderIndex != 2)
            return {};
        // The respondent's id names the address-book entry: hidden wherever the respondent's
        // identity fields are.
        if (unknown())
            return Text(txUnknown);
        if (anonymous())
            return Text(txAnonymous);
        return Decimal(status->RespondentID);
    case fvtDateValue: {
        // A date answer is an answer: hidden in a semi-anonymous list too, as every other answer column
        // hides it there.
        if (anonymousList && question != nullptr && !IsItemOfClass(question, "TDiffDataQuestionItem"))
            return Text(txNotApplicable);
        if (listMode && effectiveType == 2 && question != nullptr) {
            // In a fully anonymous list derived data of kind 1 is the one date still shown.
            const bool diffData = IsItemOfClass(question, "TDiffDataQuestionItem");
            if (!diffData || DiffDataKind(*question) != 1)
                return Text(txNotApplicable);
        }
        if (masked(question, personal))
            return maskText;
        if (question == nullptr)
            return {};
        // Answered before status is looked at, so a column set on a question without dates says so
        // in rows without a status too.
        if (!IsDateQuestion(*question))
            return u"Not a Date !";
        if (status == nullptr)
            return u"-";
        TDateTime date = 0;
        if (GetQuestionDateValue(*status, question, DateAnswerOf(*question, FindItem(&answers, AnswerID)),
                                 skipUnanswered, questions,
                                 answers, campaign, date)) {
            // Set just when a date was found; the "-" placeholder stays vtText and cannot be
            // mistaken for a date.
            valueType = vtDate;
            return DateTimeText(date);
        }
        return u"-";
    }
    case fvtEmpty:
        return {};
    case fvtTitle:
        // A title column carries its number in AnswerID: 3 shows as "3" in every row, with
        // valueType still vtText.
        return Decimal(AnswerID);
    case fvtPersonalData:
        // These texts belong to the survey, not to the respondent, so neither status nor campaign
        // is read; callers that pass no survey get "Not applicable".
        if (survey == nullptr)
            return Text(txNotApplicable);
        switch (FieldOrderIndex) {
        case 1:
            return MarkedToWide(survey->RGPDProperties.DARP);
        case 2:
            return MarkedToWide(survey->RGPDProperties.DAD);
        case 3:
            return MarkedToWide(survey->RGPDProperties.ARS);
        case 4:
            return Decimal(survey->RGPDProperties.DRP);
        case 5:
            return MarkedToWide(survey->RGPDProperties.DU);
        default:
            return {};
        }
    default:
        // An unexpected type is logged and gives an empty cell marked as an error, where GetHeader
        // raises, so one bad column does not stop the rest of the output.
        valueType = vtError;
        TLogUtil::Log(TLogLevel::Error,
                      "Unexpected FieldViewType in TDataView.GetValues - ftv int value : " + IntToStr(Type));
        return {};
    }
}

std::u16string TFieldView::GetFormulaCellText(const TCampaign* campaign, const TRespondentStatus* status,
                                              const TObjectCollection& questions,
                                              const TObjectCollection& answers, bool skipUnanswered) const {
    // Conditions and formulas read cells under the analysis rules but with personal data shown, so
    // they compare real values rather than asterisks. The anonymity and unknown tests still apply,
    // and a personal-data column reads "Not applicable" because no survey is passed.
    uint8_t valueType = vtText;
    // The status's memo is a cache; reading a cell may fill it.
    return GetValues(campaign, const_cast<TRespondentStatus*>(status), questions, answers, dmAnalysis,
                     valueType, nullptr, false, skipUnanswered, true);
}

// ---- Headers of standard fields ----

std::u16string GetRespondentFieldHeader(int index) {
    // Numbers fields 4 to 13 from text 1, so index 4 reads as text 1 and "1" here, whereas a
    // column's own GetHeader takes text 8.
    return RespondentHeader(index, true);
}

std::u16string GetStatusFieldHeader(int index) {
    // Guards the table of 35 entries. The InGetHeader flag is ignored, so kinds left blank by
    // GetHeader get their text here.
    if (index < 0 || index > 34)
        return {};
    return Text(StatusHeaders[index].Text);
}

std::u16string GetDataViewFieldHeader(int index, bool respondentField) {
    return respondentField ? GetRespondentFieldHeader(index) : GetStatusFieldHeader(index);
}

// ---- The column of conditions and formulas ----

namespace {

std::unique_ptr<TExpressionColumn> NewExpressionColumn() {
    return std::make_unique<TFieldView>();
}
std::unique_ptr<TFormulaColumn> NewFormulaColumn() {
    return std::make_unique<TFieldView>();
}

// The lambda runs while the program's globals are initialised, and its side effect is the purpose;
// the constant merely gives it a place to run.
[[maybe_unused]] const bool columnFactoriesInstalled = [] {
    SetExpressionColumnFactory(NewExpressionColumn);
    SetFormulaColumnFactory(NewFormulaColumn);
    return true;
}();

// The name must match what ClassName returns, since it ties the stored class name to the function
// that makes a new column.
const TModelClassRegistrar registerFieldView{{"TFieldView", NewModelObject<TFieldView>}};

} // namespace

} // namespace oxbrow
