/*
 * Builds the empty value for a given type and reads a value back by type. Each reader hands Get
 * the C++ type it expects and its TSoapType; the C++ type decides the match, and the two TSoapType
 * values only word the error.
 */
#include "session/SoapValue.h"

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

// Nothing is converted: a value built from the integer 5 throws on Float() instead of giving 5.0.
// The reference points into the variant, so it must not outlive the value.
template <typename T> const T& Get(const auto& value, TSoapType wanted, TSoapType actual) {
    if (const T* held = std::get_if<T>(&value))
        return *held;
    throw Exception("Service value of type " + std::string(SoapTypeName(actual)) + " read as " +
                    std::string(SoapTypeName(wanted)));
}

} // namespace

TSoapValue TSoapValue::EmptyOf(TSoapType type) {
    switch (type) {
    case stNone:
        return TSoapValue();
    case stInteger:
        return TSoapValue(int32_t{0});
    case stText:
        return TSoapValue(std::string());
    case stBoolean:
        return TSoapValue(false);
    case stFloat:
        return TSoapValue(0.0);
    case stBytes:
        return TSoapValue(TBytes());
    case stIntegerArray:
        return TSoapValue(std::vector<int32_t>());
    case stTextArray:
        return TSoapValue(TStringList());
    }
    // Reached for a type the switch does not list; it yields no value, not an error.
    return TSoapValue();
}

int32_t TSoapValue::Integer() const {
    return Get<int32_t>(value_, stInteger, Type());
}

bool TSoapValue::Boolean() const {
    return Get<bool>(value_, stBoolean, Type());
}

double TSoapValue::Float() const {
    return Get<double>(value_, stFloat, Type());
}

const std::string& TSoapValue::Text() const {
    return Get<std::string>(value_, stText, Type());
}

const TBytes& TSoapValue::Bytes() const {
    return Get<TBytes>(value_, stBytes, Type());
}

const std::vector<int32_t>& TSoapValue::IntegerArray() const {
    return Get<std::vector<int32_t>>(value_, stIntegerArray, Type());
}

const TStringList& TSoapValue::TextArray() const {
    return Get<TStringList>(value_, stTextArray, Type());
}

} // namespace oxbrow
