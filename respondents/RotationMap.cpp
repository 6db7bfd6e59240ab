#include "respondents/RotationMap.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "respondents/RespondentStatus.h"
#include "survey/Navigation.h"
#include "survey/RandomRotatePages.h"

namespace oxbrow {

namespace {

// The position of the id's decimal text in the list, or -1.
int PositionOf(const TStringList& list, int32_t pageID) {
    const std::string text = IntToStr(pageID);
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// The id stored at the position of the other list, or the page id itself when that list is
// shorter (a map whose two lists do not match).
int32_t Counterpart(const TStringList& list, int position, int32_t pageID) {
    if (position < 0 || static_cast<size_t>(position) >= list.size()) {
        return pageID;
    }
    return StrToInt(list[static_cast<size_t>(position)]);
}

} // namespace

void BuildRotationMap(TRespondentStatus& status, TRandomRotatePagesCollec& groups) {
    TStringList templateIDs;
    TStringList shownIDs;
    for (int i = 0; i < groups.Count(); ++i) {
        TRandomRotatePages* group = groups.GroupAt(i);
        if (group == nullptr) {
            continue;
        }
        ShuffleRandomRotatePages(*group);
        for (size_t k = 0; k < group->TemplateIDs.size(); ++k) {
            templateIDs.push_back(group->TemplateIDs[k]);
            shownIDs.push_back(group->ShuffledIDs[k]);
        }
    }
    status.RotationTemplatePages = std::move(templateIDs);
    status.RotationShownPages = std::move(shownIDs);
}

int32_t MapPageID(TRespondentStatus& status, int32_t pageID, TRandomRotatePagesCollec& groups) {
    if (status.RotationShownPages.empty()) {
        BuildRotationMap(status, groups);
    }
    return Counterpart(status.RotationShownPages, PositionOf(status.RotationTemplatePages, pageID), pageID);
}

int32_t UnmapPageID(const TRespondentStatus& status, int32_t pageID) {
    return Counterpart(status.RotationTemplatePages, PositionOf(status.RotationShownPages, pageID), pageID);
}

} // namespace oxbrow
