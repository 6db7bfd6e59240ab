#pragma once
// A respondent's page-rotation map: the lists OI and SI of the status, position for position a
// page id of a random-rotation group in its template order and the page id the respondent sees in
// its place. The map is drawn anew whenever the respondent is opened for answering, and at a page
// lookup that finds it empty; between two draws every lookup uses the same map.
#include <cstdint>

namespace oxbrow {

class TRandomRotatePagesCollec;
class TRespondentStatus;

// Reshuffles every group in order and makes OI and SI their template and shuffled ids. The map
// is replaced whole: when a group fails to shuffle (a first template id that is not an integer)
// the error propagates and the status keeps its former map.
void BuildRotationMap(TRespondentStatus& status, TRandomRotatePagesCollec& groups);

// The page id shown in place of a template page id (the map is built first when SI is empty);
// the id itself when it is in no group or SI has no entry at its position. EConvertError when the
// shown id stored for it is not an integer.
int32_t MapPageID(TRespondentStatus& status, int32_t pageID, TRandomRotatePagesCollec& groups);
// The template page id of a shown page id; the id itself when it is in no group or OI has no
// entry at its position (the map is never built here).
int32_t UnmapPageID(const TRespondentStatus& status, int32_t pageID);

} // namespace oxbrow
