#pragma once
// The operations of the survey service as data: for each one, in declaration order, whether it
// takes the header first, its parameters after the header and its result.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace oxbrow {

// The value types that cross the service. stNone is the result of an operation that returns
// nothing.
enum TSoapType : uint8_t {
    stNone,
    stInteger, // 32-bit signed
    stText,    // code-page text, UTF-8 in the envelope
    stBoolean,
    stFloat, // 64-bit
    stBytes, // Base64 in the envelope
    stIntegerArray,
    stTextArray,
};

enum TParamDirection : uint8_t {
    pdIn,    // sent only
    pdOut,   // returned only
    pdInOut, // sent and returned
};

struct TServiceParameter {
    std::string_view Name;
    TSoapType Type;
    TParamDirection Direction = pdIn;
};

struct TServiceOperation {
    std::string_view Name;
    bool HasHeader; // takes the TSecure header first, as "pSec", passed in and out
    std::span<const TServiceParameter> Parameters;
    TSoapType Result;
};

inline constexpr std::string_view JaxelServerInterfaceName = "IJaxelServer_5_13";
inline constexpr std::string_view JaxelServerNamespace = "urn:JaxelServer_5_13Intf-IJaxelServer_5_13";
inline constexpr std::string_view JaxelServerActionPattern =
    "urn:JaxelServer_5_13Intf-IJaxelServer_5_13#%operationName%";
inline constexpr std::string_view SecureParameterName = "pSec";

// Every operation, in declaration order.
std::span<const TServiceOperation> ServiceOperations();
// The operation of that exact name, or nullptr.
const TServiceOperation* FindServiceOperation(std::string_view name);
// The SOAP action of an operation: the action pattern with the operation's name in it.
std::string SoapActionOf(std::string_view operation);
// "integer", "text", ... for messages.
std::string_view SoapTypeName(TSoapType type);

} // namespace oxbrow
