/*
 * Keeps counts per byte code in three maps, one for each of channels 0, 1 and 2, and adds, sums,
 * copies and streams them. Calls that take a channel go through MapPosition to find their map in
 * fMaps, while Clone and the stream methods walk the positions directly. Counts are held in 32
 * bits and stop at the limits when added to; sums over codes or channels are made in 64 bits.
 */
#include "respondents/InvitationJobResults.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

namespace {

// Channels 1, 2 and 0 sit at positions 0, 1 and 2. SaveToWriter writes the maps in position order
// with no channel number, so a change here would make stored counts load into other channels.
int MapPosition(int channel) {
    switch (channel) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 0:
        return 2;
    default:
        throw Exception("Unsupported channel type");
    }
}

std::string CodeKey(uint8_t code) {
    return IntToStr(code);
}

// Adds the delta to the key's count, or enters the key with the delta; a count stops at the
// limits of a 32-bit integer.
void AddToMap(TIntegerMap& map, std::string key, int32_t delta) {
    // A delta of 0 still enters a new key, which then takes a record in the stream.
    if (!map.ContainsKey(key)) {
        map.Add(std::move(key), delta);
        return;
    }
    // Added in 64 bits so that nothing overflows before the clamp: 2147483647 plus 1 gives
    // 2147483648, stored as 2147483647.
    const int64_t sum = static_cast<int64_t>(map.ValueOf(key)) + delta;
    map.SetValue(key, static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                               std::numeric_limits<int32_t>::max())));
}

// One code and count read from the tag form.
struct TReadCount {
    // An index into fMaps, not a channel number.
    int Position;
    std::string Key;
    int32_t Count;
};

} // namespace

TInvitationJobProcessingResult::TInvitationJobProcessingResult() = default;

TInvitationJobProcessingResult::~TInvitationJobProcessingResult() = default;

std::string TInvitationJobProcessingResult::ClassName() const {
    return "TInvitationJobProcessingResult";
}

const TIntegerMap& TInvitationJobProcessingResult::Map(int channel) const {
    return fMaps[MapPosition(channel)];
}

TIntegerMap& TInvitationJobProcessingResult::MapOf(int channel) {
    return fMaps[MapPosition(channel)];
}

int32_t TInvitationJobProcessingResult::GetCount(int channel, uint8_t code) const {
    const TIntegerMap& map = Map(channel);
    const std::string key = CodeKey(code);
    // A code with no entry reads as 0 and is not entered by the lookup.
    return map.ContainsKey(key) ? map.ValueOf(key) : 0;
}

void TInvitationJobProcessingResult::AddCount(int channel, uint8_t code, int32_t delta) {
    AddToMap(MapOf(channel), CodeKey(code), delta);
}

int64_t TInvitationJobProcessingResult::SumCodes(int channel, std::span<const uint8_t> codes) const {
    // Called only for its exception: with no codes, the loop would never check the channel.
    MapPosition(channel);
    int64_t sum = 0;
    for (uint8_t code : codes) {
        // A code listed twice is counted twice.
        sum += GetCount(channel, code);
    }
    return sum;
}

int64_t TInvitationJobProcessingResult::SumCodes(int channel, std::initializer_list<uint8_t> codes) const {
    return SumCodes(channel, std::span<const uint8_t>(codes.begin(), codes.size()));
}

int64_t TInvitationJobProcessingResult::GetCountForCode1(int channel) const {
    return SumCodes(channel, {1});
}

int64_t TInvitationJobProcessingResult::GetTotalForCode1() const {
    return GetCountForCode1(0) + GetCountForCode1(1) + GetCountForCode1(2);
}

void TInvitationJobProcessingResult::Add(const TInvitationJobProcessingResult& other) {
    for (int channel : {1, 0, 2}) {
        const TIntegerMap& map = other.Map(channel);
        // The count is taken before the loop, so that adding a result to itself ends.
        const int count = map.Count();
        for (int i = 0; i < count; ++i) {
            AddToMap(MapOf(channel), map.KeyAt(i), map.ValueAt(i));
        }
    }
}

std::unique_ptr<TInvitationJobProcessingResult> TInvitationJobProcessingResult::Clone() const {
    auto copy = std::make_unique<TInvitationJobProcessingResult>();
    for (int m = 0; m < 3; ++m) {
        const TIntegerMap& map = fMaps[m];
        for (int i = 0; i < map.Count(); ++i) {
            // The copy's maps start empty, so entries go in directly, without AddToMap.
            copy->fMaps[m].Add(map.KeyAt(i), map.ValueAt(i));
        }
    }
    return copy;
}

void TInvitationJobProcessingResult::SaveToWriter(TAnsiEncodeWriter& writer) const {
    for (const TIntegerMap& map : fMaps) {
        // Written for an empty map too, since the loader expects three counts.
        WriteRecordCount(writer, map.Count());
        for (int i = 0; i < map.Count(); ++i) {
            writer.WriteCodedString(map.KeyAt(i));
            writer.WriteCodedString(IntToStr(map.ValueAt(i)));
        }
    }
}

void TInvitationJobProcessingResult::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read aside first, so that bad data leaves the maps as they were.
    std::vector<TReadCount> read;
    for (int m = 0; m < 3; ++m) {
        const int32_t count = ReadRecordCount(reader, 2 * MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t code = StrToInt(reader.ReadCodedString());
            const int32_t value = StrToInt(reader.ReadCodedString());
            // The code is cut to its low byte and turned back into text, so 257 is entered as "1",
            // the form of key that GetCount looks up.
            read.push_back({m, CodeKey(static_cast<uint8_t>(code)), value});
        }
    }
    for (TReadCount& entry : read) {
        fMaps[entry.Position].Add(std::move(entry.Key), entry.Count);
    }
}

} // namespace oxbrow
