#pragma once
// Boxes that let a single value sit in the model's containers, the exception of the integer
// containers, and a membership test on integer arrays.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"

namespace oxbrow {

// One wide text.
class TStringObject : public TModelObject {
public:
    TStringObject() = default;
    explicit TStringObject(std::u16string text) : Text(std::move(text)) {}

    std::string ClassName() const override;

    std::string UTF8Text() const;
    // The UTF-8 text with the double quote, "<" and ">" written as entities.
    std::string HtmlUTF8Text() const;

    std::u16string Text;
};

// One signed 32-bit integer.
class TIntegerObject : public TModelObject {
public:
    explicit TIntegerObject(int32_t value = 0) : Value(value) {}

    std::string ClassName() const override;

    int32_t Value;
};

// A failed lookup in the integer containers.
class TElementNotFoundException : public Exception {
public:
    using Exception::Exception;
};

bool IntegerInArray(int32_t value, std::span<const int32_t> values);

} // namespace oxbrow
