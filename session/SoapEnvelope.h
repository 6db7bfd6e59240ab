#pragma once
// The SOAP 1.1 envelopes of the survey service, RPC style with SOAP encoding: the request of one
// call and the reading of its reply. Replies come from outside: they are read under size, element
// and depth limits, without any document type or entity of their own, and a reply that is not
// what the operation returns raises ESOAPEnvelopeError.
#include <cstddef>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "session/Secure.h"
#include "session/ServiceOperations.h"
#include "session/SoapValue.h"

namespace oxbrow {

// A SOAP fault sent by the server. The message is the fault string.
class ERemotableException : public Exception {
public:
    ERemotableException(const std::string& faultString, std::string faultCode, std::string faultActor,
                        std::string faultDetail)
        : Exception(faultString), FaultCode(std::move(faultCode)), FaultActor(std::move(faultActor)),
          FaultDetail(std::move(faultDetail)) {}
    std::string FaultCode;
    std::string FaultActor;
    std::string FaultDetail; // the text of the detail element
};

// A reply that cannot be read as the operation's reply (not well-formed, too large or too deep,
// not a SOAP envelope, the wrong operation, a missing or malformed value).
class ESOAPEnvelopeError : public Exception {
public:
    using Exception::Exception;
};

struct TSoapReaderLimits {
    size_t MaxBytes = size_t{256} << 20; // the whole reply
    size_t MaxElements = size_t{4} << 20;
    size_t MaxDepth = 32; // element nesting, the envelope counting as 1
};

// The request of one call as UTF-8 XML, on one line: the operation's element in the service's
// namespace holds the header as "pSec" (when the operation takes one) and then every parameter
// that is sent (in and in-out), in the operation's order. params holds a value for every
// parameter after the header; out parameters may be left empty. Exception when the header's
// presence, the number of values or the type of a sent value does not fit the operation.
std::string WriteSoapRequest(const TServiceOperation& operation, const TSecure* header,
                             const TSoapValues& params);

struct TSoapReply {
    TSecure Header;     // the reply's header (operations that take one)
    TSoapValue Result;  // stNone for an operation without a result
    TSoapValues Params; // the returned out and in-out parameters at their positions; the others stNone
};

// Reads the reply to one call. A fault raises ERemotableException; anything else that is not the
// operation's reply raises ESOAPEnvelopeError. The header, the result and every out and in-out
// parameter must be present; a value marked nil reads as its type's empty value. Values may be
// written in place or as references to independent elements of the body.
TSoapReply ReadSoapReply(const TServiceOperation& operation, std::string_view xml,
                         const TSoapReaderLimits& limits = {});

// The envelope as it may go into a trace: its elements, numbers and truth values as they are, and
// every other value (texts, binary data, the call's hash) replaced by "[N bytes]", so that no
// password, key, answer or address book reaches a log. An envelope that is no XML gives only its size.
std::string SoapTraceText(std::string_view envelope);

} // namespace oxbrow
