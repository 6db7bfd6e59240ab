/*
 * Turns an object's encoded form into an AES-128-CBC file and back. Saving runs the form through a
 * memory stream, pads and enciphers it whole, and hands finished bytes to an atomic file; loading
 * reads the whole file, deciphers it and decodes the object from memory. Both directions meet in
 * RunCbc, which works on whole blocks, so Encipher and Decipher own the final block and its count.
 * Library failures surface as exceptions.
 */
#include "respondents/EncryptedFile.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"

namespace oxbrow {

namespace {

// Also the length of the key and of the initialisation block, and the bound that a final block's
// count byte must stay under.
constexpr size_t BlockSize = 16;
// Bytes handed to the cipher per call, well inside its int lengths.
constexpr size_t CipherChunk = size_t{1} << 20;

[[noreturn]] void RaiseInvalidFormat() {
    throw Exception("Invalid file format");
}

[[noreturn]] void RaiseCipherError() {
    throw Exception("The AES cipher failed");
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// AES-128-CBC without padding over whole blocks: in and out have the same length.
void RunCbc(bool encipher, const TCipherBlock& key, const uint8_t* initialisation, const uint8_t* in,
            uint8_t* out, size_t length) {
    TCipherContext context(EVP_CIPHER_CTX_new());
    // Padding is off because the layout brings its own final block. With it on, enciphering would
    // emit 16 extra bytes at the end and deciphering would hold back the last block, failing the
    // length checks below.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), initialisation,
                          encipher ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        RaiseCipherError();
    }
    size_t done = 0;
    while (done < length) {
        // Both length and CipherChunk are multiples of 16, so no step splits a block: 2.5 MiB goes
        // as 1 MiB, 1 MiB and 512 KiB. The context carries the chaining from one call to the next.
        const size_t step = std::min(CipherChunk, length - done);
        int written = 0;
        if (EVP_CipherUpdate(context.get(), out + done, &written, in + done, static_cast<int>(step)) != 1 ||
            static_cast<size_t>(written) != step) {
            RaiseCipherError();
        }
        done += step;
    }
    uint8_t tail[BlockSize];
    int written = 0;
    // With whole blocks and no padding nothing is left to flush; a length that is not a multiple
    // of 16 fails here.
    if (EVP_CipherFinal_ex(context.get(), tail, &written) != 1 || written != 0) {
        RaiseCipherError();
    }
}

// Only a stream error earns the second try, and that try stands outside the try block, so its own
// error reaches the caller.
std::unique_ptr<TFileStream> OpenForReading(const std::string& fileName) {
    try {
        return std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
    } catch (const EStreamError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
    }
}

} // namespace

TCipherBlock PassPhraseKey(std::string_view passPhrase) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
        length < BlockSize) {
        throw Exception("The SHA-256 digest failed");
    }
    TCipherBlock key;
    std::copy_n(digest, BlockSize, key.begin());
    return key;
}

TBytes TStreamCipher::Encipher(std::span<const uint8_t> content) const {
    TCipherBlock initialisation;
    if (RAND_bytes(initialisation.data(), static_cast<int>(initialisation.size())) != 1) {
        throw Exception("No random initialisation block could be drawn");
    }
    return Encipher(content, initialisation);
}

TBytes TStreamCipher::Encipher(std::span<const uint8_t> content, const TCipherBlock& initialisation) const {
    // The content's full blocks, then the final block: the remaining bytes, zeros, the count.
    const size_t plainLength = (content.size() / BlockSize + 1) * BlockSize;
    // Content of 17 bytes gives 32 plain bytes: the content, 14 zeros and the count 1. Content of
    // 16 bytes also gives 32, the last block being zeros with count 0, so the reader can drop a
    // final block without a special case.
    TBytes plain(plainLength, 0);
    std::copy(content.begin(), content.end(), plain.begin());
    plain.back() = static_cast<uint8_t>(content.size() % BlockSize);

    TBytes file(BlockSize + plainLength);
    std::copy(initialisation.begin(), initialisation.end(), file.begin());
    RunCbc(true, key_, initialisation.data(), plain.data(), file.data() + BlockSize, plainLength);
    return file;
}

TBytes TStreamCipher::Decipher(std::span<const uint8_t> file) const {
    if (file.size() < 2 * BlockSize || file.size() % BlockSize != 0) {
        RaiseInvalidFormat();
    }
    TBytes plain(file.size() - BlockSize);
    RunCbc(false, key_, file.data(), file.data() + BlockSize, plain.data(), plain.size());
    const uint8_t count = plain.back();
    if (count >= BlockSize) {
        RaiseInvalidFormat();
    }
    // For a 48-byte file plain holds 32 bytes; a count of 1 leaves 32 - 16 + 1 = 17.
    plain.resize(plain.size() - BlockSize + count);
    return plain;
}

std::unique_ptr<TStreamCipher> CreateStreamCipher(std::string_view passPhrase) {
    return std::make_unique<TStreamCipher>(PassPhraseKey(passPhrase));
}

void SaveEncryptedObject(const std::string& fileName, const IEncodedSerializable& object,
                         std::string_view passPhrase, int bufferSize, TCommitSync sync) {
    // Declared before the form is built, so an exception from building unwinds it uncommitted and
    // the target keeps its content.
    TAtomicFileStream file(fileName);
    const std::unique_ptr<TStreamCipher> cipher = CreateStreamCipher(passPhrase);
    // Each attempt builds the form and its enciphered bytes afresh.
    const auto build = [&]() {
        TMemoryStream form;
        SaveToWriterObject(form, object, bufferSize);
        return cipher->Encipher(form.Bytes());
    };
    TBytes bytes;
    try {
        bytes = build();
    } catch (const std::exception&) {
        // Stands outside the try block, so a second failure goes to the caller.
        bytes = build();
    }
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.Commit(sync);
}

void LoadEncryptedObject(const std::string& fileName, IEncodedSerializable& object,
                         std::string_view passPhrase, int bufferSize) {
    const std::unique_ptr<TStreamCipher> cipher = CreateStreamCipher(passPhrase);
    TBytes bytes;
    {
        // The inner scope closes the file before the deciphering and decoding start.
        const std::unique_ptr<TFileStream> file = OpenForReading(fileName);
        bytes = ReadStreamToBytes(*file, 65536);
    }
    // The format checks pass before the object is touched; an error while decoding can still leave
    // it partly loaded.
    TMemoryStream form(cipher->Decipher(bytes));
    LoadFromReaderObject(form, object, bufferSize);
}

void LoadEncryptedOrPlainObject(const std::string& fileName, IEncodedSerializable& object,
                                std::string_view passPhrase, int bufferSize) {
    try {
        LoadEncryptedObject(fileName, object, passPhrase, bufferSize);
    } catch (const std::exception&) {
        LoadEncodedObjectFromFile(fileName, object, bufferSize);
    }
}

} // namespace oxbrow
