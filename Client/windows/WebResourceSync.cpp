/*
 * Supplies the web resource sync with data from the server connection. TConnectionWebResources
 * picks the connection's hash list or download call by resource kind, and SyncClientWebResources
 * passes it to SyncWebResources for one kind after another, with the same temporary folder.
 */
#include "Client/windows/WebResourceSync.h"

#include "Client/windows/ConnectionForm.h"

namespace oxbrow {

TStringList TConnectionWebResources::HashList(int kind) {
    std::unique_ptr<TStringList> list;
    switch (kind) {
    case wrkFonts:
        list = connection_.GetFontsHashList();
        break;
    case wrkStars:
        list = connection_.GetStarsHashList();
        break;
    case wrkSelect2:
        list = connection_.GetSelect2HashList();
        break;
    default:
        connection_.GetHighchartsHashList(); // chart bundles are not used
        break;
    }
    // A null list becomes an empty one, so callers need no null check here.
    return list != nullptr ? std::move(*list) : TStringList();
}

std::unique_ptr<TFileCollec> TConnectionWebResources::Download(int kind, const std::string& name) {
    switch (kind) {
    case wrkFonts:
        return connection_.DownloadFontFiles(name);
    case wrkStars:
        return connection_.DownloadStarsFiles(name);
    case wrkSelect2:
        return connection_.DownloadSelect2Files(name);
    // Other kinds drop the downloaded result and return null, which callers must expect.
    default:
        connection_.DownloadHighchartsFiles(name);
        return nullptr;
    }
}

void SyncClientWebResources(TConnectionForm& connection, const std::string& temporaryFolder) {
    TConnectionWebResources source(connection);
    for (int kind : {wrkFonts, wrkStars, wrkSelect2})
        SyncWebResources(kind, temporaryFolder, source);
}

} // namespace oxbrow
