#pragma once
// The workstation's client information "OXI.srz": the toolbar theme, the keyboard choice and the
// accounts known on this workstation, each with its opened store object once it is opened.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "session/UserAccountBackupPort.h"

namespace oxbrow {

// One known account. Its tag form is a property list: "I" the account id, "IR" its root number
// R, "L" its login, "LR" the login of its active account. The opened store object is not saved.
class TUAInfo : public TModelObject, public IEncodedSerializable {
public:
    // With a store object: "I", "IR" and "L" from its account, "LR" from its active account.
    TUAInfo(std::string dataFolder, std::unique_ptr<IUserAccountBackup> accountBackup);

    std::string ClassName() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string DataFolder;
    std::unique_ptr<IUserAccountBackup> AccountBackup; // none until the account is opened
    int32_t I = 0;
    int32_t IR = 0;
    std::string L;
    std::string LR;
};

// What TOxbrowInfo::LoadOrRecover found.
struct TClientInfoRecovery {
    bool Damaged = false; // "OXI.srz" could not be read: the list was made from the data folder
    std::string Reason;   // the reading's failure
    std::string KeptAs;   // the full name the damaged file now has ("" when it could not be moved)
};

// Tag form: a property list with "I" true (an account list follows), "C" the theme and "K" the
// keyboard choice; a coded count; then each known account as its coded key (R in decimal) and
// its TUAInfo. A list without "I" true leaves the known accounts as they are.
class TOxbrowInfo : public TModelObject, public IEncodedSerializable {
public:
    explicit TOxbrowInfo(std::string dataFolder);

    std::string ClassName() const override;

    // Reads "OXI.srz" of the data folder when it exists; a refused file changes nothing.
    void LoadFromFile();
    // LoadFromFile; a file that cannot be read is kept aside under a name of its own ("OXI.srz"
    // followed by ".damaged", then a number when that name is taken), the theme and the keyboard
    // choice go back to their defaults, and the known accounts become those whose account files
    // are in the data folder (the stores of linked accounts, listed by another of them and
    // without surveys, are left out). Raises only what reading the account files cannot.
    TClientInfoRecovery LoadOrRecover();
    // Writes "NEW-OXI.srz" for the next commit; raises when it cannot be written.
    void SaveToFile() const;
    // True when an opened known account has pending status logs.
    bool HasUnsyncedAnswers() const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string DataFolder;
    int32_t C = 1;   // toolbar theme
    int32_t K = 999; // keyboard choice: 999 never asked, -1 on-screen keyboard, 0 physical keyboard
    TObjectCollection Accounts{1}; // TUAInfo, owned, keyed by R in decimal

private:
    bool fAccountsRead = false; // the last read form held the account list (I)
};

// info->HasUnsyncedAnswers(); false for no object.
bool HasUnsyncedAnswers(const TOxbrowInfo* info);

} // namespace oxbrow
