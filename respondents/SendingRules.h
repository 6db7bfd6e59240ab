#pragma once
// The sending rules of a campaign: one per message kind, each with a channel sending condition
// in the condition language. The server defines them; the client keeps them with the campaign and
// writes them back unchanged, and never evaluates them.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TFilter;

// Tag form: a property list CST, CF (always true), then the filter's tag form. Reading takes the
// filter only when CF is true; CST absent reads 0 and keeps its low 8 bits. Reading is whole or
// nothing: a failure leaves the condition as it was. A filter read replaces the one held, so a
// reference to the old one does not outlive the read.
class TChannelSendingCondition : public TModelObject, public IEncodedSerializable {
public:
    // CST 0 and a new, empty filter (an empty filter is true).
    TChannelSendingCondition();
    ~TChannelSendingCondition() override;
    TChannelSendingCondition(const TChannelSendingCondition&) = delete;
    TChannelSendingCondition& operator=(const TChannelSendingCondition&) = delete;

    std::string ClassName() const override;

    TFilter& Condition() { return *fCondition; } // CF
    const TFilter& Condition() const { return *fCondition; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t CST = 0; // CST: set by the server

private:
    friend class TSendingRules;
    // A separate condition with the same CST and a copy of the filter's tokens.
    std::unique_ptr<TChannelSendingCondition> Copy() const;

    std::unique_ptr<TFilter> fCondition;
};

// Tag form: a property list RT, CI (always true), CE, then the channel sending condition's tag
// form. Reading takes the condition only when CI is true; RT and CE absent read 0 and keep their
// low 8 bits. Reading is whole or nothing: a failure leaves the rule as it was. A condition read
// replaces the one held, so a reference to the old one does not outlive the read.
class TSendingRules : public TModelObject, public IEncodedSerializable {
public:
    // RT and CE 0, a new channel sending condition.
    TSendingRules();
    ~TSendingRules() override;
    TSendingRules(const TSendingRules&) = delete;
    TSendingRules& operator=(const TSendingRules&) = delete;

    std::string ClassName() const override;

    TChannelSendingCondition& ChannelSendingCondition() { return *fCondition; } // CI
    const TChannelSendingCondition& ChannelSendingCondition() const { return *fCondition; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t RT = 0; // RT: set by the server
    uint8_t CE = 0; // CE: set by the server

private:
    std::unique_ptr<TChannelSendingCondition> fCondition;
};

} // namespace oxbrow
