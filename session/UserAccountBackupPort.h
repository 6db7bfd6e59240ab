#pragma once
// What the client information asks of an opened account's store object: the account's identity
// for its entry in the list of known accounts, and whether answers wait to be sent.
#include <cstdint>
#include <string>

namespace oxbrow {

class IUserAccountBackup {
public:
    virtual ~IUserAccountBackup() = default;
    virtual int32_t AccountID() const = 0;              // the account's "I"
    virtual int32_t RootNumber() const = 0;             // its "R"
    virtual std::string Login() const = 0;              // its "L"
    virtual std::string ActiveAccountLogin() const = 0; // "L" of its active account
    // True when a survey has a campaign whose pending status log has entries.
    virtual bool HasPendingLogs() const = 0;
};

} // namespace oxbrow
