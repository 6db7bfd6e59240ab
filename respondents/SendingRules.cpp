/*
 * Writes and reads sending rules as nested forms: a property list whose flag says whether an inner
 * form follows, then that inner form, from rule to channel condition to filter. Both loads gather
 * everything in locals and in a copy of the inner object, and change members only once each step
 * that can throw is done. Saving sets both flags to true, since the constructors and loads leave
 * an inner object in place.
 */
#include "respondents/SendingRules.h"

#include <utility>

#include "Commun/PropertyList.h"
#include "survey/Filter.h"

namespace oxbrow {

// ---------------------------------------------------------------------- TChannelSendingCondition

TChannelSendingCondition::TChannelSendingCondition() : fCondition(std::make_unique<TFilter>()) {}

// Defined here because destroying the unique_ptr needs the full TFilter, which the header only
// forward-declares.
TChannelSendingCondition::~TChannelSendingCondition() = default;

std::string TChannelSendingCondition::ClassName() const {
    return "TChannelSendingCondition";
}

void TChannelSendingCondition::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("CST", CST);
    properties.SetBoolean("CF", true);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
}

void TChannelSendingCondition::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t cst = properties.GetInteger("CST", 0);
    std::unique_ptr<TFilter> condition;
    if (properties.GetBoolean("CF", false)) {
        // Read into a copy: a filter body without its C flag keeps the tokens it had.
        condition = fCondition->Clone();
        condition->LoadFromReader(reader);
    }
    // From here nothing throws, so CST and the filter change together. The cast keeps the low
    // byte: a stored 260 becomes 4.
    CST = static_cast<uint8_t>(cst);
    if (condition) {
        fCondition = std::move(condition);
    }
}

std::unique_ptr<TChannelSendingCondition> TChannelSendingCondition::Copy() const {
    auto copy = std::make_unique<TChannelSendingCondition>();
    copy->CST = CST;
    copy->fCondition = fCondition->Clone();
    return copy;
}

// --------------------------------------------------------------------------------- TSendingRules

TSendingRules::TSendingRules() : fCondition(std::make_unique<TChannelSendingCondition>()) {}

TSendingRules::~TSendingRules() = default;

std::string TSendingRules::ClassName() const {
    return "TSendingRules";
}

void TSendingRules::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("RT", RT);
    properties.SetBoolean("CI", true);
    properties.SetInteger("CE", CE);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
}

void TSendingRules::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t rt = properties.GetInteger("RT", 0);
    const int32_t ce = properties.GetInteger("CE", 0);
    std::unique_ptr<TChannelSendingCondition> condition;
    if (properties.GetBoolean("CI", false)) {
        // Read into a copy, so that a failure leaves the rule's condition untouched.
        condition = fCondition->Copy();
        // The copy carries the held filter too, so an inner form without CF passes the old tokens
        // on to the new condition.
        condition->LoadFromReader(reader);
    }
    RT = static_cast<uint8_t>(rt);
    CE = static_cast<uint8_t>(ce);
    if (condition) {
        fCondition = std::move(condition);
    }
}

} // namespace oxbrow
