#pragma once
// The count that heads a list of small server records in the tag form (sharing records, bounced
// e-mails, survey mappings, invitation job results): a coded string of decimal text.
#include <cstdint>

namespace oxbrow {

class TAnsiEncodeWriter;
class TAnsiDecodeReader;

void WriteRecordCount(TAnsiEncodeWriter& writer, int64_t count);

// EConvertError when the text is not a decimal integer; EReadError when the count is negative
// or more than the data left can hold, itemSize being the fewest bytes one item takes.
int32_t ReadRecordCount(TAnsiDecodeReader& reader, int64_t itemSize);

// The fewest bytes of one record made of a property list, or of one coded string: a type byte
// and a length byte.
inline constexpr int64_t MinRecordSize = 2;

} // namespace oxbrow
