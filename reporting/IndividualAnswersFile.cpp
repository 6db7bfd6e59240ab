/*
 * Builds, copies, saves and loads the definition of a per-respondent export. The object owns a
 * data view and a collection of titles that belong together: a title column in the view carries
 * only an id, and the text is stored in the collection under that id. AddTitle therefore always
 * writes to both, and Clone and LoadFromReader replace both. SaveToWriter and LoadFromReader must
 * go through the parts in the same order, since the stream is read sequentially.
 */
#include "reporting/IndividualAnswersFile.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"

namespace oxbrow {

namespace {

// Initialised at program start, it registers a factory under the same string that ClassName
// returns; the two must stay equal.
const TModelClassRegistrar registerIndividualAnswersFile{
    {"TIndividualAnswersFile", NewModelObject<TIndividualAnswersFile>},
};

std::unique_ptr<TObjectCollection> NewTitles() {
    return std::make_unique<TObjectCollection>(1);
}

} // namespace

TIndividualAnswersFile::TIndividualAnswersFile()
    : fDataView(std::make_unique<TDataView>()), fTitles(NewTitles()) {}

// The default columns come to seven definitions: title 0, empty, all respondent fields, empty,
// title 1, empty, all questions. Afterwards the next free title id is 2.
TIndividualAnswersFile::TIndividualAnswersFile(int32_t id, bool defaultColumns) : TIndividualAnswersFile() {
    ID = id;
    if (!defaultColumns) {
        return;
    }
    const auto& titles = ResourceTexts().IndividualAnswersTitles;
    AddTitle(titles[0]);
    fDataView->AddDefinition(std::make_unique<TFieldView>(fvtAllRespondentFields, 0, 0, 0));
    fDataView->AddDefinition(std::make_unique<TFieldView>(fvtEmpty, 0, 0, 0));
    AddTitle(titles[1]);
    fDataView->AddDefinition(std::make_unique<TFieldView>(fvtAllQuestions, 0, 0, 0));
}

TIndividualAnswersFile::~TIndividualAnswersFile() = default;

void TIndividualAnswersFile::AddTitle(const std::string& text) {
    auto title = std::make_unique<TIndividualAnswerTitle>();
    title->TitleId = NextTitleID();
    title->Text = text;
    // The id is copied first because the order in which call arguments are evaluated is not fixed:
    // title could already be released, and null, when its id is read.
    const int32_t id = title->TitleId;
    fTitles->Add(std::to_string(id), title.release());
    fDataView->AddDefinition(std::make_unique<TFieldView>(fvtTitle, id, 0, 0));
    fDataView->AddDefinition(std::make_unique<TFieldView>(fvtEmpty, 0, 0, 0));
}

std::unique_ptr<TIndividualAnswersFile> TIndividualAnswersFile::Clone() const {
    auto copy = std::make_unique<TIndividualAnswersFile>();
    copy->ID = ID;
    // The counter goes along with the titles, so a title added to the copy cannot get an id that
    // is already taken there.
    copy->fNextTitleId = fNextTitleId;
    copy->TemplateId = TemplateId;
    copy->Name = Name;
    copy->DFE = DFE;
    copy->HEL = HEL;
    copy->UQL = UQL;
    for (int i = 0; i < fTitles->Count(); ++i) {
        const auto& title = static_cast<const TIndividualAnswerTitle&>(*fTitles->ObjectAt(i));
        auto titleCopy = std::make_unique<TIndividualAnswerTitle>(title);
        copy->fTitles->Add(fTitles->KeyAt(i), titleCopy.release());
    }
    copy->fDataView = fDataView->Clone();
    return copy;
}

void TIndividualAnswersFile::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("IDT", fNextTitleId);
    properties.SetString("IT", TemplateId);
    properties.SetInteger("ID", ID);
    properties.SetString("N", Name);
    properties.SetBoolean("DFE", DFE);
    properties.SetBoolean("HEL", HEL);
    properties.SetBoolean("UQL", UQL);
    properties.SaveToWriter(writer);
    fDataView->SaveToWriter(writer);
    writer.WriteCodedString(std::to_string(fTitles->Count()));
    for (int i = 0; i < fTitles->Count(); ++i) {
        const auto& title = static_cast<const TIndividualAnswerTitle&>(*fTitles->ObjectAt(i));
        TPropertyList entry;
        entry.SetString("TT", title.Text);
        entry.SetInteger("TID", title.TitleId);
        entry.SaveToWriter(writer);
    }
}

// Everything is read into locals first, so an exception on the way leaves the object unchanged.
// Defaults for absent properties differ from those of a new object: the template id becomes "-1"
// and UQL false, where a new object has a template id of its own and true.
void TIndividualAnswersFile::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t nextTitleId = properties.GetInteger("IDT", 0);
    std::string templateId = properties.GetString("IT", "-1");
    const int32_t id = properties.GetInteger("ID", -1);
    std::string name = properties.GetString("N", "");
    const bool dfe = properties.GetBoolean("DFE", true);
    const bool hel = properties.GetBoolean("HEL", true);
    const bool uql = properties.GetBoolean("UQL", false);
    auto dataView = std::make_unique<TDataView>();
    dataView->LoadFromReader(reader);
    const int count = StrToInt(reader.ReadCodedString());
    // Without this check a negative count would skip the loop and pass as a file without titles.
    if (count < 0) {
        throw EReadError("Invalid title count in TIndividualAnswersFile");
    }
    auto titles = NewTitles();
    for (int i = 0; i < count; ++i) {
        TPropertyList entry;
        entry.LoadFromReader(reader);
        auto title = std::make_unique<TIndividualAnswerTitle>();
        // A title saved without "TID" gets id -1 and is stored under the key "-1".
        title->TitleId = entry.GetInteger("TID", -1);
        title->Text = entry.GetString("TT", "");
        const int32_t titleId = title->TitleId;
        titles->Add(std::to_string(titleId), title.release());
    }
    // From here on there are only moves and plain assignments, so the object cannot end up half
    // loaded.
    fNextTitleId = nextTitleId;
    TemplateId = std::move(templateId);
    ID = id;
    Name = std::move(name);
    DFE = dfe;
    HEL = hel;
    UQL = uql;
    fDataView = std::move(dataView);
    fTitles = std::move(titles);
}

} // namespace oxbrow
