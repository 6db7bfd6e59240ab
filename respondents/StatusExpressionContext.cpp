/*
 * Answers an expression's questions about one respondent status by passing them on to the free
 * functions that compute status values. Question and answer objects arrive as general model
 * objects and are first narrowed to drawing items; where that fails or there is no status, the
 * question getters return false or empty text instead of throwing. At start-up the code also
 * installs a maker, through which analysis filters get a context of this kind for each status they
 * test.
 */
#include "respondents/StatusExpressionContext.h"

#include <memory>

#include "analysis/AnalysisFilter.h"
#include "items/DrawingItem.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"

namespace oxbrow {

namespace {

// Gives nullptr for a null pointer as well as for an object of another type, so callers need a
// single test.
const TDrawingItem* AsItem(const TModelObject* object) {
    return dynamic_cast<const TDrawingItem*>(object);
}

} // namespace

// The status may be null, which is why the question getters test Status() before they use it.
TRespondentStatusContext::TRespondentStatusContext(const TCampaign* campaign, const TRespondentStatus* status,
                                                   const TObjectCollection& questions,
                                                   const TObjectCollection& answers)
    : TExpressionContext(campaign, status, questions, answers) {}

// The getters keep memoized results in the status (a cache), hence the casts below.
#define OXBROW_STATUS const_cast<TRespondentStatus&>(*Status())

bool TRespondentStatusContext::HasAnswerItem(const TModelObject& question, const TModelObject& answer) const {
    const TDrawingItem* q = AsItem(&question);
    const TDrawingItem* a = AsItem(&answer);
    if (Status() == nullptr || q == nullptr || a == nullptr)
        return false;
    int counter = 0;
    // The macro dereferences Status(), so the null test has to come first. The oxbrow:: prefix is
    // needed because the member of the same name hides the free function. The counter only fills a
    // parameter; its value is not used.
    return oxbrow::HasAnswerItem(OXBROW_STATUS, *q, *a, false, Campaign(), Answers(), Questions(), counter);
}

std::u16string TRespondentStatusContext::GetAnswerText(const TModelObject& question,
                                                       const TModelObject& answer) const {
    const TDrawingItem* q = AsItem(&question);
    const TDrawingItem* a = AsItem(&answer);
    std::u16string text;
    // When something is missing the call is skipped and the text stays empty, so a caller cannot
    // tell that from an empty answer.
    if (Status() != nullptr && q != nullptr && a != nullptr)
        oxbrow::GetAnswerText(OXBROW_STATUS, *q, *a, false, Campaign(), Answers(), Questions(), text);
    return text;
}

std::u16string TRespondentStatusContext::GetQuestionText(const TModelObject& question) const {
    const TDrawingItem* q = AsItem(&question);
    std::u16string text;
    if (Status() != nullptr && q != nullptr)
        oxbrow::GetQuestionText(OXBROW_STATUS, *q, Questions(), dmAnalysis, false, Campaign(), Answers(),
                                text);
    return text;
}

bool TRespondentStatusContext::GetQuestionNumericValue(const TModelObject& question, double& value) const {
    // Set first, so the early return leaves 0 and not the caller's old value.
    value = 0;
    const TDrawingItem* q = AsItem(&question);
    if (Status() == nullptr || q == nullptr)
        return false;
    bool hasValue = false;
    int typeCode = 0;
    // The return value alone says whether there is a number; hasValue and typeCode are required by
    // the call and then dropped.
    return oxbrow::GetQuestionNumericValue(OXBROW_STATUS, q, Questions(), Answers(), Campaign(), false, value,
                                           hasValue, typeCode);
}

bool TRespondentStatusContext::GetQuestionDateValue(const TModelObject& question, const TModelObject* answer,
                                                    TDateTime& value) const {
    value = 0;
    const TDrawingItem* q = AsItem(&question);
    if (Status() == nullptr || q == nullptr)
        return false;
    // The answer is optional: a null one, or one that is not a drawing item, is passed on as
    // nullptr and does not end the call, unlike in HasAnswerItem.
    return oxbrow::GetQuestionDateValue(OXBROW_STATUS, q, AsItem(answer), false, Questions(), Answers(),
                                        Campaign(), value);
}

std::u16string TRespondentStatusContext::GetColumnText(const TExpressionColumn& column) const {
    // Only field views can give a text; any other kind of column yields an empty one.
    const auto* fieldView = dynamic_cast<const TFieldView*>(&column);
    if (fieldView == nullptr)
        return {};
    uint8_t valueType = vtText;
    // This call takes a pointer, so the status is passed as it is, without the macro's
    // dereference. The value type it may report is not used.
    return fieldView->GetValues(Campaign(), const_cast<TRespondentStatus*>(Status()), Questions(), Answers(),
                                dmAnalysis, valueType, nullptr, false, false, true);
}

#undef OXBROW_STATUS

namespace {

// Analysis filters evaluate their conditions in this context.
[[maybe_unused]] const bool filterContextInstalled = [] {
    // Runs while static objects are initialised; the constant exists only to trigger it. In a
    // static library the linker must have another reason to keep this object file, or the maker is
    // not installed.
    SetFilterContextMaker([](const TCampaign* campaign, const TRespondentStatus& status,
                             const TObjectCollection& questions, const TObjectCollection& answers) {
        // The context refers to the status by address, so the status must outlive it. The
        // conversion to the base pointer is spelled out because it sets the lambda's return type.
        return std::unique_ptr<TExpressionContext>(
            std::make_unique<TRespondentStatusContext>(campaign, &status, questions, answers));
    });
    return true;
}();

} // namespace

} // namespace oxbrow
