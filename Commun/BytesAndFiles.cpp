/*
 * Moves whole contents between memory and streams or files, packs and unpacks zlib data, and turns
 * bytes into hexadecimal text and back. Streams are read by a loop that grows its buffer block by
 * block, files by one that sizes the buffer from the file first. The two text file functions try a
 * failed open a second time after a short pause, but do not repeat a failed read or write.
 */
#include "Commun/BytesAndFiles.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <zlib.h>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

constexpr int64_t FileBlockSize = 65536;

const char HexDigits[] = "0123456789ABCDEF";

// Turns the negative result for a bad digit into an exception, so HexToBytes never mixes it into a
// byte.
int HexValue(char c) {
    const int value = HexDigitValue(c);
    if (value < 0) {
        throw EConvertError(std::string("'") + c + "' is not a valid hexadecimal digit");
    }
    return value;
}

// Grows the array by one block before each read and trims it to what arrived, so no filler stays
// behind a short read. Only a read that gives nothing ends the loop: 100 bytes with a block of 64
// can arrive as 64, 36 and 0. The block size must be above zero, or the first read asks for
// nothing.
TBytes ReadToEnd(TStream& stream, int64_t blockSize) {
    TBytes bytes;
    for (;;) {
        const size_t used = bytes.size();
        bytes.resize(used + static_cast<size_t>(blockSize));
        const int64_t n = stream.Read(bytes.data() + used, blockSize);
        bytes.resize(used + static_cast<size_t>(std::max<int64_t>(n, 0)));
        if (n <= 0) {
            return bytes;
        }
    }
}

