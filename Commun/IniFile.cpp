/*
 * Reads and edits an ini file as a list of its physical lines, so that comments, blank lines and
 * line ends outlive an edit. Operations lock the mutex, call Refresh to reload the lines if the
 * file on disk has changed, and then parse lines as they search them; no parsed form is kept.
 * Writers change the lines in memory and call Save, which writes a temporary file and renames it
 * over the old one. The Impl methods take no lock themselves and rely on the caller holding it.
 */
#include "Commun/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Commun/DiskSync.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into the caller's text, which must outlive it.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One physical line of the file: its text and the line end that followed it ("" for a last
// line without one).
struct Line {
    std::string text;
    std::string eol;
};

enum class Kind { Other, Header, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;  // section name or key name, trimmed
    std::string_view value; // key value, trimmed
    size_t valueStart = 0;  // where the value begins in the line (blanks after "=" kept)
};

// Sorts one line into header, key or other; blank lines, comments, an unclosed "[" and lines
// without "=" are other. The views in the result point into text, so they die when that line is
// changed. For "Name =  John " the name is "Name", the value "John" and valueStart 8, the index of
// the J.
Parsed ParseLine(std::string_view text) {
    Parsed p;
    std::string_view t = TrimBlanks(text);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return p;
    if (t.front() == '[') {
        size_t close = t.find(']');
        if (close == std::string_view::npos)
            return p;
        p.kind = Kind::Header;
        // Whatever follows the first "]" is ignored: "[ Main ] x" names the section "Main".
        p.name = TrimBlanks(t.substr(1, close - 1));
        return p;
    }
    size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(text.substr(0, eq));
    size_t start = eq + 1;
    // Stops at the end of the text, so for a value of blanks only valueStart equals the line's
    // length and value is empty.
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    p.valueStart = start;
    p.value = TrimBlanks(text.substr(eq + 1));
    return p;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Tells whether the file changed since it was last seen. A file replaced by a rename shows a new
// inode, an edit in place a new size or time. Two missing files compare equal, as all fields keep
// their defaults.
struct FileSignature {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileSignature&) const = default;
};

FileSignature SignatureOf(const std::string& path) {
    FileSignature sig;
    struct stat st;
    // Any failure of stat, not just a missing file, counts as not existing.
    if (::stat(path.c_str(), &st) != 0)
        return sig;
    sig.exists = true;
    sig.dev = st.st_dev;
    sig.ino = st.st_ino;
    sig.size = st.st_size;
    sig.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return sig;
}

} // namespace

struct TIniFile::Impl {
    std::mutex mutex;
    std::vector<Line> lines;
    std::optional<FileSignature> loaded; // what the file was when last read or written
    std::string newLine = "\n";          // line end used for new lines

