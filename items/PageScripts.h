#pragma once
// Script builders of the served pages that the page items write into their HTML.
#include <string>
#include <string_view>

namespace oxbrow {

// "<script type="text/javascript">" CR LF "jQuery(document).ready(function() {" CR LF "  " code CR LF
// "});" CR LF "</script>" CR LF.
std::string WrapDocumentReadyScript(std::string_view code);

// The sorter function of a select2 list: 1 ascending and 2 descending by lower-cased text, any
// other kind the list as it is ("function(data) { return data; }").
std::string Select2SorterScript(int kind);

// Starts select2 on the selector's element with the data (a JSON array), the placeholder (UTF-8,
// written inside double quotes) and the sorter kind, keeps the search field from taking the focus
// when the list opens, and fires the disable handler on the old browsers that need it.
std::string Select2InitScript(std::string_view selector, std::string_view data, std::string_view placeholder,
                              int sorterKind);

class TObjectCollection;

// Declares, for every answer control of the collection, a variable "tmp_" + its element id
// holding its current value (the checked state of option buttons and check boxes, the chosen
// option's value of a single-choice list (-1 without one) and of a rating list (its first option
// without one), the chosen option's text of a free combo box, the value of text boxes and upload
// fields; other items declare nothing), then the variable Params: "id=" and the URI-encoded value
// of each, joined by "&". "var Params = null;" when there is no such control.
std::string BuildFormParamsScript(const TObjectCollection& answers);

} // namespace oxbrow
