#pragma once
// Script texts of the local survey server's answers: the request-object function of the header
// script, the JSON string escape of the live replies, and the script that turns a single-choice
// combo question into a select2 list with its options, its change handler and its chosen value.
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

class TDrawingItem;
class TIntegerList;
class TObjectCollection;
class TRespondentStatus;

// For each level in order that has answers in the status, its first chosen answer id.
TIntegerList GetSelectedComboAnswers(const TObjectCollection& levels, TRespondentStatus& status);

// The JavaScript function CreateXMLHttpRequest: XMLHttpRequest, else the two ActiveX objects,
// else an alert and null. Ends with "} // -->".
std::string GetXMLHttpRequestScript();

// Backspace, tab, line feed, form feed, carriage return, '"', '/' and '\' become their JSON
// escapes (\b \t \n \f \r \" \/ \\); every other character stays.
std::string EscapeJSONString(std::string_view text);

// "jQuery('" selector "').val('" value "').trigger('change.select2');" CR LF.
std::string Select2SetValueScript(std::string_view selector, std::string_view value);
// Nothing for empty code; else a jQuery "change" handler on the selector running the code.
std::string Select2OnChangeScript(std::string_view selector, std::string_view code);

// The document-ready script of a single-choice combo question: select2 on its list with the
// question's options (in cascading drop-downs, the options the chosen answers of the earlier levels
// allow, none while one of them is not chosen), the change handler (the cascading filter request
// for the later levels, then the page refresh) and the chosen answer as a "<#selected>" tag for the
// next tag pass. Empty for an item that is no single-choice combo question.
std::string ComboBoxQuestionScript(const TDrawingItem& question, int32_t comboAnswerID, TRespondentStatus& status,
                                   bool inCascadingDropdowns, bool withChangeEvent);

} // namespace oxbrow