    void Refresh(const std::string& path) {
        // Taken before the file is read: if it changes during the read, the stored signature is
        // already out of date and the next call loads again.
        FileSignature now = SignatureOf(path);
        if (loaded && *loaded == now)
            return;
        lines.clear();
        // Back to the default, because Split sets it only when the content has a line end.
        newLine = "\n";
        if (now.exists) {
            std::string content;
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                char buf[8192];
                size_t got;
                while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
                    content.append(buf, got);
                std::fclose(f);
            }
            Split(content);
        }
        loaded = now;
    }

    // Cuts at "\r\n", "\n" or a lone "\r" and keeps each line end with its line, so that Content
    // can rebuild the same bytes. "a\r\nb" gives "a" with "\r\n" and "b" with an empty end. The
    // first line end found becomes the one for new lines.
    void Split(const std::string& content) {
        size_t pos = 0;
        bool eolChosen = false;
        while (pos < content.size()) {
            size_t end = content.find_first_of("\r\n", pos);
            Line line;
            if (end == std::string::npos) {
                line.text = content.substr(pos);
                pos = content.size();
            } else {
                line.text = content.substr(pos, end - pos);
                // The bound is tested before the next character is read, so a "\r" at the very end
                // counts as one character.
                size_t eolLen =
                    (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1;
                line.eol = content.substr(end, eolLen);
                pos = end + eolLen;
                if (!eolChosen) {
                    newLine = line.eol;
                    eolChosen = true;
                }
            }
            lines.push_back(std::move(line));
        }
    }

    // Index of the first header of the section, or -1.
    long FindSection(std::string_view section) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            Parsed p = ParseLine(lines[i].text);
            if (p.kind == Kind::Header && SameText(p.name, section))
                return static_cast<long>(i);
        }
        return -1;
    }

    // One past the last line of the section whose header is at index header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && ParseLine(lines[i].text).kind != Kind::Header)
            ++i;
        return i;
    }

    // Looks only in the first section of that name; keys under a repeated header further down are
    // not found, nor are lines above the first header. With a repeated key the first one wins.
    long FindKey(std::string_view section, std::string_view ident) const {
        long header = FindSection(section);
        if (header < 0)
            return -1;
        size_t end = SectionEnd(static_cast<size_t>(header));
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
            Parsed p = ParseLine(lines[i].text);
            if (p.kind == Kind::Key && SameText(p.name, ident))
                return static_cast<long>(i);
        }
        return -1;
    }

    std::string Content() const {
        std::string out;
        for (const Line& l : lines) {
            out += l.text;
            out += l.eol;
        }
        return out;
    }

    // Writes all lines to a temporary file beside the target and renames it into place, so a
    // reader opens either the old content or the new, never half of it. On failure the target
    // keeps its old content and EIniFileException is raised.
    void Save(const std::string& path) {
        const std::string content = Content();
        // A name of its own for every save, so that two objects on one file never share it.
        static std::atomic<unsigned> saves{0};
        const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++saves);
        const FileSignature before = SignatureOf(path);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        if (ok) {
            struct stat st;
            // The rename puts a new file in place, so the permission bits of the old one are
            // copied to it first.
            if (before.exists && ::stat(path.c_str(), &st) == 0)
                (void)::fchmod(fd, st.st_mode & 07777);
            size_t done = 0;
            while (ok && done < content.size()) {
                // write may take fewer bytes than asked, so the loop goes on from done; an
                // interrupted call is simply repeated.
                ssize_t n = ::write(fd, content.data() + done, content.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    ok = false;
                else
                    done += static_cast<size_t>(n);
            }
            // Comes before the rename, so a failed sync leaves the old file in place.
            if (ok && !SyncDescriptor(fd))
                ok = false;
            // close can report a write error that came late, so its result counts too.
            if (::close(fd) != 0)
                ok = false;
        }
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
            ok = false;
        if (!ok) {
            if (fd >= 0)
                ::unlink(temp.c_str());
            // The lines hold a change that never reached the file; without a signature the next
            // Refresh discards them.
            loaded.reset(); // read the file again next time
            throw EIniFileException("Unable to write to " + path);
        }
        // The renamed file has a new inode; without this the next call would read back what was
        // just written.
        loaded = SignatureOf(path);
    }

    // Makes sure the last line ends before lines are added after it.
    void CloseLastLine() {
        if (!lines.empty() && lines.back().eol.empty())
            lines.back().eol = newLine;
    }

    // Sets the key's value in place, or adds the key at the end of its section (made when missing).
    void SetValue(std::string_view name, std::string_view key, std::string_view value);
};

// Only stores the name. The file is first looked at by the first operation, so a missing one is no
// error here.
TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as deleting it through its pointer requires.
TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view fallback) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->Refresh(fileName_);
    long i = impl_->FindKey(section, ident);
    if (i < 0)
        return std::string(fallback);
    // Copied to a string while the lock is held, since the parsed value points into lines. A key
    // that is present but empty gives the empty text, not the fallback.
    return std::string(ParseLine(impl_->lines[static_cast<size_t>(i)].text).value);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t fallback) {
    // The run time's integer text: decimal, or hexadecimal behind "0x" or "$".
    return StrToIntDef(ReadString(section, ident, ""), fallback);
}

