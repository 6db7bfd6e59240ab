#pragma once
// TAuthentication: the access settings of a published report rubric or dashboard: whether
// visitors must log in, the login page, a condition on respondents and the analysis filter that
// restricts results to what concerns the logged-in visitor, plus the named visitors of the
// published object.
//
// Save form: a property list (T, F, A, M, L, S, C, V, U, I), then the respondent filter's save form
// when there is a filter (U true). The visitors are neither saved, read nor copied here; the
// survey's report-visitor log keeps them up to date.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TFilter;
class TObjectCollection;

class TAuthentication : public TModelObject, public IEncodedSerializable {
public:
    // Kind 2 for dashboards, 1 for dynamic report rubrics.
    explicit TAuthentication(uint8_t kind = 1);
    ~TAuthentication() override;
    TAuthentication(const TAuthentication&) = delete;
    TAuthentication& operator=(const TAuthentication&) = delete;

    std::string ClassName() const override;

    // A new object made with kind 1 that then receives every field of this one.
    std::unique_ptr<TAuthentication> Clone() const;
    // Copies F, T, A, M, L, S, C, V and I; the target's filter becomes a copy of this one's (none
    // when this one has none). The visitors are not copied.
    void CopyTo(TAuthentication& target) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Reads into temporaries first: a failed read leaves the settings as they were.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The condition on respondents, nullptr when there is none.
    TFilter* RespondentFilter() const { return fRespondentFilter.get(); }
    void SetRespondentFilter(std::unique_ptr<TFilter> filter);

    // The named visitors (TReportVisitor) by visitor id, owned.
    TObjectCollection& Visitors() { return *fVisitors; }
    const TObjectCollection& Visitors() const { return *fVisitors; }

    uint8_t Kind;                       // T
    bool FilterByVisitor = false;       // F
    bool LoginRequired = false;         // A
    uint8_t M = 0;                      // M: kept
    std::string LoginPage = "Login.htm"; // L
    std::string S;                      // S: kept
    bool C = true;                      // C: kept
    bool V = false;                     // V: kept
    int32_t VisitorFilterId = -1;       // I

private:
    std::unique_ptr<TFilter> fRespondentFilter;
    std::unique_ptr<TObjectCollection> fVisitors;
};

} // namespace oxbrow
