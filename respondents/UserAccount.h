#pragma once
// TUserAccount: the account a user logs into, with the settings the survey server keeps for it,
// the headers of its surveys, its linked accounts, the campaigns it may use, its hard-bounce
// patterns, its linguistic options and its two survey-folder trees. The session builds it from the
// text form the login returns; the local store keeps it as the first object of the account file.
//
// The tag form carries the account's password text (P) as the service sends it: the format keeps
// it, and nothing here logs or shows it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TAdressBook;
class TAllowedCampaigns;
class TLinguisticOptions;
class TSharedSurveyHeaderCollection;
class TSurveyFolder;
class TUserAccount;

// The settings of an account, named by their tags, with the values of a new account. Where a
// missing tag reads as another value the comment says so.
struct TUserAccountSettings {
    int32_t I = 0; // account id
    int32_t R = 0; // root account id; absent: I
    uint8_t U = 0; // account kind (the constructor's argument); absent: 0
    std::string L; // login
    std::string P; // the password text as the service sends it; never logged
    std::string N, EN, E, EZ;
    bool CVG = false; // absent: true
    bool CCG = false, MCM = false, CM = false;
    bool CNC = false, CHC = false, CAC = false, CWC = false; // absent: true
    bool CE = false;
    bool CN = false; // absent: CE
    bool UE = false;
    bool UA = false; // absent: true
    int32_t NR = 0, NS = 0;
    int32_t NSP = 0; // absent: NS
    int32_t NP = 0, NC = 0;
    int32_t NQS = 300, NAS = 6000, NBD = 4, NLS = 100;
    int32_t EC = 0, AC = 0, PS = 0, IS = 0;
    int32_t FS = 60;
    int32_t EL = 0;
    int32_t ES = 0; // absent: 50
    int32_t DS = 2000;
    bool ALS = false;
    bool CAA = false; // the survey window's new-answer command is enabled only when set
    bool CVA = false, SE = false;
    int32_t IE = 0;
    bool UT = false;
    bool CUA = false; // the respondent chooser shows access codes and passwords
    bool MUA = false;
    uint8_t GRA = 0, AM = 0;
    std::string LP;
    std::string PP;  // absent: "Password.htm"
    std::string PIP; // absent: "PasswordInit.htm"
    bool CLP = false;
    std::string WS;
    std::string WSU, WSGR; // absent: "KivoForms"
    bool CWS = false, MCL = false, CWM = false, CCO = false, CSO = false, HOA = false;
    std::string CD;
    bool UED = false;
    std::string ED;
    std::string CS = "ZORVEXSHEET"; // the style sheet; "ZORVEXSHEET" after reading a stream without VZ
    bool UQ = false, AE = false, M = false, DR = false, COI = false, HRC = false, UU = false, DF = false,
         IPI = false, ST = false, SA = false;
    bool CSA = false; // the respondent chooser also offers the groups of shared address books
    int32_t MR = -1;
    int32_t US = 200; // largest uploaded file in KiB; absent: 200 as well (0 would refuse every file)
    bool CDD = true, MA = true;
    bool CCU = false;
    std::string FCU;
    bool CRU = false;
    std::string FRU;
    bool CDU = false; // absent: CRU
    std::string FDU;  // absent: the report address with the program names swapped
    bool SR = true;   // absent: false
    bool DV = false;  // respondent lists follow the campaign's data view
    int32_t IDM = 2;
    int32_t ND = 0; // absent: 10
    int32_t NE = -1;
    bool CSS = false; // written as GetSavedCSSFlag gives it
    bool QSB = true;
    std::string CGV, CGVH, SMSK;
    bool CUS = false; // absent: true
};

// The names of the report and dashboard programs whose swap gives an account's default dashboard
// address (settings of the client; empty: no swap).
void SetReportProgramNames(std::string reportProgram, std::string dashboardProgram);

// Linked accounts keyed by the account id in decimal, owned.
class TUserAccountCollection : public TObjectCollection, public IEncodedSerializable {
public:
    TUserAccountCollection();
    std::string ClassName() const override;

    TUserAccount& AccountAt(int position) const;

    // A property list with C true, the coded count, then each key (coded) and account. Reading
    // without C reads nothing more; otherwise it replaces the accounts, whole or nothing.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

class TUserAccount : public TModelObject, public IEncodedSerializable {
public:
    explicit TUserAccount(uint8_t kind = 0);
    ~TUserAccount() override;
    TUserAccount(const TUserAccount&) = delete;
    TUserAccount& operator=(const TUserAccount&) = delete;

    std::string ClassName() const override;

    // The property list of every tag, then the survey headers, the linked account, the three
    // lists (root account) or the allowed surveys and campaigns (other accounts), the hard-bounce
    // patterns, the shared address-book ids, the linguistic options and the two folder roots.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Reads the property list, then each body under its flag. Whole or nothing: nothing changes
    // unless the whole form was read.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The linked account when there is one, else this account.
    TUserAccount& GetActiveAccount();
    const TUserAccount& GetActiveAccount() const;
    bool IsRootAccount() const { return Settings.I == Settings.R; }
    std::string GetReportURL() const { return Settings.CRU ? std::string() : Settings.FRU; }
    std::string GetDashboardURL() const { return Settings.CDU ? std::string() : Settings.FDU; }
    std::string GetCUAddress() const { return Settings.CCU ? std::string() : Settings.FCU; }
    bool GetSavedCSSFlag() const { return Settings.CSS && Settings.U == 0; }

    TUserAccountSettings Settings;

    // Survey headers (TSurveyHeader) keyed by survey id, owned.
    TObjectCollection SurveyHeaders{1};
    TAdressBook* AddressBook() const { return fAddressBook.get(); }
    void SetAddressBook(std::unique_ptr<TAdressBook> book);
    TUserAccount* LinkedAccount() const { return fLinkedAccount.get(); }
    void SetLinkedAccount(std::unique_ptr<TUserAccount> account);
    TUserAccountCollection ListV, ListC, ListCMA;
    // Keys only (objects nil).
    TObjectCollection AllowedSurveys{0};
    TAllowedCampaigns& AllowedCampaigns() const { return *fAllowedCampaigns; }
    TStringList HardBouncePatterns;
    // Ids of accounts whose address books this one may use; the client puts the accounts in as
    // objects (not owned).
    TObjectCollection SharedAddressBooks{0};
    // The SM lines; none when absent.
    std::unique_ptr<TStringList> SMLines;
    TLinguisticOptions& LinguisticOptions() const { return *fLinguisticOptions; }
    TSurveyFolder& FolderRoot(int index) const { return *fFolderRoots[index == 0 ? 0 : 1]; }
    TSharedSurveyHeaderCollection& SharedSurveyHeaders() const { return *fSharedSurveyHeaders; }

private:
    std::unique_ptr<TAdressBook> fAddressBook;
    std::unique_ptr<TUserAccount> fLinkedAccount;
    std::unique_ptr<TAllowedCampaigns> fAllowedCampaigns;
    std::unique_ptr<TLinguisticOptions> fLinguisticOptions;
    std::unique_ptr<TSurveyFolder> fFolderRoots[2];
    std::unique_ptr<TSharedSurveyHeaderCollection> fSharedSurveyHeaders;
};

} // namespace oxbrow
