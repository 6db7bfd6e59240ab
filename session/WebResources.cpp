/*
 * Compares the server's list of bundles with the folders on disk and installs what differs.
 * SyncWebResources drives it: for a listed name and hash it reads the local "hash.txt", and on a
 * mismatch it empties the old folder, downloads the bundle and has TFileCollec::WriteFiles unpack
 * it. Afterwards it removes folders that are no longer listed. Names and paths from the server are
 * checked before they are joined to a local folder, and "hash.txt" is the only record of an
 * installed bundle.
 */
#include "session/WebResources.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/LogUtil.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace fs = std::filesystem;

namespace {

// Stands for the local hash when a bundle has no "hash.txt"; it differs from the listed hash, and
// so causes a download, unless the server lists this very text.
constexpr const char* NotInstalledHash = "zob";

// The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
// below 32 and make accented UTF-8 names fail.
bool HasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32)
            return true;
    return false;
}

// The path's parts between "\" or "/".
TStringList PathParts(std::string_view path) {
    TStringList parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is added even when empty, and empty parts in the middle are kept: "css//x"
    // gives "css", "", "x" and "a\" gives "a", "". IsSafeBundlePath relies on this to refuse both.
    parts.push_back(part);
    return parts;
}

// The path on this system: the parts joined by "/".
std::string LocalPath(std::string_view path) {
    // Keys use "\", which a POSIX file system takes as an ordinary character of a name, so without
    // this change "css\a.css" would become one oddly named file instead of a file in a folder.
    std::string local(path);
    for (char& c : local)
        if (c == '\\')
            c = '/';
    return local;
}

constexpr const char* BundleHashFile = "hash.txt";

} // namespace

// The name is appended to the kind's folder as it stands, so it must be exactly one path
// component.
bool IsSafeBundleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
           !HasControlCharacter(name);
}

// Only a whole part equal to ".." is refused, so "a..b" passes while "css\..\..\x" does not. The
// ":" test covers drive letters with or without a separator after them ("C:\x", "c:x").
bool IsSafeBundlePath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.front() == '/' || path.find(':') != std::string_view::npos ||
        HasControlCharacter(path))
        return false;
    for (const std::string& part : PathParts(path))
        if (part.empty() || part == "..")
            return false;
    return true;
}

// ---- TFileCollec

TFileCollec::TFileCollec() : TObjectCollection(1) {}

TByteArrayObject& TFileCollec::FileAt(int position) const {
    // The cast gives null for an object of another class as well as for a null entry; both end in
    // the exception. The returned object still belongs to the collection.
    auto* file = dynamic_cast<TByteArrayObject*>(ObjectAt(position));
    if (file == nullptr)
        throw Exception("No file under the key \"" + KeyAt(position) + "\"");
    return *file;
}

void TFileCollec::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TBytes& bytes = FileAt(i).Bytes;
        writer.WriteCodedString(KeyAt(i));
        writer.WriteCodedString(IntToStr(static_cast<int64_t>(bytes.size())));
        // The writer takes 32-bit integers, so the bytes are widened one by one. The array brings
        // its own element count, which is why the length appears twice: the bytes 120, 156 are
        // written as "$2,2,120,156".
        const std::vector<int32_t> widened(bytes.begin(), bytes.end());
        writer.WriteIntegerArray(widened);
    }
}

void TFileCollec::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside: a bundle that cannot be read whole changes nothing.
    const int32_t count = StrToInt(reader.ReadCodedString());
    // Zero is a valid count and leaves the collection empty.
    if (count < 0)
        throw EReadError("Invalid file count " + IntToStr(count));
    TFileCollec read;
    for (int32_t i = 0; i < count; ++i) {
        std::string path = reader.ReadCodedString();
        reader.ReadCodedString(); // the length, not used
        const std::vector<int32_t> values = reader.ReadIntegerArray();
        auto file = std::make_unique<TByteArrayObject>();
        file->Bytes.reserve(values.size());
        // Only the low byte of an integer is kept: 300 becomes 44.
        for (int32_t value : values)
            file->Bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        for (char& c : path)
            if (c == '/')
                c = '\\';
        read.Add(std::move(path), file.release());
    }
    Clear();
    TakeAll(read);
}

