#pragma once
// Script builders of the served pages that the page items write into their HTML.
#include <string>
#include <string_view>

namespace oxbrow {

// "<script type="text/javascript">" CR LF "$(document).ready(function() {" CR LF "  " code CR LF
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

// Reads the current value of the control of every answer item of the collection into a variable
// "tmp_" + the control's element id (the checked state of option buttons and check boxes, the
// selected index of rating containers, the value of every other control), then builds the
// variable Params, the id=value pairs of those controls, URL-encoded and joined by "&". Empty
// when the collection holds no answer.
std::string BuildFormParamsScript(const TObjectCollection& answers);

} // namespace oxbrow
