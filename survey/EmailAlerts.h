#pragma once
// TEmailAlert: an e-mail alert of a survey (the survey's EA collection, keyed by the alert id).
// The server sends the message when a respondent reaches the trigger page and the condition holds;
// the client only records a TEmailAlertStatus for the respondent.
//
// Save form: a property list I, N, P, S, M, R, T, B, F (always true), Q, IF, FB, FA (strings
// coded, the lists R and B as their comma text); then the condition, the linguistic options and,
// when F, the message body.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TFilter;
class TLinguisticOptions;
class TMLFormattedText;
class TExpressionContext;
class TEmailAlertStatus;

class TEmailAlert : public TModelObject, public IEncodedSerializable {
public:
    // The options are copied (new options when none are given), then made custom (DL 1).
    explicit TEmailAlert(const TLinguisticOptions* options = nullptr);
    ~TEmailAlert() override;
    TEmailAlert(const TEmailAlert&) = delete;
    TEmailAlert& operator=(const TEmailAlert&) = delete;

    std::string ClassName() const override;

    TFilter& Condition() { return *fCondition; }
    const TFilter& Condition() const { return *fCondition; }
    TLinguisticOptions& Options() { return *fOptions; }
    const TLinguisticOptions& Options() const { return *fOptions; }
    TMLFormattedText& Body() { return *fBody; }
    const TMLFormattedText& Body() const { return *fBody; }

    // False unless pageID is the trigger page; otherwise the condition (parsed first when it has
    // no tree) evaluated in the context (campaign, respondent status, question and answer items).
    bool IsTriggered(int32_t pageID, const TExpressionContext& context);

    // A status for this alert, dated now. With reset, the counter and the state are set to 0.
    std::unique_ptr<TEmailAlertStatus> CreateStatus(bool reset, int32_t& counter) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Absent tags: I 0, P 0, texts and lists empty, F false, Q false, IF -1, FB false, FA true.
    // The body is read only when F. Everything is read aside first: a failed read leaves the alert
    // as it was.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = -1;     // I
    std::string Name;    // N
    int32_t PageID = 0;  // P, the trigger page
    std::string S;       // carried for the server
    std::string M;       // carried for the server
    TStringList R;       // carried for the server
    std::string T;       // carried for the server
    TStringList B;       // carried for the server
    bool Q = true;       // carried for the server
    int32_t IF = -1;     // carried for the server
    bool FB = false;     // carried for the server
    bool FA = true;      // carried for the server

private:
    std::unique_ptr<TFilter> fCondition;
    std::unique_ptr<TLinguisticOptions> fOptions;
    std::unique_ptr<TMLFormattedText> fBody;
};

} // namespace oxbrow
