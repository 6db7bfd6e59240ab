/*
 * Keeps the list of known accounts in a coded file and, when that file cannot be read, makes the
 * list again from the account files of the data folder. Reads go into locals or a second object
 * first, and the live fields change only afterwards, so a failed read leaves them as they were.
 * SaveToFile writes under the new-version name while LoadFromFile reads the plain one, so a save
 * shows up in a load only after a commit. Store objects of opened accounts live on the list
 * entries in memory, and every entry made by a read or a recovery starts without one.
 */
#include "session/OxbrowInfo.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"
#include "session/StoreFiles.h"

namespace oxbrow {

namespace {
constexpr int ClientInfoBufferSize = 1024;
}

// ---- TUAInfo ----------------------------------------------------------------------------------

TUAInfo::TUAInfo(std::string dataFolder, std::unique_ptr<IUserAccountBackup> accountBackup)
    : DataFolder(std::move(dataFolder)), AccountBackup(std::move(accountBackup)) {
    // The four values are copied once, here. Entries made without a store object keep 0 and empty
    // strings until the caller or LoadFromReader fills them.
    if (AccountBackup) {
        I = AccountBackup->AccountID();
        IR = AccountBackup->RootNumber();
        L = AccountBackup->Login();
        LR = AccountBackup->ActiveAccountLogin();
    }
}

std::string TUAInfo::ClassName() const {
    return "TUAInfo";
}

void TUAInfo::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", I);
    properties.SetInteger("IR", IR);
    properties.SetString("L", L);
    properties.SetString("LR", LR);
    properties.SaveToWriter(writer);
}

void TUAInfo::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t i = properties.GetInteger("I", 0);
    const int32_t ir = properties.GetInteger("IR", 0);
    I = i;
    IR = ir;
    L = properties.GetString("L", "");
    LR = properties.GetString("LR", "");
}

// ---- TOxbrowInfo ------------------------------------------------------------------------------

TOxbrowInfo::TOxbrowInfo(std::string dataFolder) : DataFolder(std::move(dataFolder)) {}

std::string TOxbrowInfo::ClassName() const {
    return "TOxbrowInfo";
}

void TOxbrowInfo::LoadFromFile() {
    const std::string path = DataFolder + ClientInfoFileName;
    // A missing file is no error: the present values stay, and LoadOrRecover reports no damage.
    if (!StoreFileSystem().FileExists(path))
        return;
    // Read aside: the file's form is checked to its end only after the body was read.
    TOxbrowInfo read(DataFolder);
    LoadEncodedObjectFromFile(path, read, ClientInfoBufferSize);
    C = read.C;
    K = read.K;
    // The theme and keyboard choice are taken even from a form without an account list; only the
    // accounts then stay.
    if (!read.fAccountsRead)
        return;
    Accounts.Clear();
    Accounts.TakeAll(read.Accounts);
}

namespace {

// R of a current account file's name ("UA7.srz"), else -1.
int32_t AccountFileRoot(const std::string& name) {
    const std::string prefix = AccountFilePrefix;
    const std::string extension = StoreFileExtension;
    // The size test comes first because it keeps the later subtractions from wrapping below zero.
    // It also demands at least one character between prefix and extension, so "UA.srz" gives -1.
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // Nine digits reach at most 999999999, which fits an int32_t, so the conversion cannot
    // overflow. Signs are refused too, which keeps -1 free to mean "no account file".
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return static_cast<int32_t>(std::stol(digits));
}

// What one account file contributes, held until all files are read, because a link to it may stand
// in a later file.
struct TStoredAccount {
    int32_t I = 0, R = 0;
    std::string L, LR;
    std::vector<int32_t> Linked; // the accounts whose address books it shares
    bool HasSurveys = false;
};

} // namespace

