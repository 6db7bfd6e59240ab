#pragma once
// One value of a service call: a parameter or a result, of one of the wire's value types.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "Commun/Stream.h"
#include "Commun/StringList.h"
#include "session/ServiceOperations.h"

namespace oxbrow {

class TSoapValue {
public:
    TSoapValue() = default; // no value (stNone): a result of nothing, or an out parameter not yet returned
    TSoapValue(int32_t value) : value_(value) {}
    TSoapValue(bool value) : value_(value) {}
    TSoapValue(double value) : value_(value) {}
    TSoapValue(std::string text) : value_(std::move(text)) {} // code-page text
    TSoapValue(const char* text) : value_(std::string(text)) {}
    TSoapValue(TBytes bytes) : value_(std::move(bytes)) {}
    TSoapValue(std::vector<int32_t> integers) : value_(std::move(integers)) {}
    TSoapValue(TStringList texts) : value_(std::move(texts)) {}

    // The empty value of a type: 0, "", false, 0.0, no bytes, empty arrays.
    static TSoapValue EmptyOf(TSoapType type);

    TSoapType Type() const { return static_cast<TSoapType>(value_.index()); }

    // The value; Exception when it is of another type.
    int32_t Integer() const;
    bool Boolean() const;
    double Float() const;
    const std::string& Text() const;
    const TBytes& Bytes() const;
    const std::vector<int32_t>& IntegerArray() const;
    const TStringList& TextArray() const;

    bool operator==(const TSoapValue&) const = default;

private:
    // The alternatives stand in the order of TSoapType.
    std::variant<std::monostate, int32_t, std::string, bool, double, TBytes, std::vector<int32_t>,
                 TStringList>
        value_;
};

// The values of a call's parameters after the header, in the operation's order.
using TSoapValues = std::vector<TSoapValue>;

} // namespace oxbrow
