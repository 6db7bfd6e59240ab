#pragma once
// The hidden answers of the derived-data questions: TDiffDataAnswerItem, one fixed answer of a
// derived-data field (yes, no, a date, a device, a campaign ...), by its TDDAnswerAttribute kind.
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

// The answer kinds of TDDAnswerAttribute (DDT).
enum TDDAnswerKind : uint8_t {
    ddaListed = 0,
    ddaNumeric = 1,
    ddaDate = 2,
    ddaYes = 3,
    ddaNo = 4,
    ddaScheduled = 5,
    ddaPartially = 6,
    ddaText = 7,
    ddaDesktop = 8,
    ddaTablet = 9,
    ddaPhone = 10,
    ddaOtherDevice = 11,
    ddaHardBounce = 12,
    ddaSoftBounce = 13,
    ddaNoBounce = 14,
    ddaEmailChannel = 15,
    ddaSmsChannel = 16,
};

// A bare item (no attributes) unless made for a kind.
class TDiffDataAnswerItem : public TAnswerItem {
public:
    std::string ClassName() const override { return "TDiffDataAnswerItem"; }
    // A TDDAnswerAttribute (kind, value) and the name.
    static std::unique_ptr<TDiffDataAnswerItem> CreateForKind(uint8_t answerKind, std::string_view name,
                                                              int32_t value);
    // The kind's name in the calling thread's language; a listed value its own name; empty for
    // a kind above 16.
    std::string GetName() const override;
    bool IsVisible() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The TDDAnswerAttribute's kind; -1 without one.
    int GetAnswerKind() const;
};

// The name a new answer of the kind gets (kinds 1 to 16).
std::string DiffDataAnswerCreationName(uint8_t answerKind);

} // namespace oxbrow