// Any number but 0 is true, so 2 and -1 are as well; a text such as "yes" is not a number and
// gives the fallback.
bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool fallback) {
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

namespace {

// The section and key names trimmed; raises for an entry that cannot be stored on one line.
std::pair<std::string_view, std::string_view> CheckedEntry(const std::string& fileName, std::string_view section,
                                                           std::string_view ident, std::string_view value) {
    std::string_view name = TrimBlanks(section);
    std::string_view key = TrimBlanks(ident);
    // Each test keeps out something ParseLine would read back differently: a line break splits the
    // entry, "]" ends the header early, "=" ends the key early, and a leading "[", ";" or "#"
    // makes the line a header or comment. The empty tests come first because front() needs a
    // character.
    if (name.empty() || key.empty() || HasLineBreak(name) || HasLineBreak(key) || HasLineBreak(value) ||
        name.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || key.front() == '#')
        throw EIniFileException("Invalid ini entry for " + fileName);
    return {name, key};
}

} // namespace

// Expects names already checked and trimmed by CheckedEntry, and lines fresh from Refresh. It
// changes memory only; the caller saves.
void TIniFile::Impl::SetValue(std::string_view name, std::string_view key, std::string_view value) {
    long at = FindKey(name, key);
    if (at >= 0) {
        Line& line = lines[static_cast<size_t>(at)];
        Parsed p = ParseLine(line.text);
        std::string_view text = line.text;
        std::string_view trailing = text.substr(p.valueStart + p.value.size());
        // Replaces just the value and keeps the blanks on both sides: "Name =  John " set to "Ann"
        // becomes "Name =  Ann ". The new string is complete before it is assigned, so the views
        // into the old text are still valid while it is built.
        line.text = std::string(text.substr(0, p.valueStart)) + std::string(value) + std::string(trailing);
    } else {
        Line entry{std::string(key) + "=" + std::string(value), newLine};
        long header = FindSection(name);
        if (header >= 0) {
            // After the section's last key, or right after its header.
            size_t end = SectionEnd(static_cast<size_t>(header));
            size_t insertAt = static_cast<size_t>(header) + 1;
            // Finds the place after the last key, so blank lines before the next header stay below
            // the new entry. With a header at 0, a key at 1, a blank line at 2 and the next header
            // at 3, the entry goes in at 2.
            for (size_t i = insertAt; i < end; ++i)
                if (ParseLine(lines[i].text).kind == Kind::Key)
                    insertAt = i + 1;
            // Only an insertion at the very end can follow a line without a line end, which would
            // run the two together.
            if (insertAt == lines.size())
                CloseLastLine();
            lines.insert(lines.begin() + static_cast<long>(insertAt), std::move(entry));
        } else {
            CloseLastLine();
            lines.push_back(Line{"[" + std::string(name) + "]", newLine});
            lines.push_back(std::move(entry));
        }
    }
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    // Checked before the lock and the refresh, so an invalid entry raises without touching the
    // file.
    const auto [name, key] = CheckedEntry(fileName_, section, ident, value);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    d.SetValue(name, key, value);
    d.Save(fileName_);
}

// Removes one key and sets another in a single save, so that no reader of the file finds it with
// only half of the change.
void TIniFile::ReplaceKey(std::string_view section, std::string_view removed, std::string_view ident,
                          std::string_view value) {
    const auto [name, key] = CheckedEntry(fileName_, section, ident, value);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    // When both names are the same key, nothing is erased and SetValue keeps the line where it is.
    if (!SameText(TrimBlanks(removed), key))
        for (long at = d.FindKey(name, TrimBlanks(removed)); at >= 0; at = d.FindKey(name, TrimBlanks(removed)))
            d.lines.erase(d.lines.begin() + at);
    d.SetValue(name, key, value);
    d.Save(fileName_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

TStringList TIniFile::ReadSection(std::string_view section) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    TStringList keys;
    long header = d.FindSection(section);
    if (header < 0)
        return keys;
    size_t end = d.SectionEnd(static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        Parsed p = ParseLine(d.lines[i].text);
        if (p.kind != Kind::Key)
            continue;
        bool seen = false;
        // A repeated key is listed once, in its first spelling, which matches the line FindKey
        // would return.
        for (const std::string& k : keys)
            seen = seen || SameText(k, p.name);
        if (!seen)
            keys.emplace_back(p.name);
    }
    return keys;
}

// Lists sections without keys too, although SectionExists answers false for those.
TStringList TIniFile::ReadSections() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    TStringList names;
    for (const Line& line : d.lines) {
        Parsed p = ParseLine(line.text);
        if (p.kind != Kind::Header)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || SameText(n, p.name);
        if (!seen)
            names.emplace_back(p.name);
    }
    return names;
}

// Takes no lock of its own: ReadSection and ReadString each lock the mutex, and a std::mutex must
// not be locked twice by one thread. The file may change between those calls, and a key gone by
// then is given an empty value.
TStringList TIniFile::ReadSectionValues(std::string_view section) {
    TStringList values;
    for (const std::string& key : ReadSection(section))
        values.push_back(key + "=" + ReadString(section, key, ""));
    return values;
}

void TIniFile::EraseSection(std::string_view section) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    bool changed = false;
    // Removes every section of that name, each with its comments and blank lines up to the next
    // header. The search is repeated because erasing shifts the indexes.
    for (long header = d.FindSection(section); header >= 0; header = d.FindSection(section)) {
        size_t end = d.SectionEnd(static_cast<size_t>(header));
        d.lines.erase(d.lines.begin() + header, d.lines.begin() + static_cast<long>(end));
        changed = true;
    }
    // Without a match the file is not rewritten.
    if (changed)
        d.Save(fileName_);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    long at = d.FindKey(section, ident);
    if (at < 0)
        return;
    d.lines.erase(d.lines.begin() + at);
    d.Save(fileName_);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->Refresh(fileName_);
    return impl_->FindKey(section, ident) >= 0;
}

// True only if the section has at least one key; a bare header does not count.
bool TIniFile::SectionExists(std::string_view section) {
    return !ReadSection(section).empty();
}

void TIniFile::UpdateFile() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl& d = *impl_;
    d.Refresh(fileName_);
    // Refresh has always set loaded by now. A missing file with no lines is not created as an
    // empty one.
    if (!d.loaded->exists && d.lines.empty())
        return;
    d.Save(fileName_);
}

} // namespace oxbrow
