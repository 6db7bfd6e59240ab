#pragma once
// The session's exceptions: one class per error number the survey server reports in the header.
#include <string>

#include "Commun/Exception.h"

namespace oxbrow {

// Base of the session errors. The message can be rewritten before the error is raised again.
class TCMException : public Exception {
public:
    explicit TCMException(const std::string& message) : Exception(message), message_(message) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    virtual const char* ClassName() const { return "TCMException"; }

private:
    std::string message_;
};

#define OXBROW_TCM_EXCEPTION(Name)                                                                 \
    class Name : public TCMException {                                                             \
    public:                                                                                        \
        using TCMException::TCMException;                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    };

OXBROW_TCM_EXCEPTION(TCMLockedAccount)
OXBROW_TCM_EXCEPTION(TCMAdminLockedAccount)
OXBROW_TCM_EXCEPTION(TCMNotAllowedUAType)
OXBROW_TCM_EXCEPTION(TCMUserAccountDeleted)
OXBROW_TCM_EXCEPTION(TCMExpiredAccount)
OXBROW_TCM_EXCEPTION(TCMMaxConnexionsReached)
OXBROW_TCM_EXCEPTION(TCMBadHashException)
// The server refused the request's signature: the signing key is not the server's. Never retried.
OXBROW_TCM_EXCEPTION(TCMSignatureRefused)

#undef OXBROW_TCM_EXCEPTION

// The survey was unlocked on the server; not a session error.
class UnlockedFromSruveyException : public Exception {
public:
    using Exception::Exception;
};

// The server does not know the user; not a session error.
class NotRealUserException : public Exception {
public:
    using Exception::Exception;
};

// The message of a reply whose signature does not verify.
inline constexpr const char* ModifiedRequestMessage = "SOAP request was modified between client and server";
// The message of TCMSignatureRefused, followed by the server's reason.
inline constexpr const char* SignatureRefusedMessage = "The server refused the request's signature: ";

} // namespace oxbrow
