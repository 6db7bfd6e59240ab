/*
 * Saves and loads user accounts as a property list of settings and flags, followed by the bodies
 * that those flags announce. The bodies carry no tags of their own, so SaveToWriter and
 * LoadFromReader must keep the same order. Loading reads everything into temporaries and changes
 * the account only once all of it has been read, so a read that throws leaves the account as it
 * was. Root accounts carry three lists of further accounts, the others their allowed surveys and
 * campaigns, and both may hold a linked account, so loading recurses under a depth limit.
 */
#include "respondents/UserAccount.h"

#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "respondents/AddressBook.h"
#include "respondents/ServerRecordLists.h"
#include "respondents/SurveyFolders.h"
#include "respondents/SurveyHeaders.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

using S = TUserAccountSettings;

// One tagged scalar: the member and the value a missing tag reads as.
struct TTagRow {
    const char* Tag;
    // The alternative held gives the member's type, and with it the property call that std::visit
    // picks when saving and loading.
    std::variant<int32_t S::*, bool S::*, std::string S::*, uint8_t S::*> Member;
    // Serves the integer, byte and boolean members; for a boolean, anything but 0 means true.
    int32_t AbsentNumber = 0;
    // Used by the string members only.
    const char* AbsentText = "";
};

TTagRow Int(const char* tag, int32_t S::*member, int32_t absent = 0) {
    return {tag, member, absent, ""};
}
// An absent value of true is stored as -1, and the loader tests it only against 0.
TTagRow Bool(const char* tag, bool S::*member, bool absent = false) {
    return {tag, member, absent ? -1 : 0, ""};
}
TTagRow Text(const char* tag, std::string S::*member, const char* absent = "") {
    return {tag, member, 0, absent};
}
// Byte members have no choice of default: a missing tag reads as 0.
TTagRow Small(const char* tag, uint8_t S::*member) {
    return {tag, member, 0, ""};
}

// The plain scalars; R, CN, NSP, CDU, FDU, CS, CSS, FCU, FRU and SM have rules of their own.
const std::vector<TTagRow>& TagRows() {
    // The table drives saving and loading alike, so a new row is enough to make a plain setting
    // persistent. Its tag must differ from the flags that SaveToWriter puts into the same property
    // list, such as "A", "C", "V" or "K". The last argument is what a missing tag gives: without
    // "NQS" the setting becomes 300, whatever the account held before.
    static const std::vector<TTagRow> rows = {
        Int("I", &S::I),
        Small("U", &S::U),
        Text("L", &S::L),
        Text("P", &S::P),
        Text("N", &S::N),
        Text("EN", &S::EN),
        Text("E", &S::E),
        Text("EZ", &S::EZ),
        Bool("CVG", &S::CVG, true),
        Bool("CCG", &S::CCG),
        Bool("MCM", &S::MCM),
        Bool("CM", &S::CM),
        Bool("CNC", &S::CNC, true),
        Bool("CHC", &S::CHC, true),
        Bool("CAC", &S::CAC, true),
        Bool("CWC", &S::CWC, true),
        Bool("CE", &S::CE),
        Bool("UE", &S::UE),
        Bool("UA", &S::UA, true),
        Int("NR", &S::NR),
        Int("NS", &S::NS),
        Int("NP", &S::NP),
        Int("NC", &S::NC),
        Int("NQS", &S::NQS, 300),
        Int("NAS", &S::NAS, 6000),
        Int("NBD", &S::NBD, 4),
        Int("NLS", &S::NLS, 100),
        Int("EC", &S::EC),
        Int("AC", &S::AC),
        Int("PS", &S::PS),
        Int("IS", &S::IS),
        Int("FS", &S::FS, 60),
        Int("EL", &S::EL),
        Int("ES", &S::ES, 50),
        Int("DS", &S::DS, 2000),
        Bool("ALS", &S::ALS),
        Bool("CAA", &S::CAA),
        Bool("CVA", &S::CVA),
        Bool("SE", &S::SE),
        Int("IE", &S::IE),
        Bool("UT", &S::UT),
        Bool("CUA", &S::CUA),
        Bool("MUA", &S::MUA),
        Small("GRA", &S::GRA),
        Small("AM", &S::AM),
        Text("LP", &S::LP),
        Text("PP", &S::PP, "Password.htm"),
        Text("PIP", &S::PIP, "PasswordInit.htm"),
        Bool("CLP", &S::CLP),
        Text("WS", &S::WS),
        Text("WSU", &S::WSU, "KivoForms"),
        Text("WSGR", &S::WSGR, "KivoForms"),
        Bool("CWS", &S::CWS),
        Bool("MCL", &S::MCL),
        Bool("CWM", &S::CWM),
        Bool("CCO", &S::CCO),
        Bool("CSO", &S::CSO),
        Bool("HOA", &S::HOA),
        Text("CD", &S::CD),
        Bool("UED", &S::UED),
        Text("ED", &S::ED),
        Bool("UQ", &S::UQ),
        Bool("AE", &S::AE),
        Bool("M", &S::M),
        Bool("DR", &S::DR),
        Bool("COI", &S::COI),
        Bool("HRC", &S::HRC),
        Bool("UU", &S::UU),
        Bool("DF", &S::DF),
        Bool("IPI", &S::IPI),
        Bool("ST", &S::ST),
        Bool("SA", &S::SA),
        Bool("CSA", &S::CSA),
        Int("MR", &S::MR, -1),
        Int("US", &S::US, 200),
        Bool("CDD", &S::CDD, true),
        Bool("MA", &S::MA, true),
        Bool("CCU", &S::CCU),
        Bool("CRU", &S::CRU),
        Bool("SR", &S::SR),
        Bool("DV", &S::DV),
        Int("IDM", &S::IDM, 2),
        Int("ND", &S::ND, 10),
        Int("NE", &S::NE, -1),
        Bool("QSB", &S::QSB, true),
        Text("CGV", &S::CGV),
        Text("CGVH", &S::CGVH),
        Text("SMSK", &S::SMSK),
        Bool("CUS", &S::CUS, true),
    };
    return rows;
}

