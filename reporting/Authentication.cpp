/*
 * Copies, stores and reloads the access settings of a published report. Clone relies wholly on
 * CopyTo, and SaveToWriter and LoadFromReader must agree on tags and block order. A new setting
 * therefore has to be added to all three of CopyTo, SaveToWriter and LoadFromReader, or it is lost
 * in clones or on reload.
 */
#include "reporting/Authentication.h"

#include <utility>

#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "survey/Filter.h"

namespace oxbrow {

TAuthentication::TAuthentication(uint8_t kind) : Kind(kind), fVisitors(std::make_unique<TObjectCollection>(1)) {}

// Defined here rather than in the header, where TFilter and TObjectCollection are only
// forward-declared: the unique_ptr members need the complete types to delete them.
TAuthentication::~TAuthentication() = default;

std::string TAuthentication::ClassName() const {
    return "TAuthentication";
}

std::unique_ptr<TAuthentication> TAuthentication::Clone() const {
    auto copy = std::make_unique<TAuthentication>(1);
    CopyTo(*copy);
    return copy;
}

void TAuthentication::CopyTo(TAuthentication& target) const {
    target.FilterByVisitor = FilterByVisitor;
    target.Kind = Kind;
    target.LoginRequired = LoginRequired;
    target.M = M;
    target.LoginPage = LoginPage;
    target.S = S;
    target.C = C;
    target.V = V;
    target.VisitorFilterId = VisitorFilterId;
    target.fRespondentFilter = fRespondentFilter != nullptr ? fRespondentFilter->Clone() : nullptr;
}

// Takes ownership and destroys the previous filter, so a pointer obtained earlier from
// RespondentFilter() is no longer valid. Passing nullptr removes the condition, and U is then
// saved as false.
void TAuthentication::SetRespondentFilter(std::unique_ptr<TFilter> filter) {
    fRespondentFilter = std::move(filter);
}

void TAuthentication::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("T", Kind);
    properties.SetBoolean("F", FilterByVisitor);
    properties.SetBoolean("A", LoginRequired);
    properties.SetInteger("M", M);
    properties.SetString("L", LoginPage);
    properties.SetString("S", S);
    properties.SetBoolean("C", C);
    properties.SetBoolean("V", V);
    properties.SetBoolean("U", fRespondentFilter != nullptr);
    properties.SetInteger("I", VisitorFilterId);
    properties.SaveToWriter(writer);
    if (fRespondentFilter != nullptr) {
        fRespondentFilter->SaveToWriter(writer);
    }
}

void TAuthentication::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const auto kind = static_cast<uint8_t>(properties.GetInteger("T", 1));
    const bool filterByVisitor = properties.GetBoolean("F", false);
    const bool loginRequired = properties.GetBoolean("A", false);
    const auto m = static_cast<uint8_t>(properties.GetInteger("M", 0));
    std::string loginPage = properties.GetString("L", "");
    std::string s = properties.GetString("S", "");
    const bool c = properties.GetBoolean("C", false);
    const bool v = properties.GetBoolean("V", false);
    const int32_t visitorFilterId = properties.GetInteger("I", -1);
    std::unique_ptr<TFilter> filter;
    // U is the only sign that a filter block follows the list. Without this test, a reader holding
    // no filter would have its next data consumed as one.
    if (properties.GetBoolean("U", false)) {
        filter = std::make_unique<TFilter>();
        filter->LoadFromReader(reader);
    }
    Kind = kind;
    FilterByVisitor = filterByVisitor;
    LoginRequired = loginRequired;
    M = m;
    LoginPage = std::move(loginPage);
    S = std::move(s);
    C = c;
    V = v;
    VisitorFilterId = visitorFilterId;
    fRespondentFilter = std::move(filter);
}

} // namespace oxbrow
