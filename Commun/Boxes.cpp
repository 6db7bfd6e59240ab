/*
 * Gives the boxes their class names and a text box its UTF-8 and HTML forms, the second built from
 * the first, and searches integer arrays from front to back.
 */
#include "Commun/Boxes.h"

#include <algorithm>

#include "Commun/CodePage.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

std::string TStringObject::ClassName() const {
    return "TStringObject";
}

std::string TStringObject::UTF8Text() const {
    return WideToUtf8(Text);
}

std::string TStringObject::HtmlUTF8Text() const {
    return EncodeHtmlEntities(UTF8Text());
}

std::string TIntegerObject::ClassName() const {
    return "TIntegerObject";
}

bool IntegerInArray(int32_t value, std::span<const int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace oxbrow
