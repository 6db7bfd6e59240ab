#pragma once
// Enciphered object files: the encoded form of an object (list begin, SaveToWriter, list end),
// enciphered with AES-128 in CBC mode under the first 16 bytes of the SHA-256 of a pass phrase.
//
// File layout for an encoded form of n bytes, always 16 × (n div 16 + 2) bytes long:
//   - a 16-byte initialisation block, taken as it stands by the reader;
//   - the n div 16 full blocks of the form, enciphered;
//   - a final block, enciphered: the last n mod 16 bytes of the form, zero bytes, and the count
//     n mod 16 in its byte 15.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Commun/Stream.h"

namespace oxbrow {

class IEncodedSerializable;

using TCipherBlock = std::array<uint8_t, 16>;

// The first 16 bytes of the SHA-256 digest of every byte of the pass phrase.
TCipherBlock PassPhraseKey(std::string_view passPhrase);

// AES-128 in CBC mode in the layout above, under one key.
class TStreamCipher {
public:
    explicit TStreamCipher(const TCipherBlock& key) : key_(key) {}

    // The file bytes for the content, under a fresh random initialisation block.
    TBytes Encipher(std::span<const uint8_t> content) const;
    // The same under the given initialisation block.
    TBytes Encipher(std::span<const uint8_t> content, const TCipherBlock& initialisation) const;
    // The content of the file bytes. Exception "Invalid file format" when the file is shorter
    // than two blocks, is not made of whole blocks, or its count byte is above 15.
    TBytes Decipher(std::span<const uint8_t> file) const;

private:
    TCipherBlock key_;
};

// A cipher keyed with PassPhraseKey of the pass phrase.
std::unique_ptr<TStreamCipher> CreateStreamCipher(std::string_view passPhrase);

// Writes the object's enciphered file. The file is replaced whole or not at all: it is written to
// a temporary file in the same folder and renamed over the target. When building or enciphering
// the form fails it is built once more from the start; a failure of that second attempt, or of
// writing the file, raises and leaves an existing file as it was. bufferSize is that of the value
// writer. sync says what is on the disk when it returns: a new version of the local store leaves
// its bytes and its name to the commit that swaps it in (csNone).
void SaveEncryptedObject(const std::string& fileName, const IEncodedSerializable& object,
                         std::string_view passPhrase, int bufferSize,
                         TCommitSync sync = TCommitSync::csFileAndFolder);

// Reads the object back from its enciphered file. When the file cannot be opened, tries once more
// after 50 ms. Every error (open, "Invalid file format", the reading errors of the form) goes to
// the caller.
void LoadEncryptedObject(const std::string& fileName, IEncodedSerializable& object,
                         std::string_view passPhrase, int bufferSize);

// LoadEncryptedObject; when that raises anything, the same file read as a plain encoded object
// file (written before enciphering was used). Only the plain reading's error goes to the caller.
void LoadEncryptedOrPlainObject(const std::string& fileName, IEncodedSerializable& object,
                                std::string_view passPhrase, int bufferSize);

} // namespace oxbrow
