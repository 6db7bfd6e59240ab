/*
 * Writes and reads the decimal count at the head of a record list, checking a count read against
 * the remaining data before returning it.
 */
#include "respondents/ServerRecordLists.h"

#include "Commun/AnsiCoder.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

void WriteRecordCount(TAnsiEncodeWriter& writer, int64_t count) {
    writer.WriteCodedString(IntToStr(count));
}

int32_t ReadRecordCount(TAnsiDecodeReader& reader, int64_t itemSize) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, itemSize);
    return count;
}

} // namespace oxbrow