TClientInfoRecovery TOxbrowInfo::LoadOrRecover() {
    TClientInfoRecovery recovery;
    try {
        LoadFromFile();
        return recovery;
    } catch (const std::exception& e) {
        recovery.Damaged = true;
        recovery.Reason = e.what();
    }
    RootLog(TLogLevel::Error, "The client information " + DataFolder + ClientInfoFileName +
                                  " cannot be read: " + recovery.Reason);
    TStoreFileSystem& files = StoreFileSystem();
    const std::string damaged = DataFolder + ClientInfoFileName;
    // Tries "OXI.srz.damaged", then "OXI.srz.damaged2" up to "OXI.srz.damaged100", and stops at
    // the first rename that works. If none does, KeptAs stays empty and the recovery still goes
    // on.
    for (int n = 1; n <= 100 && recovery.KeptAs.empty(); ++n) {
        const std::string aside = damaged + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        if (!files.FileExists(aside) && files.RenameFile(damaged, aside)) {
            files.FlushFolder(DataFolder);
            recovery.KeptAs = aside;
        }
    }
    // The failed load left the old values in place, so the defaults have to be set explicitly.
    C = 1;
    K = 999;
    Accounts.Clear();
    const std::vector<std::string> names = files.ListFiles(DataFolder);
    std::vector<TStoredAccount> found;
    std::set<int32_t> linked;
    for (const std::string& name : names) {
        const int32_t R = AccountFileRoot(name);
        if (R < 0)
            continue;
        TStoredAccount stored;
        try {
            TUserAccount account;
            ReadStoreFile(DataFolder + name, [&](TAnsiDecodeReader& reader) { account.LoadFromReader(reader); });
            stored.I = account.Settings.I;
            stored.R = R;
            stored.L = account.Settings.L;
            // The id and login come from the account itself, but LR and the links come from its
            // active account.
            const TUserAccount& active = account.GetActiveAccount();
            stored.LR = active.Settings.L;
            for (int i = 0; i < active.SharedAddressBooks.Count(); ++i)
                stored.Linked.push_back(std::atoi(active.SharedAddressBooks.KeyAt(i).c_str()));
        } catch (const std::exception& e) {
            // Listed all the same: opening it says what is wrong, and it can be deleted.
            RootLog(TLogLevel::Warn, "The account file " + name + " cannot be read: " + e.what());
            // The id in the file may not have been read, so the root number from the name serves
            // for both: "UA7.srz" gives I 7 and R 7.
            stored.I = stored.R = R;
        }
        // The closing "-" keeps root 7 from claiming the survey files of root 70.
        const std::string surveys = SurveyFilePrefix + std::to_string(R) + "-";
        for (const std::string& other : names)
            stored.HasSurveys |= other.compare(0, surveys.size(), surveys) == 0;
        // The links are collected before the move below, which takes them out of this object.
        linked.insert(stored.Linked.begin(), stored.Linked.end());
        found.push_back(std::move(stored));
    }
    for (const TStoredAccount& stored : found) {
        // If account 5 links to 7 and 7 has no survey files, 7 is left out; with a survey file it
        // is listed. An account nobody links to is listed in either case.
        if (!stored.HasSurveys && linked.count(stored.R) > 0)
            continue;
        auto account = std::make_unique<TUAInfo>(DataFolder, nullptr);
        account->I = stored.I;
        account->IR = stored.R;
        account->L = stored.L;
        account->LR = stored.LR;
        // The key must be R in decimal, as in the saved form. The collection owns the entry from
        // here on.
        Accounts.Add(std::to_string(stored.R), account.release());
    }
    // The new list exists only in memory until SaveToFile and a commit follow.
    return recovery;
}

void TOxbrowInfo::SaveToFile() const {
    // A new version: the commit that swaps it in puts its bytes and its name on the disk. The
    // whole save is tried once more after an error; an error of the second try is raised.
    const std::string path = DataFolder + NewVersionName(ClientInfoFileName);
    const auto save = [&] {
        // Created inside the lambda, so the second try starts with a new stream after the first
        // has been destroyed.
        TAtomicFileStream file(path);
        SaveToWriterObject(file, *this, ClientInfoBufferSize);
        file.Commit(TCommitSync::csNone);
    };
    try {
        save();
    } catch (const std::exception&) {
        save();
    }
}

bool TOxbrowInfo::HasUnsyncedAnswers() const {
    for (int i = 0; i < Accounts.Count(); ++i) {
        const auto* account = static_cast<const TUAInfo*>(Accounts.ObjectAt(i));
        // An account that is not opened has no store object to ask and counts as having nothing
        // pending.
        if (account && account->AccountBackup && account->AccountBackup->HasPendingLogs())
            return true;
    }
    return false;
}

void TOxbrowInfo::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("I", true);
    properties.SetInteger("C", C);
    properties.SetInteger("K", K);
    properties.SaveToWriter(writer);
    // The count goes before the entries because LoadFromReader uses it to know how many key and
    // account pairs to read. The order here and there must stay the same.
    writer.WriteCodedString(IntToStr(Accounts.Count()));
    for (int i = 0; i < Accounts.Count(); ++i) {
        writer.WriteCodedString(Accounts.KeyAt(i));
        static_cast<const TUAInfo*>(Accounts.ObjectAt(i))->SaveToWriter(writer);
    }
}

void TOxbrowInfo::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read aside: the numbers and the accounts change only once the whole form was read.
    const int32_t c = properties.GetInteger("C", 1);
    const int32_t k = properties.GetInteger("K", 999);
    const bool withAccounts = properties.GetBoolean("I", false);
    // Owns the entries while reading, so an error at the third account frees the first two.
    std::vector<std::pair<std::string, std::unique_ptr<TUAInfo>>> read;
    if (withAccounts) {
        // A count of 0 is a valid list and empties the known accounts, unlike a form without "I",
        // which keeps them.
        const int32_t count = StrToInt(reader.ReadCodedString());
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto account = std::make_unique<TUAInfo>(DataFolder, nullptr);
            account->LoadFromReader(reader);
            read.emplace_back(std::move(key), std::move(account));
        }
    }
    C = c;
    K = k;
    // Tells LoadFromFile whether an empty list means no accounts or no list in the form.
    fAccountsRead = withAccounts;
    if (!withAccounts)
        return;
    // The old entries go together with their opened store objects; the new ones have none.
    Accounts.Clear();
    for (auto& [key, account] : read)
        Accounts.Add(std::move(key), account.release());
}

bool HasUnsyncedAnswers(const TOxbrowInfo* info) {
    return info != nullptr && info->HasUnsyncedAnswers();
}

} // namespace oxbrow
