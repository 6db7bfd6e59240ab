#pragma once
// The web resources of survey pages (web fonts, the star-rating and select2 scripts) brought in
// line with the server through the connection window's actions.
#include <memory>
#include <string>

#include "session/WebResources.h"

namespace oxbrow {

class TConnectionForm;

// The bundle lists and bundles of each kind through the connection window (a failed action raises
// TCFDisconnected once the window has closed).
class TConnectionWebResources final : public IWebResourceSource {
public:
    explicit TConnectionWebResources(TConnectionForm& connection) : connection_(connection) {}
    TStringList HashList(int kind) override;
    std::unique_ptr<TFileCollec> Download(int kind, const std::string& name) override;

private:
    TConnectionForm& connection_;
};

// Kinds 1 (fonts), 2 (star ratings) and 3 (select2), in that order, under the temporary folder
// (ending with "/"). A failed action ends the synchronisation; the bundles installed stay.
void SyncClientWebResources(TConnectionForm& connection, const std::string& temporaryFolder);

} // namespace oxbrow
