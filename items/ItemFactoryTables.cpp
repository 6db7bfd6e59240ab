// The stored class names that the item factory accepts, in the table's order. The comments name
// the constructor whose defaults a new item gets where that is not its own class's: the item is
// of the class named, and its reader then sets what the stream holds.
#include <array>
#include <span>
#include <string_view>

#include "items/ItemFactory.h"

namespace oxbrow {

namespace {

constexpr std::array<std::string_view, 87> ItemClassNames{{
    "TTextItem",
    "TOptionButtonItem",      // TSingleChoiceAnswerItem.CreateAligned(false)
    "TImageOptionButtonItem", // TSingleChoiceAnswerItem.CreateAligned(false)
    "TCheckBoxItem",          // TMultipleChoiceAnswerItem.CreateAligned(false)
    "TImageCheckBoxItem",     // TMultipleChoiceAnswerItem.CreateAligned(false)
    "TTextBoxItem",
    "TComboBoxItem",
    "TComboBoxForSCCQIItem", // TBaseComboBoxItem's constructor
    "TStarsContainerItem",
    "TDigitalContainerItem",
    "TNonVisibleTextItem", // TDrawingItem.Create
    "TNonVisibleComboOptionItem",
    "TStarAnswerItem",    // TRatingAnswerItemBase's constructor
    "TDigitalAnswerItem", // TRatingAnswerItemBase's constructor
    "TImageItem",
    "TButtonItem",
    "TQuestionItem", // TQuestionItem.CreateWithTitle(false)
    "TCustomQuestionItem",
    "TMultipleChoiceQuestionItem",
    "TMultipleChoicePlusOtherQuestionItem",
    "TMultipleChoiceImageQuestionItem",
    "TSingleChoiceQuestionItem",
    "TSingleChoicePlusOtherQuestionItem",
    "TSingleChoiceComboQuestionItem",
    "TSingleChoiceCascadingComboQuestionItem",
    "TSingleChoiceImageQuestionItem",
    "TStarRatingQuestionItem", // TSingleChoiceQuestionItem.Create
    "TDigitalQuestionItem",    // TSingleChoiceQuestionItem.Create
    "TOpenQuestionItem",
    "TOpenNumericQuestionItem",
    "TComputedNumericQuestionItem",
    "TURLParamQuestionItem",
    "TTopContainerItem",
    "TPageItem",
    "TFlashItem",
    "TEmptyItem",
    "TProgressBarItem",
    "TProgressPercentItem",
    "TPrintButtonItem",
    "TComputedVariableQuestionItem",
    "TGroupQuestionItem",      // TQuestionItem.Create
    "TGroupImageQuestionItem", // TQuestionItem.Create
    "TGroupAnswerItem",        // TDrawingItem.Create
    "TGroupImageAnswerItem",   // TDrawingItem.Create
    "TRankQuestionItem",       // TQuestionItem.Create
    "THintItem",
    "TCurrentPageItem",
    "TGotoItem",
    "TCascadingDropdownsQuestionItem",
    "TComboContainerItem",
    "TNonVisibleImageItem",
    "TSliderQuestionItem", // TQuestionItem.Create
    "TSliderAnswerItem",
    "TSliderItem",
    "TDnDDropAreaItem",
    "TDnDSingleChoiceDropAreaItem", // TDnDDropAreaItem's constructor
    "TDnDSingleChoiceAnswerItem",
    "TDnDSingleChoiceQuestionItem",   // TQuestionItem.Create
    "TDnDMultipleChoiceDropAreaItem", // TDnDDropAreaItem's constructor
    "TDnDMultipleChoiceAnswerItem",   // TMultipleChoiceAnswerItem.Create
    "TDnDMultipleChoiceQuestionItem", // TQuestionItem.Create
    "TOpenDateQuestionItem",
    "TCalendarImageItem",
    "TCalendarTextItem",
    "TDnDRankOptionButtonItem",
    "TDnDRankDropAreaItem",             // TDnDDropAreaItem's constructor
    "TDnDRankSingleChoiceQuestionItem", // TQuestionItem.Create
    "TDnDRankQuestionItem",             // TQuestionItem.Create
    "TDnDRankAnswerItem",               // TDrawingItem.Create
    "TMultipleImageContainerItem",
    "TMultipleImageItem",
    "TDownloadDocumentItem",
    "TAnalysisAnswerItem",       // TDrawingItem.Create
    "TAnalysisAnswerResultItem", // TDrawingItem.Create
    "TAnalysisQuestionItem",
    "TDiffDataQuestionItem",
    "TDiffDataAnswerItem",
    "TABQuestionItem",
    "TRecodedQuestionItem",
    "TRecodedAnswerItem",
    "TUploadQuestionItem",
    "TUploadAnswerItem",
    "TNavigationBarItem", // TContainerItem's constructor
    "TBlankItem",
    "TClassificationQuestionItem",
    "TClassificationAnswerItem",
    "TEmailQuestionLink", // without a question
}};

} // namespace

std::span<const std::string_view> DrawingItemClassNames() {
    return ItemClassNames;
}

} // namespace oxbrow