// Guards both names below, which all threads share.
std::mutex programNamesLock;
std::string reportProgramName;
std::string dashboardProgramName;

// Changes the first occurrence only. An empty search text would be found at position 0 and put the
// replacement in front, so the text is returned unchanged in that case.
std::string ReplaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The default dashboard address: the report address with the program names swapped.
std::string DefaultDashboardURL(const std::string& reportURL) {
    // Held to the end, so that both names come from the same SetReportProgramNames call.
    std::lock_guard<std::mutex> lock(programNamesLock);
    // Without program names there is nothing to swap, and the dashboard address equals the report
    // address.
    if (reportProgramName.empty())
        return reportURL;
    // The name with ".exe" is swapped first, then the first bare name still found. With the names
    // "rep" and "dash", "/rep/rep.exe" becomes "/rep/dash.exe" and then "/dash/dash.exe", while
    // "/rep?x" is changed by the second step alone.
    const std::string swapped =
        ReplaceFirst(reportURL, reportProgramName + ".exe", dashboardProgramName + ".exe");
    return ReplaceFirst(swapped, reportProgramName, dashboardProgramName);
}

// Nested accounts come from outside data: deeper nesting is refused.
constexpr int MaxAccountDepth = 16;
// Counts the accounts being loaded on this thread, one inside the other; loads on other threads
// don't add to it.
thread_local int accountDepth = 0;

// Holds one level of nesting for as long as an account is being loaded, and gives it back on a
// normal return as well as on an exception.
class TAccountDepth {
public:
    TAccountDepth() {
        // Sixteen levels pass and the seventeenth throws. The destructor doesn't run for an object
        // whose constructor throws, so the count is taken back here; otherwise the thread would
        // keep a level that nobody releases.
        if (++accountDepth > MaxAccountDepth) {
            --accountDepth;
            throw EReadError("User accounts nested too deep");
        }
    }
    ~TAccountDepth() { --accountDepth; }
    // A copy would give the same level back twice.
    TAccountDepth(const TAccountDepth&) = delete;
    TAccountDepth& operator=(const TAccountDepth&) = delete;
};

