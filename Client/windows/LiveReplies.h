#pragma once
// The live replies of an open survey page: the posted control values a page script sends, the
// refresh reply (merge fields, condition-dependent questions, multiple images: JavaScript the page
// evaluates) and the cascading-filter reply (the options of the next levels of a cascading
// drop-down question, as JSON). Also the value of a merge field and the choice of a multiple
// image, which the page tags share.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Client/windows/AnswerStep.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TCascadingQuestionResultDTO;
class TDrawingItem;
class TFieldView;
class TPageItem;
class TRespondentStatus;
class TSurvey;

// The form-parameter text of a page script split at "&", every piece URL-decoded (percent escapes,
// "+" as a blank); pieces that do not begin with "Id_" are left out. EConvertError for a malformed
// percent escape.
TStringList ReadPostedFieldValues(std::string_view formParams);

// Writes the posted control values ("Id_" question "_" answer "=" value) into the status: the
// questions posted are cleared (upload questions excepted), then each value is stored by the kind
// of its answer item.
void ApplyPostedFieldValues(TRespondentStatus& status, const TStringList& fields, const TAnswerTables& tables);

// The display text of a merge field's column for the status, ready for the page (forScript: for a
// string of the refresh reply). A blank text shows the transparent picture.
std::string MergeFieldValueHtml(const TFieldView& column, std::string_view baseAddress, bool forScript,
                                const TSurvey* survey, TRespondentStatus& status, const TAnswerTables& tables);

// The picture of a multiple-image container for the status: the first candidate whose condition
// holds, else the default one (the last marked so); nullptr when none.
const TDrawingItem* ChooseMultipleImage(const TDrawingItem& container, const TRespondentStatus& status,
                                        const TAnswerTables& tables);

// The refresh reply for the page without its multiple images: the posted values into the copy,
// the merge fields' texts, the condition-dependent questions switched on or off, then
// "manageOverlaps();". The language key (the respondent's) chooses the merge fields' texts.
std::string BuildRefreshFieldsReply(TPageItem& page, TRespondentStatus& copy, const TStringList& fields,
                                    const TSurvey* survey, std::string_view languageKey, std::string_view baseAddress,
                                    const TAnswerTables& tables);

// The statements that show, for every multiple-image container of the page, its chosen picture
// (or the transparent one).
std::string BuildMultipleImagesScript(TPageItem& page, const TRespondentStatus& copy, std::string_view transparentImage,
                                      std::string_view baseAddress, const TAnswerTables& tables);

// The options of the level after the sender for the choices made so far, and the emptied later
// levels; success false with "No next sibling found" after the last level. The sender's
// cascading question raises its error for a sender it does not hold.
std::unique_ptr<TCascadingQuestionResultDTO> FilterCascadingQuestion(TRespondentStatus& copy,
                                                                     const TStringList& fields,
                                                                     const TDrawingItem& sender,
                                                                     const TAnswerTables& tables);

} // namespace oxbrow
