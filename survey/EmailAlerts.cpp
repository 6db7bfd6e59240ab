/*
 * Decides whether an alert fires for a reached page, makes the status that records it, and saves
 * and loads the alert with its condition, options and body. Loading builds replacements aside and
 * moves them in at the end, and it must read the parts in the order they are written. The
 * constructor creates all three parts, which is why the other methods use them without a null
 * check.
 */
#include "survey/EmailAlerts.h"

#include <utility>

#include "Commun/DateTime.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "styling/FormattedText.h"
#include "survey/EmailAlertStatus.h"
#include "survey/Filter.h"

namespace oxbrow {

TEmailAlert::TEmailAlert(const TLinguisticOptions* options)
    : fCondition(std::make_unique<TFilter>()),
      fOptions(options != nullptr ? std::make_unique<TLinguisticOptions>(*options)
                                  : std::make_unique<TLinguisticOptions>()),
      fBody(std::make_unique<TMLFormattedText>()) {
    // The preset is set after the copy, so fields taken from a French preset stay as custom
    // values, and the caller's options are not touched.
    fOptions->SetLanguagePreset(1);
}

TEmailAlert::~TEmailAlert() = default;

std::string TEmailAlert::ClassName() const {
    return "TEmailAlert";
}

bool TEmailAlert::IsTriggered(int32_t pageID, const TExpressionContext& context) {
    if (pageID != PageID) {
        return false;
    }
    // Parsing waits until the trigger page is reached and changes the condition, so this method
    // cannot be const. A condition without tokens still counts as unparsed afterwards and is
    // parsed again on the next call.
    if (fCondition->IsUnparsed()) {
        fCondition->Parse();
    }
    return fCondition->Evaluate(context);
}

std::unique_ptr<TEmailAlertStatus> TEmailAlert::CreateStatus(bool reset, int32_t& counter) const {
    auto status = std::make_unique<TEmailAlertStatus>();
    status->I = ID;
    status->D = DateTimeToCompact(Now());
    // Without reset the caller's counter is left alone; the state is 0 in either case, from the
    // field's initial value.
    if (reset) {
        counter = 0;
        status->S = 0;
    }
    return status;
}

void TEmailAlert::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    properties.SetInteger("P", PageID);
    properties.SetString("S", S);
    properties.SetString("M", M);
    properties.SetString("R", GetCommaText(R));
    properties.SetString("T", T);
    properties.SetString("B", GetCommaText(B));
    // F tells the loader that a body follows, and one is always written below.
    properties.SetBoolean("F", true);
    properties.SetBoolean("Q", Q);
    properties.SetInteger("IF", IF);
    properties.SetBoolean("FB", FB);
    properties.SetBoolean("FA", FA);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
    fOptions->SaveToWriter(writer);
    fBody->SaveToWriter(writer);
}

void TEmailAlert::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // The fallbacks are not all the values of a new alert: without tags ID becomes 0 rather than
    // -1 and Q false rather than true, while IF and FA return to -1 and true.
    int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    int32_t pageID = properties.GetInteger("P", 0);
    std::string s = properties.GetString("S", "");
    std::string m = properties.GetString("M", "");
    TStringList r = ParseCommaText(properties.GetString("R", ""));
    std::string t = properties.GetString("T", "");
    TStringList b = ParseCommaText(properties.GetString("B", ""));
    bool hasBody = properties.GetBoolean("F", false);
    bool q = properties.GetBoolean("Q", false);
    int32_t iF = properties.GetInteger("IF", -1);
    bool fb = properties.GetBoolean("FB", false);
    bool fa = properties.GetBoolean("FA", true);

    // The condition and the options are loaded into copies, so an exception part way through the
    // stream leaves the current ones in place.
    auto condition = fCondition->Clone();
    condition->LoadFromReader(reader);
    auto options = std::make_unique<TLinguisticOptions>(*fOptions);
    options->LoadFromReader(reader);
    std::unique_ptr<TMLFormattedText> body;
    if (hasBody) {
        body = std::make_unique<TMLFormattedText>();
        body->LoadFromReader(reader);
    }

    ID = id;
    Name = std::move(name);
    PageID = pageID;
    S = std::move(s);
    M = std::move(m);
    R = std::move(r);
    T = std::move(t);
    B = std::move(b);
    Q = q;
    IF = iF;
    FB = fb;
    FA = fa;
    fCondition = std::move(condition);
    fOptions = std::move(options);
    // Without F in the stream the alert keeps the body it already had; it is not emptied.
    if (body != nullptr) {
        fBody = std::move(body);
    }
}

} // namespace oxbrow