// The counts of headers, accounts and key lists go through here, so they share one minimum record
// size.
int32_t ReadCount(TAnsiDecodeReader& reader) {
    return ReadRecordCount(reader, MinRecordSize);
}

// Writes the keys alone; objects held under them are not saved. ReadKeys reads this form.
void WriteKeys(TAnsiEncodeWriter& writer, const TObjectCollection& keys) {
    writer.WriteCodedString(IntToStr(keys.Count()));
    for (int i = 0; i < keys.Count(); ++i)
        writer.WriteCodedString(keys.KeyAt(i));
}

TStringList ReadKeys(TAnsiDecodeReader& reader) {
    TStringList keys;
    const int32_t count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i)
        keys.push_back(reader.ReadCodedString());
    return keys;
}

// Replaces what the collection held. Each key gets a null object, since these collections serve as
// lists of keys.
void SetKeys(TObjectCollection& collection, const TStringList& keys) {
    collection.Clear();
    for (const std::string& key : keys)
        collection.Add(key, nullptr);
}

} // namespace

// Call this before loading accounts: a default dashboard address is worked out during the load and
// stored in the settings, so names set later don't change it.
void SetReportProgramNames(std::string reportProgram, std::string dashboardProgram) {
    std::lock_guard<std::mutex> lock(programNamesLock);
    reportProgramName = std::move(reportProgram);
    dashboardProgramName = std::move(dashboardProgram);
}

// ---- TUserAccountCollection ----

TUserAccountCollection::TUserAccountCollection() : TObjectCollection(1) {}

std::string TUserAccountCollection::ClassName() const {
    return "TUserAccountCollection";
}

// The cast gives null both for a missing object and for one of another class, so either raises the
// exception.
TUserAccount& TUserAccountCollection::AccountAt(int position) const {
    auto* account = dynamic_cast<TUserAccount*>(ObjectAt(position));
    if (account == nullptr)
        throw Exception("No user account under the key \"" + KeyAt(position) + "\"");
    return *account;
}

void TUserAccountCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Announces the count and accounts that follow; LoadFromReader reads nothing more without it.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        AccountAt(i).SaveToWriter(writer);
    }
}

// Replaces the accounts held, but only after the whole list has been read. Without the "C" flag it
// returns early and the accounts held stay.
void TUserAccountCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("C", false))
        return;
    std::vector<std::pair<std::string, std::unique_ptr<TUserAccount>>> read;
    const int32_t count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        // The kind given here is provisional, as loading sets U from its tag. The nested load also
        // counts towards the depth limit.
        auto account = std::make_unique<TUserAccount>(0);
        account->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(account));
    }
    Clear();
    // The collection was constructed as owning, so it takes over the released account.
    for (auto& [key, account] : read)
        Add(std::move(key), account.release());
}

// ---- TUserAccount ----

TUserAccount::TUserAccount(uint8_t kind)
    : fAllowedCampaigns(std::make_unique<TAllowedCampaigns>()),
      fLinguisticOptions(std::make_unique<TLinguisticOptions>()),
      fSharedSurveyHeaders(std::make_unique<TSharedSurveyHeaderCollection>()) {
    Settings.U = kind;
    // Defaults for a new account; a loaded form with the "K" flag replaces the whole list, even
    // with an empty one.
    HardBouncePatterns = {"5.1.1",
                          "unavailable mailbox",
                          "mailbox unavailable",
                          "recipient rejected",
                          "recipient address rejected",
                          "user unknown",
                          "invalid recipient"};
    // Both roots must exist from the start, because SaveToWriter uses them without a check.
    // LoadFromReader builds its replacements with the same arguments.
    fFolderRoots[0] = std::make_unique<TSurveyFolder>(0, "", 0);
    fFolderRoots[1] = std::make_unique<TSurveyFolder>(1, "", 0);
}

// Destroying the owned objects needs their complete types, which the headers included above
// provide.
TUserAccount::~TUserAccount() = default;

std::string TUserAccount::ClassName() const {
    return "TUserAccount";
}