// The path check stands outside the try block, so EUnsafeResourcePath reaches the caller with
// nothing written. Standard exceptions raised later, while writing, are logged here and not passed
// on.
void TFileCollec::WriteFiles(const std::string& baseFolder) const {
    for (int i = 0; i < Count(); ++i)
        if (!IsSafeBundlePath(KeyAt(i)))
            throw EUnsafeResourcePath("The bundle holds a file path that leaves its folder: \"" + KeyAt(i) + "\"");
    // "hash.txt" says that the bundle is installed: it is written after every other file, and an
    // installation that stops on the way leaves none, so that the next synchronisation brings the
    // bundle again.
    std::vector<int> order;
    // Pass 0 collects the ordinary files, pass 1 the hash file: for the keys "hash.txt",
    // "css\a.css" the order becomes 1, 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < Count(); ++i)
            if (SameText(LocalPath(KeyAt(i)), BundleHashFile) == (pass == 1))
                order.push_back(i);
    try {
        for (const int i : order) {
            const fs::path target = fs::path(baseFolder + LocalPath(KeyAt(i)));
            const fs::path folder = target.parent_path();
            if (!fs::exists(folder))
                fs::create_directories(folder); // the bundle folder too, when the file lies deeper
            // Decompressing before the target is opened means that content which fails to
            // decompress does not truncate or create a file.
            const TBytes content = DecompressBytes(FileAt(i).Bytes);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
            // Closing flushes the buffered bytes, so a full disk shows in the stream state tested
            // next.
            out.close();
            if (!out)
                throw Exception("Cannot write the file " + target.string());
        }
    } catch (const std::exception& e) {
        // The error_code form of remove reports through ec, so a "hash.txt" that was never written
        // raises nothing inside the handler.
        std::error_code ec;
        fs::remove(fs::path(baseFolder + BundleHashFile), ec);
        TLogUtil::Log(TLogLevel::Error, "Web resource bundle in " + baseFolder + " not installed: " + e.what());
    }
}

// ---- folders

std::string WebResourceFolderName(int kind) {
    // The parameter is a plain int, so a value outside the enumeration can arrive here and ends in
    // the exception.
    switch (kind) {
    case wrkHighcharts: return "Highcharts";
    case wrkFonts: return "fonts";
    case wrkStars: return "StarsQuestions";
    case wrkSelect2: return "select2";
    default: throw Exception("Unknown web resource kind " + IntToStr(kind));
    }
}

void DeleteFolderFiles(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    // A link is removed itself and its target stays, also when it points to a folder.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) || entry.is_symlink(ec))
            fs::remove(entry.path(), ec);
}

void SyncWebResources(int kind, const std::string& temporaryFolder, IWebResourceSource& source) {
    const TStringList list = source.HashList(kind);
    const std::string kindFolder = temporaryFolder + WebResourceFolderName(kind) + "/";
    std::error_code ec;
    // The list is read in pairs. Writing the bound as i + 1 leaves out an unpaired last entry and
    // avoids an unsigned underflow when the list is empty.
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const std::string& name = list[i];
        const std::string& hash = list[i + 1];
        if (!IsSafeBundleName(name)) {
            TLogUtil::Log(TLogLevel::Error, "Web resource bundle refused, its name is no folder name: \"" + name + "\"");
            continue;
        }
        if (!fs::exists(kindFolder, ec))
            fs::create_directory(kindFolder, ec);
        const std::string bundleFolder = kindFolder + name + "/";
        std::string localHash = NotInstalledHash;
        if (fs::is_directory(bundleFolder, ec) && fs::exists(bundleFolder + BundleHashFile, ec)) {
            std::ifstream in(bundleFolder + BundleHashFile, std::ios::binary);
            // Only the first line counts. The file is read in binary mode, so a "\r" before the
            // line end has to be cut off: "h1\r\nrest" compares as "h1".
            std::getline(in, localHash);
            if (!localHash.empty() && localHash.back() == '\r')
                localHash.pop_back();
        }
        if (localHash == hash)
            continue;
        if (fs::is_directory(bundleFolder, ec)) {
            DeleteFolderFiles(bundleFolder);
            // This succeeds only for an empty folder; if sub-folders remain, the folder stays and
            // the new files are written into it.
            fs::remove(bundleFolder, ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // An exception from the download is not caught here and ends the synchronisation. With a
        // null result nothing is installed.
        const std::unique_ptr<TFileCollec> bundle = source.Download(kind, name);
        try {
            if (bundle)
                bundle->WriteFiles(bundleFolder);
        } catch (const EUnsafeResourcePath& e) {
            // Nothing of it was written; the other bundles go on.
            TLogUtil::Log(TLogLevel::Error, "Web resource bundle \"" + name + "\" refused: " + e.what());
        }
    }
    if (!fs::is_directory(kindFolder, ec))
        return;
    // The folders are gathered first and deleted afterwards, so the directory is not changed while
    // it is being iterated.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(kindFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // The search runs over the whole list, hashes included, so a folder that happens to be
        // named like a listed hash is kept.
        if (entry.is_directory(ec) && std::find(list.begin(), list.end(), name) == list.end())
            stale.push_back(entry.path());
    }
    for (const fs::path& folder : stale) {
        DeleteFolderFiles(folder.string());
        fs::remove(folder, ec); // fails, silently, while sub-folders remain
    }
}

} // namespace oxbrow