// The rest of an open file: one block of the size it has now, then whatever was added meanwhile
// (no buffer grown and cleared block by block for a file whose size is known).
TBytes ReadFileToEnd(TFileStream& file) {
    // Counts from the current position; a position beyond the end gives a negative size, which is
    // taken as 0.
    const int64_t size = file.GetSize() - file.Position();
    TBytes bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
    size_t used = 0;
    while (used < bytes.size()) {
        const int64_t n = file.Read(bytes.data() + used, static_cast<int64_t>(bytes.size() - used));
        // The file gave less than its size promised, so the zero-filled tail is cut off.
        if (n <= 0) {
            bytes.resize(used);
            return bytes;
        }
        used += static_cast<size_t>(n);
    }
    uint8_t block[4096];
    for (;;) {
        const int64_t n = file.Read(block, sizeof block);
        if (n <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

std::string StreamToString(TStream& stream) {
    // The stream's earlier position is lost: it is rewound here and left where the last read
    // stopped.
    stream.SetPosition(0);
    const TBytes bytes = ReadToEnd(stream, FileBlockSize);
    return std::string(bytes.begin(), bytes.end());
}

void WriteBytesToStream(std::span<const uint8_t> bytes, TStream& stream) {
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TBytes ReadStreamToBytes(TStream& stream, int blockSize) {
    // A block size of zero or less falls back to 1024, since ReadToEnd needs a positive one.
    return ReadToEnd(stream, blockSize > 0 ? blockSize : 1024);
}

void SaveBytesToFile(std::span<const uint8_t> bytes, const std::string& path) {
    WriteWholeFile(path, bytes.data(), static_cast<int64_t>(bytes.size()));
}

TBytes LoadFileToBytes(const std::string& path, bool readOnly) {
    TFileStream file(path, readOnly ? TFileMode::fmOpenRead : TFileMode::fmOpenReadWrite);
    return ReadFileToEnd(file);
}

TBytes CompressBytes(std::span<const uint8_t> bytes) {
    // compressBound gives the worst-case length, so the output always fits. compress2 takes size
    // as the room available and sets it to the length used, which the resize below relies on.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    TBytes out(size);
    const int rc =
        compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) {
        throw Exception("Compression error: " + std::string(zError(rc)));
    }
    out.resize(size);
    return out;
}

TBytes DecompressBytes(std::span<const uint8_t> bytes, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw Exception("Decompression error: " + std::string(z.msg ? z.msg : "cannot start"));
    }
    // Set up only after inflateInit has succeeded; it then releases zlib's state on every way out,
    // the throws included.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    // One byte of room beyond the limit tells a stream that ends there from one that goes on.
    const size_t capacity = limit == std::numeric_limits<size_t>::max() ? limit : limit + 1;
    // The first guess is four times the input, held between 1024 bytes and 64 MiB and then cut to
    // the capacity. An input of 100 bytes starts with 1024, but with a limit of 10 it starts with
    // 11.
    TBytes out(std::min(std::clamp<size_t>(bytes.size() * 4, 1024, size_t{64} << 20), capacity));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    size_t produced = 0;
    for (;;) {
        // A full buffer doubles until it reaches the capacity. Full at capacity means the output
        // has passed a finite limit, so inflating stops and the check after the loop throws.
        if (produced == out.size()) {
            if (produced >= capacity) {
                break;
            }
            out.resize(std::min(out.size() * 2, capacity));
        }
        // avail_out is a uInt, so a larger room is offered in several rounds.
        const size_t room = std::min<size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (rc == Z_STREAM_END) {
            break;
        }
        // Output room is left but zlib can make no progress, so the input ran out before the
        // stream's end. With no room left, the same code only means that the buffer must grow.
        if (rc == Z_BUF_ERROR && z.avail_out != 0) {
            throw EReadError("Decompression error: the compressed data ends early");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw EReadError("Decompression error: " + std::string(z.msg ? z.msg : zError(rc)));
        }
    }
    // With a limit of 10, a 10-byte result leaves the spare byte unused and passes, while an
    // eleventh byte makes produced 11 and throws.
    if (produced > limit) {
        throw EReadError("Decompression error: the data inflates beyond " + std::to_string(limit) + " bytes");
    }
    out.resize(produced);
    return out;
}

TBytes DropFirstAndLastByte(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) {
        return TBytes();
    }
    return TBytes(bytes.begin() + 1, bytes.end() - 1);
}

// The source must not view the target's own bytes, because the insert may move them while they are
// being copied.
void AppendBytes(TBytes& target, std::span<const uint8_t> source, int start, int count) {
    if (start < 0 || static_cast<size_t>(start) > source.size()) {
        throw EListError("AppendBytes: start outside the source");
    }
    const size_t from = static_cast<size_t>(start);
    const size_t n = count == 0 ? source.size() - from : static_cast<size_t>(count);
    // A negative count turns into a huge n above, but throws here before n is used. Comparing with
    // the bytes left avoids a sum that could overflow. With 10 source bytes and start 4, count 0
    // appends 6 and count 7 throws.
    if (count < 0 || n > source.size() - from) {
        throw EListError("AppendBytes: count beyond the end of the source");
    }
    target.insert(target.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                  source.begin() + static_cast<std::ptrdiff_t>(from + n));
}

std::string ByteToHex(uint8_t value) {
    return {HexDigits[value >> 4], HexDigits[value & 15]};
}

std::string BytesToHex(std::span<const uint8_t> bytes) {
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = HexDigits[bytes[i] >> 4];
        text[2 * i + 1] = HexDigits[bytes[i] & 15];
    }
    return text;
}

TBytes HexToBytes(std::string_view text) {
    TBytes bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The first digit of a pair is the high half: "1F" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<uint8_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    }
    return bytes;
}

int32_t HexToInt(std::string_view text) {
    return StrToInt(HexToDecimalText(text));
}

void WriteTextFile(std::string_view text, const std::string& path) {
    std::unique_ptr<TAtomicFileStream> file;
    try {
        file = std::make_unique<TAtomicFileStream>(path);
    } catch (const EStreamError&) {
        Pause(100);
        file = std::make_unique<TAtomicFileStream>(path);
    }
    file->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Reached only once the whole text is written; a throw from WriteBuffer skips it.
    file->Commit();
}

std::string ReadTextFile(const std::string& path) {
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    } catch (const EStreamError&) {
        Pause(100);
        try {
            file = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
        } catch (const EStreamError&) {
            // A caller can't tell this from an empty file. A read that fails after the file has
            // opened is not caught here.
            return std::string();
        }
    }
    const TBytes bytes = ReadFileToEnd(*file);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace oxbrow
