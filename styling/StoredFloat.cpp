/*
 * Converts numbers to and from stored text; for reading, "." and "," are both replaced by the
 * process separator, so where that is "," the text "1.5" is tried as "1,5".
 */
#include "styling/StoredFloat.h"

#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

std::string WithProcessSeparator(std::string_view text) {
    std::string normal(text);
    const char separator = FormatSettings().DecimalSeparator;
    for (char& c : normal) {
        if (c == '.' || c == ',') {
            c = separator;
        }
    }
    return normal;
}

} // namespace

std::string StoredFloatToText(double value) {
    return FloatToStr(value);
}

bool TryStoredTextToFloat(std::string_view text, double& value) {
    // The text as it stands is tried only when the changed form does not convert.
    return TryStrToFloat(WithProcessSeparator(text), value) || TryStrToFloat(text, value);
}

double StoredTextToFloat(std::string_view text) {
    double value = 0;
    if (TryStoredTextToFloat(text, value)) {
        return value;
    }
    return StrToFloat(text); // raises the conversion error naming the stored text
}

} // namespace oxbrow
