#pragma once
// The outcome of sending invitations or reminders of a campaign: for each sending channel (0, 1
// and 2), how many messages ended with each result code (0 .. 255).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "Commun/IntegerContainers.h"
#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// Every operation that takes a channel raises Exception "Unsupported channel type" for a channel
// other than 0, 1 and 2.
//
// Tag form: for channel 1, then channel 2, then channel 0, the number of codes as a coded string,
// then, in the map's order, each code's decimal text and its count, both coded strings. Reading
// adds each code and count read to its channel's map (a code read twice is held twice), all of
// them or, when the data is bad, none. A code read beyond 0 .. 255 keeps its low 8 bits.
class TInvitationJobProcessingResult : public TModelObject, public IEncodedSerializable {
public:
    TInvitationJobProcessingResult();
    ~TInvitationJobProcessingResult() override;

    std::string ClassName() const override;

    // The count under the code; 0 when absent.
    int32_t GetCount(int channel, uint8_t code) const;
    // Adds the delta to the code's count, or enters the code with the delta. A count stops at
    // the limits of a 32-bit integer rather than wrap around.
    void AddCount(int channel, uint8_t code, int32_t delta);
    // Sums are taken in 64 bits, so that they never wrap around.
    int64_t SumCodes(int channel, std::span<const uint8_t> codes) const;
    int64_t SumCodes(int channel, std::initializer_list<uint8_t> codes) const;
    int64_t GetCountForCode1(int channel) const;
    // GetCountForCode1 over channels 0, 1 and 2.
    int64_t GetTotalForCode1() const;
    // AddCount of every code of the other result's channel 1, then 0, then 2, in map order.
    void Add(const TInvitationJobProcessingResult& other);
    std::unique_ptr<TInvitationJobProcessingResult> Clone() const;

    // The codes and counts of a channel, in the order they were entered.
    const TIntegerMap& Map(int channel) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    TIntegerMap& MapOf(int channel);

    // Channel 1, channel 2, channel 0: the order of the tag form.
    TIntegerMap fMaps[3];
};

} // namespace oxbrow
