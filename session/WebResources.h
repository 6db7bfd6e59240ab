#pragma once
// The web resources that survey pages load (web fonts, the star-rating and select2 scripts): the
// server's bundles, each a collection of files with a hash, installed under the client's temporary
// folder and kept in line with the server's list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "Commun/StringList.h"

namespace oxbrow {

// One file of a bundle: its zlib-compressed content.
class TByteArrayObject : public TModelObject {
public:
    std::string ClassName() const override { return "TByteArrayObject"; }
    TBytes Bytes;
};

// The files of a bundle keyed by their paths relative to the bundle folder, "\" as separator;
// owning. Tag form: coded count n, then n times the coded path, the coded content length and the
// content as an integer array of one integer per byte.
class TFileCollec : public TObjectCollection, public IEncodedSerializable {
public:
    TFileCollec();
    std::string ClassName() const override { return "TFileCollec"; }

    TByteArrayObject& FileAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Every "/" of a path becomes "\"; the length read is not used.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Writes each file, decompressed, under the base folder (which ends with "/"), creating its
    // folder (one level) when missing. A path that would leave the base folder (absolute, with a
    // drive letter or a ".." part) refuses the whole bundle before anything is written
    // (EUnsafeResourcePath). Otherwise the first failure stops the installation silently; the
    // files before it stay written.
    void WriteFiles(const std::string& baseFolder) const;
};

class EUnsafeResourcePath : public Exception {
public:
    using Exception::Exception;
};

// A bundle's relative file path that stays inside the bundle folder.
bool IsSafeBundlePath(std::string_view path);
// A bundle name that names one folder: not empty, not "." or "..", without "/", "\", ":" and
// control characters.
bool IsSafeBundleName(std::string_view name);

// The kinds of bundle and their folders under the temporary folder.
enum TWebResourceKind : uint8_t { wrkHighcharts = 0, wrkFonts = 1, wrkStars = 2, wrkSelect2 = 3 };
std::string WebResourceFolderName(int kind); // "Highcharts", "fonts", "StarsQuestions", "select2"

// Deletes the plain files directly inside an existing folder; sub-folders stay.
void DeleteFolderFiles(const std::string& folder);

// Where the synchronisation gets the server's bundle list (name, hash, name, hash ...) and the
// bundles of a kind: the connection window's actions in the program.
class IWebResourceSource {
public:
    virtual ~IWebResourceSource() = default;
    virtual TStringList HashList(int kind) = 0;
    virtual std::unique_ptr<TFileCollec> Download(int kind, const std::string& name) = 0;
};

// Brings the kind's folder under the temporary folder (ending with "/") in line with the server:
// bundles whose "hash.txt" differs (or is missing) are installed again, folders of bundles the
// server no longer lists are emptied and removed. A listed name that is no safe folder name, and a
// bundle holding a path that leaves its folder, are skipped (logged at ERROR).
void SyncWebResources(int kind, const std::string& temporaryFolder, IWebResourceSource& source);

} // namespace oxbrow
