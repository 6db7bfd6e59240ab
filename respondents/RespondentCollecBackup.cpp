/*
 * Stores an account's respondents as one encoded body: a property list with the account id and a
 * presence flag, then a count, then the records in collection order. The file methods pass this
 * body through the encrypted object helpers. Loading from a file reads into a second backup, whose
 * flag then decides whether the held respondents are replaced.
 */
#include "respondents/RespondentCollecBackup.h"

#include <memory>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/EncryptedFile.h"
#include "respondents/Respondent.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

namespace {
constexpr int FilerBufferSize = 1024;
}

TRespondentCollecBackup::TRespondentCollecBackup() : Respondents(1) {}

std::string TRespondentCollecBackup::ClassName() const {
    return "TRespondentCollecBackup";
}

void TRespondentCollecBackup::SaveToFile(const std::string& fileName, std::string_view passPhrase) const {
    // Only the local store writes it, as a new version: its commit puts it on the disk.
    SaveEncryptedObject(fileName, *this, passPhrase, FilerBufferSize, TCommitSync::csNone);
}

void TRespondentCollecBackup::LoadFromFile(const std::string& fileName, std::string_view passPhrase) {
    // Read aside: the file's form is checked to its end only after the body was read.
    TRespondentCollecBackup read;
    LoadEncryptedOrPlainObject(fileName, read, passPhrase, FilerBufferSize);
    AccountID = read.AccountID;
    // A body without the flag C carries the account id alone, so the respondents already held
    // stay.
    if (!read.fRespondentsRead)
        return;
    Respondents.Clear();
    Respondents.TakeAll(read.Respondents);
}

void TRespondentCollecBackup::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("IR", AccountID);
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Respondents.Count()));
    for (int i = 0; i < Respondents.Count(); ++i) {
        const auto* respondent = dynamic_cast<const TRespondent*>(Respondents.ObjectAt(i));
        // The count is already written by now, so skipping the entry would make the reader expect
        // one record too many.
        if (respondent == nullptr) {
            throw Exception("No respondent under the key \"" + Respondents.KeyAt(i) + "\"");
        }
        respondent->SaveToWriter(writer);
    }
}

void TRespondentCollecBackup::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t accountID = properties.GetInteger("IR", 0);
    if (!properties.GetBoolean("C", false)) {
        AccountID = accountID;
        fRespondentsRead = false;
        return;
    }
    // Read aside: the respondents are replaced only once all of them were read.
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<std::unique_ptr<TRespondent>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->LoadFromReader(reader);
        read.push_back(std::move(respondent));
    }
    AccountID = accountID;
    fRespondentsRead = true;
    Respondents.Clear();
    for (std::unique_ptr<TRespondent>& respondent : read) {
        // The key is made anew from the id: a respondent saved under "k7" with id 7 comes back
        // under "7".
        std::string key = IntToStr(respondent->ID);
        Respondents.Add(std::move(key), respondent.get());
        // The pointer gives up ownership after Add has returned, so an exception while the key is
        // built still frees the respondent.
        respondent.release();
    }
}

} // namespace oxbrow