// Follows one link only: a link held by the linked account itself is not taken into account.
TUserAccount& TUserAccount::GetActiveAccount() {
    return fLinkedAccount ? *fLinkedAccount : *this;
}

const TUserAccount& TUserAccount::GetActiveAccount() const {
    return fLinkedAccount ? *fLinkedAccount : *this;
}

// Takes ownership and destroys the book held before. SaveToWriter sets the "A" flag to false, so
// the book is not saved with the account.
void TUserAccount::SetAddressBook(std::unique_ptr<TAdressBook> book) {
    fAddressBook = std::move(book);
}

// Takes ownership and destroys the account linked before, which ends the use of references that
// GetActiveAccount returned to it. With null, the account is its own active account again.
void TUserAccount::SetLinkedAccount(std::unique_ptr<TUserAccount> account) {
    fLinkedAccount = std::move(account);
}

// Writes the property list first, since its flags tell the reader which bodies follow. A change to
// the order of the bodies or to a flag needs the same change in LoadFromReader.
void TUserAccount::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    for (const TTagRow& row : TagRows()) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(Settings.*member)>;
                // Byte members fall into the last branch and are saved as integers.
                if constexpr (std::is_same_v<T, bool>)
                    properties.SetBoolean(row.Tag, Settings.*member);
                else if constexpr (std::is_same_v<T, std::string>)
                    properties.SetString(row.Tag, Settings.*member);
                else
                    properties.SetInteger(row.Tag, Settings.*member);
            },
            row.Member);
    }
    // Asked once, so that the flags and the bodies written further down can't disagree.
    const bool root = IsRootAccount();
    properties.SetInteger("R", Settings.R);
    properties.SetBoolean("CN", Settings.CN);
    properties.SetInteger("NSP", Settings.NSP);
    properties.SetBoolean("CDU", Settings.CDU);
    // The three addresses are saved as their getters return them, not straight from the settings.
    properties.SetString("FCU", GetCUAddress());
    properties.SetString("FRU", GetReportURL());
    properties.SetString("FDU", GetDashboardURL());
    properties.SetString("CS", Settings.CS);
    properties.SetBoolean("CSS", GetSavedCSSFlag());
    // Missing lines and an empty text are saved alike, and the loader turns both into a null
    // SMLines.
    properties.SetString("SM", SMLines != nullptr ? LinesText(*SMLines) : std::string());
    // From here on the flags describe the bodies. "VZ" is the exception: it announces no body but
    // lets the loader accept the "CS" value. "HC" is not set, because the headers are written in
    // their full form under "NHC".
    properties.SetBoolean("NHC", true);
    properties.SetBoolean("A", false);
    properties.SetBoolean("RU", fLinkedAccount != nullptr);
    properties.SetBoolean("V", root);
    properties.SetBoolean("C", root);
    properties.SetBoolean("CMA", root);
    properties.SetBoolean("AWS", !root);
    properties.SetBoolean("AWC", !root);
    properties.SetBoolean("VZ", true);
    properties.SetBoolean("K", true);
    properties.SetBoolean("SAB", true);
    properties.SetBoolean("LO", true);
    properties.SetBoolean("HTF", true);
    properties.SaveToWriter(writer);

    // The headers go out without their keys; the loader rebuilds each key from the header's ID.
    writer.WriteCodedString(IntToStr(SurveyHeaders.Count()));
    for (int i = 0; i < SurveyHeaders.Count(); ++i) {
        const auto* header = dynamic_cast<const TSurveyHeader*>(SurveyHeaders.ObjectAt(i));
        if (header == nullptr)
            throw Exception("No survey header under the key \"" + SurveyHeaders.KeyAt(i) + "\"");
        header->SaveToWriter(writer);
    }
    // Writes a whole account at this point, with its own property list and bodies.
    if (fLinkedAccount)
        fLinkedAccount->SaveToWriter(writer);
    // The two branches match the flags above: "V", "C" and "CMA" for a root account, "AWS" and
    // "AWC" for the others.
    if (root) {
        ListV.SaveToWriter(writer);
        ListC.SaveToWriter(writer);
        ListCMA.SaveToWriter(writer);
    } else {
        WriteKeys(writer, AllowedSurveys);
        fAllowedCampaigns->SaveToWriter(writer);
    }
    // The same form as WriteKeys produces, written out here because the patterns are a list of
    // strings and not a collection; the loader uses ReadKeys for both.
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(HardBouncePatterns.size())));
    for (const std::string& pattern : HardBouncePatterns)
        writer.WriteCodedString(pattern);
    WriteKeys(writer, SharedAddressBooks);
    fLinguisticOptions->SaveToWriter(writer);
    // One flag, "HTF", covers both trees, so they are written together and in this order.
    fFolderRoots[0]->SaveToWriter(writer);
    fFolderRoots[1]->SaveToWriter(writer);
}

