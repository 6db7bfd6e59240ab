#include "respondents/RespondentCollecBackup.h"

#include <memory>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/EncryptedFile.h"
#include "respondents/Respondent.h"

namespace oxbrow {

namespace {
constexpr int FilerBufferSize = 1024;
}

TRespondentCollecBackup::TRespondentCollecBackup() : Respondents(1) {}

std::string TRespondentCollecBackup::ClassName() const {
    return "TRespondentCollecBackup";
}

void TRespondentCollecBackup::SaveToFile(const std::string& fileName, std::string_view passPhrase) const {
    SaveEncryptedObject(fileName, *this, passPhrase, FilerBufferSize);
}

void TRespondentCollecBackup::LoadFromFile(const std::string& fileName, std::string_view passPhrase) {
    LoadEncryptedOrPlainObject(fileName, *this, passPhrase, FilerBufferSize);
}

void TRespondentCollecBackup::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("IR", AccountID);
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Respondents.Count()));
    for (int i = 0; i < Respondents.Count(); ++i) {
        const auto* respondent = dynamic_cast<const TRespondent*>(Respondents.ObjectAt(i));
        if (respondent == nullptr) {
            throw Exception("No respondent under the key \"" + Respondents.KeyAt(i) + "\"");
        }
        respondent->SaveToWriter(writer);
    }
}

void TRespondentCollecBackup::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    AccountID = properties.GetInteger("IR", 0);
    if (!properties.GetBoolean("C", false)) {
        return;
    }
    Respondents.Clear();
    const int32_t count = StrToInt(reader.ReadCodedString());
    for (int32_t i = 0; i < count; ++i) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->LoadFromReader(reader);
        std::string key = IntToStr(respondent->ID);
        Respondents.Add(std::move(key), respondent.release());
    }
}

} // namespace oxbrow
