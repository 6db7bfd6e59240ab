#pragma once
// Unpacking of a downloaded zip archive into a folder.
#include <string>

#include "Commun/Exception.h"

namespace oxbrow {

class EZipError : public Exception {
public:
    using Exception::Exception;
};

// True when an entry name stays inside the folder it is unpacked into: not empty, not absolute
// (no leading "/" or "\", no drive letter), and no ".." part ("/" and "\" both separate parts).
bool IsSafeZipEntryName(const std::string& name);

// Opens the archive and checks every entry name; changes nothing. Raises EZipError when the
// archive cannot be read or a name is unsafe, as ExtractZipArchive would.
void CheckZipArchive(const std::string& archive);

// Unpacks every entry of the archive into the folder, making sub-folders as needed and replacing
// files that exist. All names are checked before anything is written: one unsafe name refuses
// the whole archive. Raises EZipError.
void ExtractZipArchive(const std::string& archive, const std::string& folder);

} // namespace oxbrow