void TUserAccount::LoadFromReader(TAnsiDecodeReader& reader) {
    // Comes before the first read, so an account nested too deep is refused without reading its
    // properties.
    TAccountDepth depth;
    TPropertyList properties;
    properties.LoadFromReader(reader);

    // Starts as a copy so that settings without a tag keep their present values. Those with a tag
    // are set in any case, to their default when the tag is missing.
    TUserAccountSettings settings = Settings;
    for (const TTagRow& row : TagRows()) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    settings.*member = properties.GetBoolean(row.Tag, row.AbsentNumber != 0);
                else if constexpr (std::is_same_v<T, std::string>)
                    settings.*member = properties.GetString(row.Tag, row.AbsentText);
                else if constexpr (std::is_same_v<T, uint8_t>)
                    settings.*member = static_cast<uint8_t>(properties.GetInteger(row.Tag, row.AbsentNumber));
                else
                    settings.*member = properties.GetInteger(row.Tag, row.AbsentNumber);
            },
            row.Member);
    }
    // These defaults come from settings the table has just filled, so they must stay after the
    // loop. A form with I = 12 and no "R" gives R = 12, and one without "CDU" takes the value of
    // CRU.
    settings.R = properties.GetInteger("R", settings.I);
    settings.CN = properties.GetBoolean("CN", settings.CE);
    settings.NSP = properties.GetInteger("NSP", settings.NS);
    settings.CDU = properties.GetBoolean("CDU", settings.CRU);
    settings.FCU = properties.GetString("FCU", "");
    settings.FRU = properties.GetString("FRU", "");
    // When CRU is set, the default is worked out from an empty address and stays empty. Otherwise
    // it derives from the FRU read two steps earlier.
    settings.FDU =
        properties.GetString("FDU", DefaultDashboardURL(settings.CRU ? std::string() : settings.FRU));
    settings.CSS = properties.GetBoolean("CSS", false);
    settings.CS =
        properties.GetBoolean("VZ", false) ? properties.GetString("CS", "ZORVEXSHEET") : "ZORVEXSHEET";
    const std::string smText = properties.GetString("SM", "");

    // The bodies, each under its flag, into temporaries.
    std::unique_ptr<TObjectCollection> headers;
    // A shorter form of the headers, with only an id and a name for each.
    if (properties.GetBoolean("HC", false)) {
        headers = std::make_unique<TObjectCollection>(1);
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            const std::string id = reader.ReadCodedString();
            const std::string name = reader.ReadCodedString();
            const int32_t surveyId = StrToInt(id);
            // The key is made from the number and not from the text read, so "007" ends up under
            // "7".
            headers->Add(IntToStr(surveyId), new TSurveyHeader(surveyId, nullptr, name));
        }
    }
    // If both header flags are set, both bodies are consumed in turn and the full headers replace
    // the short ones.
    if (properties.GetBoolean("NHC", false)) {
        headers = std::make_unique<TObjectCollection>(1);
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            auto header = std::make_unique<TSurveyHeader>();
            header->LoadFromReader(reader);
            // Taken in a statement of its own: inside the Add call, release could run before the
            // ID is read and leave a null pointer.
            std::string key = IntToStr(header->ID);
            headers->Add(std::move(key), header.release());
        }
    }
    // SaveToWriter doesn't write this body, but a form that announces one must have it read here,
    // or the following bodies would start at the wrong place.
    std::unique_ptr<TAdressBook> book;
    if (properties.GetBoolean("A", false)) {
        book = std::make_unique<TAdressBook>();
        book->LoadFromReader(reader);
    }
    std::unique_ptr<TUserAccount> linked;
    if (properties.GetBoolean("RU", false)) {
        // Recurses into this method, which is where nested forms meet the depth limit.
        linked = std::make_unique<TUserAccount>(0);
        linked->LoadFromReader(reader);
    }
    std::unique_ptr<TUserAccountCollection> lists[3];
    // The order is that of the bodies in the stream and of the targets filled at the end.
    const char* listFlags[3] = {"V", "C", "CMA"};
    for (int i = 0; i < 3; ++i) {
        if (properties.GetBoolean(listFlags[i], false)) {
            lists[i] = std::make_unique<TUserAccountCollection>();
            lists[i]->LoadFromReader(reader);
        }
    }
    // A null pointer means that the form had no such list, while an empty list means that it had
    // one with no keys. The final step depends on the difference.
    std::unique_ptr<TStringList> allowedSurveys;
    if (properties.GetBoolean("AWS", false))
        allowedSurveys = std::make_unique<TStringList>(ReadKeys(reader));
    std::unique_ptr<TAllowedCampaigns> allowedCampaigns;
    if (properties.GetBoolean("AWC", false)) {
        allowedCampaigns = std::make_unique<TAllowedCampaigns>();
        allowedCampaigns->LoadFromReader(reader);
    }
    std::unique_ptr<TStringList> patterns;
    if (properties.GetBoolean("K", false))
        patterns = std::make_unique<TStringList>(ReadKeys(reader));
    std::unique_ptr<TStringList> sharedBooks;
    if (properties.GetBoolean("SAB", false))
        sharedBooks = std::make_unique<TStringList>(ReadKeys(reader));
    std::unique_ptr<TLinguisticOptions> options;
    if (properties.GetBoolean("LO", false)) {
        options = std::make_unique<TLinguisticOptions>();
        options->LoadFromReader(reader);
    }
    // Both are read under the same flag, so either both pointers are set or neither is.
    std::unique_ptr<TSurveyFolder> folders[2];
    if (properties.GetBoolean("HTF", false)) {
        for (int i = 0; i < 2; ++i) {
            folders[i] = std::make_unique<TSurveyFolder>(i, "", 0);
            folders[i]->LoadFromReader(reader);
        }
    }

    // Everything was read: take it in.
    Settings = std::move(settings);
    // Unlike the bodies, the lines have no flag: a form without "SM" clears them.
    SMLines = smText.empty() ? nullptr : std::make_unique<TStringList>(SplitLines(smText));
    // A list that was announced but empty still clears the headers held.
    if (headers) {
        SurveyHeaders.Clear();
        SurveyHeaders.TakeAll(*headers);
    }
    if (book)
        fAddressBook = std::move(book);
    if (linked)
        fLinkedAccount = std::move(linked);
    // Must match the order of listFlags, since the index links each list to its target.
    TUserAccountCollection* targets[3] = {&ListV, &ListC, &ListCMA};
    for (int i = 0; i < 3; ++i) {
        if (!lists[i])
            continue;
        targets[i]->Clear();
        targets[i]->TakeAll(*lists[i]);
    }
    if (allowedSurveys)
        SetKeys(AllowedSurveys, *allowedSurveys);
    if (allowedCampaigns)
        fAllowedCampaigns = std::move(allowedCampaigns);
    if (patterns)
        HardBouncePatterns = std::move(*patterns);
    if (sharedBooks)
        SetKeys(SharedAddressBooks, *sharedBooks);
    if (options)
        fLinguisticOptions = std::move(options);
    // Checking the first is enough, as the two were read together.
    if (folders[0]) {
        fFolderRoots[0] = std::move(folders[0]);
        fFolderRoots[1] = std::move(folders[1]);
    }
}

namespace {
// Runs during static initialisation and links the name that ClassName returns to a function
// creating an account.
const TModelClassRegistrar registerUserAccount{{"TUserAccount", NewModelObject<TUserAccount>}};
} // namespace

} // namespace oxbrow
