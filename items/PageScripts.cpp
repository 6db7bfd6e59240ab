#include "items/PageScripts.h"

namespace oxbrow {

std::string WrapDocumentReadyScript(std::string_view code) {
    return "<script type=\"text/javascript\">\r\n$(document).ready(function() {\r\n  " + std::string(code) +
           "\r\n});\r\n</script>\r\n";
}

std::string Select2SorterScript(int kind) {
    switch (kind) {
    case 1:
        return "function(data) { return data.sort(function(a, b) { var x = a.text.toLowerCase(), y = "
               "b.text.toLowerCase(); return x < y ? -1 : (x > y ? 1 : 0); }); }";
    case 2:
        return "function(data) { return data.sort(function(a, b) { var x = a.text.toLowerCase(), y = "
               "b.text.toLowerCase(); return x < y ? 1 : (x > y ? -1 : 0); }); }";
    default:
        return "function(data) { return data; }";
    }
}

std::string Select2InitScript(std::string_view selector, std::string_view data, std::string_view placeholder,
                              int sorterKind) {
    const std::string s(selector);
    return "$('" + s + "').select2({ width: '100%', placeholder: \"" + std::string(placeholder) + "\", data : " +
           std::string(data) + ", sorter : " + Select2SorterScript(sorterKind) + " });\r\n$('" + s +
           "').on('select2:open', function(e) { $('.select2-search__field').prop('focus', false); });\r\n"
           "if(document.documentMode==9 || document.documentMode==10){ $('" +
           s + "').fireOnDisable(); }\r\n";
}

} // namespace oxbrow
