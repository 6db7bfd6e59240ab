#pragma once
// All respondents of an account as the local store keeps them: an enciphered file of the
// encoded form.
#include <cstdint>
#include <string>
#include <string_view>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TRespondentCollecBackup : public TModelObject, public IEncodedSerializable {
public:
    TRespondentCollecBackup();

    std::string ClassName() const override;

    // The enciphered file of the encoded form (SaveEncryptedObject).
    void SaveToFile(const std::string& fileName, std::string_view passPhrase) const;
    // The enciphered file; when it does not decipher or read, the same file read plain. Only the
    // plain reading's error goes to the caller, and a refused file leaves the backup as it was.
    void LoadFromFile(const std::string& fileName, std::string_view passPhrase);

    // Reading frees the respondents held, then adds each one read under its id in decimal.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t AccountID = 0;         // IR
    TObjectCollection Respondents; // TRespondent objects, owned, keyed by id in decimal

private:
    bool fRespondentsRead = false; // the last read form held the respondents (C)
};

} // namespace oxbrow
