#pragma once
// The header object that nearly every service operation takes first, under the parameter name
// "pSec". It goes out with every call and the reply's header replaces it, so after each call the
// client holds the server's transaction number and error number.
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

// XML type of the header on the wire.
inline constexpr std::string_view SecureXmlNamespace = "urn:Secure";
inline constexpr std::string_view SecureXmlTypeName = "TSecure";

class TSecure {
public:
    // The fields travel as the elements of the structure, in this order.
    int32_t IDUserAccount = 0; // the logged-in account; 0 before login
    int32_t TransNum = 0;      // the last transaction number the server issued
    std::u16string Hash;       // the call hash
    int32_t ErrorNo = 0;       // set by the server; 0 when the call succeeded
    std::string ErrorMessage;  // the server's error text (code-page bytes)
    std::string ServerDate;    // the server's date (code-page bytes)

    bool operator==(const TSecure&) const = default;
};

} // namespace oxbrow
