/*
 * Builds pieces of JavaScript as plain strings: a document-ready wrapper, the set-up of a select2
 * list, and the code that gathers the current answers into one request string. The select2 builder
 * takes its sorter from the sorter builder; the others work on their own. Nothing is kept between
 * calls. Text arguments are pasted in unchanged, so quoting and escaping them for their place in
 * the script is the caller's part.
 */
#include "items/PageScripts.h"

#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/ItemSupport.h"
#include "styling/HtmlFragments.h"

namespace oxbrow {

std::string WrapDocumentReadyScript(std::string_view code) {
    return "<script type=\"text/javascript\">\r\njQuery(document).ready(function() {\r\n  " + std::string(code) +
           "\r\n});\r\n</script>\r\n";
}

std::string Select2SorterScript(int kind) {
    switch (kind) {
    // The comparator returns -1, 1 or 0 on the lower-cased texts, so "apple" comes before "Banana"
    // and texts differing only in case count as equal.
    case 1:
        return "function(data) {   return data.sort(function (a, b) { return a.text.toLowerCase() < "
               "b.text.toLowerCase() ? -1 : a.text.toLowerCase() > b.text.toLowerCase() ? 1 : 0; });}";
    case 2:
        return "function(data) {   return data.sort(function (a, b) { return a.text.toLowerCase() > "
               "b.text.toLowerCase() ? -1 : a.text.toLowerCase() < b.text.toLowerCase() ? 1 : 0; });}";
    default:
        return "function(data) { return data; }";
    }
}

// The open handler keeps the list's search field from taking the focus (no on-screen keyboard on
// tablets) by giving it a focus method that does nothing; a non-function there sends jQuery's
// focus trigger into endless recursion.
std::string Select2InitScript(std::string_view selector, std::string_view data, std::string_view placeholder,
                              int sorterKind) {
    const std::string s(selector);
    // The selector lands inside single quotes, so it must hold none itself, while the data and the
    // sorter go in as bare expressions. Only Internet Explorer defines documentMode; in other
    // browsers the last test is false and fireOnDisable is not called.
    return "jQuery('" + s + "').select2({ width: '100%', placeholder: \"" + std::string(placeholder) + "\", data : " +
           std::string(data) + ", sorter : " + Select2SorterScript(sorterKind) + " });\r\njQuery('" + s +
           "').on('select2:open', function(e) { jQuery('.select2-search__field').prop('focus', function() {}); });\r\n"
           "if(document.documentMode==9 || document.documentMode==10){ jQuery('" +
           s + "').fireOnDisable(); }\r\n";
}

std::string BuildFormParamsScript(const TObjectCollection& answers) {
    std::string reads;
    std::string params;
    for (int i = 0; i < answers.Count(); ++i) {
        const auto* answer = dynamic_cast<const TAnswerItem*>(answers.ObjectAt(i));
        if (answer == nullptr) {
            continue;
        }
        // This one id names the page element, the script variable and the posted parameter, so the
        // three cannot drift apart.
        const std::string e = GetItemElementID(QuestionIdOf(ParentQuestion(*answer)), answer->GetAnswerId());
        const std::string element = "document.getElementById('" + e + "')";
        const std::string variable = "tmp_" + e;
        // A control missing from the document reads as not chosen (or empty).
        if (IsItemOfClass(answer, "TSingleChoiceAnswerItem") || IsItemOfClass(answer, "TMultipleChoiceAnswerItem")) {
            reads += "  var " + variable + " = false; if (" + element + " != null) { " + variable + " = " + element +
                     ".checked; }\r\n";
        } else if (IsItemOfClass(answer, "TComboBoxForSCCQIItem")) {
            // The first matching branch decides. This list posts the option's value where
            // TComboBoxItem below posts its text, so an item that counted as both would post the
            // value.
            reads += "  var " + variable + " = -1; if (" + element + " != null && " + element +
                     ".selectedIndex >= 0) { " + variable + " = " + element + ".options[" + element +
                     ".selectedIndex].value; }\r\n";
        } else if (IsItemOfClass(answer, "TRatingContainerItem")) {
            // A selectedIndex of -1 is raised to 0 and so reads the first option; a list without
            // options leaves the empty string.
            reads += "  var " + variable + "_tmp = 0; var " + variable + " = ''; if (" + element + " != null) { " +
                     variable + "_tmp = " + element + ".selectedIndex; if (" + variable + "_tmp < 0) { " + variable +
                     "_tmp = 0; } if (" + element + ".options.length > 0) { " + variable + " = " + element +
                     ".options[" + variable + "_tmp].value; } }\r\n";
        } else if (IsItemOfClass(answer, "TComboBoxItem")) {
            reads += "  var " + variable + " = ''; if (" + element + " != null && " + element +
                     ".selectedIndex >= 0) { " + variable + " = " + element + ".options[" + element +
                     ".selectedIndex].text; }\r\n";
        } else if (IsItemOfClass(answer, "TTextBoxItem") || IsItemOfClass(answer, "TUploadAnswerItem")) {
            reads += "  var " + variable + " = ''; if (" + element + " != null) { " + variable + " = " + element +
                     ".value; }\r\n";
        } else {
            continue;
        }
        // With ids e1 and e2 the result is "e1=" + encodeURIComponent(tmp_e1), then on a new line
        // + "&e2=" + encodeURIComponent(tmp_e2).
        params += std::string(params.empty() ? "\"" : "\r\n+ \"&") + e + "=\" + encodeURIComponent(" + variable + ")";
    }
    // No control to read: nothing to post.
    if (params.empty()) {
        return "var Params = null;";
    }
    // The declarations must come first, because the Params expression uses their variables.
    return reads + "\r\n var Params=" + params + ";\r\n";
}

} // namespace oxbrow
