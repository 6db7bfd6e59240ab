#include "session/OxbrowInfo.h"

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {

namespace {
constexpr int ClientInfoBufferSize = 1024;
}

// ---- TUAInfo ----------------------------------------------------------------------------------

TUAInfo::TUAInfo(std::string dataFolder, std::unique_ptr<IUserAccountBackup> accountBackup)
    : DataFolder(std::move(dataFolder)), AccountBackup(std::move(accountBackup)) {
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
    I = properties.GetInteger("I", 0);
    IR = properties.GetInteger("IR", 0);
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
    if (StoreFileSystem().FileExists(path))
        LoadEncodedObjectFromFile(path, *this, ClientInfoBufferSize);
}

void TOxbrowInfo::SaveToFile() const {
    // A new version: the commit that swaps it in puts its bytes and its name on the disk. The
    // whole save is tried once more after an error; an error of the second try is raised.
    const std::string path = DataFolder + NewVersionName(ClientInfoFileName);
    const auto save = [&] {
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
    writer.WriteCodedString(IntToStr(Accounts.Count()));
    for (int i = 0; i < Accounts.Count(); ++i) {
        writer.WriteCodedString(Accounts.KeyAt(i));
        static_cast<const TUAInfo*>(Accounts.ObjectAt(i))->SaveToWriter(writer);
    }
}

void TOxbrowInfo::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    C = properties.GetInteger("C", 1);
    K = properties.GetInteger("K", 999);
    if (!properties.GetBoolean("I", false))
        return;
    Accounts.Clear();
    const int32_t count = StrToInt(reader.ReadCodedString());
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto account = std::make_unique<TUAInfo>(DataFolder, nullptr);
        account->LoadFromReader(reader);
        Accounts.Add(std::move(key), account.get());
        account.release();
    }
}

bool HasUnsyncedAnswers(const TOxbrowInfo* info) {
    return info != nullptr && info->HasUnsyncedAnswers();
}

} // namespace oxbrow
