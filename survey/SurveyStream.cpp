// The survey document stream: TSurvey.SaveToWriter and LoadFromReader, the question-collection
// stream and the document-container stream.
#include <atomic>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "Commun/ValueStream.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "items/DrawingItem.h"
#include "items/ItemStreams.h"
#include "reporting/Reports.h"
#include "respondents/Quotas.h"
#include "respondents/ServerRecordLists.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/EmailAlerts.h"
#include "survey/ExpressionContext.h"
#include "survey/MultilingualRepository.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// The section flags, in the order of the sections.
constexpr const char* SectionTags[] = {"SL", "BL", "TP", "BC", "AL", "IC", "NG", "UP", "CV", "RC", "ND",
                                       "AB", "DD", "LV", "CQ", "AC", "QC", "DC", "EA", "DB", "IAC"};

// Holds the caller's pointer, not a copy, so the makers must stay alive for as long as they are
// installed. Null means that the Make functions below create objects by class name.
std::atomic<const TSurveyPartMakers*> installedMakers{nullptr};

// The cast gives null both for a null entry and for an object without stream support, so both end
// in the exception; a null entry is named "nil" in its text. Saving raises Exception, while the
// overload for loading raises EReadError.
const IEncodedSerializable& Encoded(const TModelObject* object, std::string_view what) {
    const auto* encoded = dynamic_cast<const IEncodedSerializable*>(object);
    if (encoded == nullptr) {
        throw Exception("Survey " + std::string(what) + " cannot be stored: " +
                        (object != nullptr ? object->ClassName() : std::string("nil")));
    }
    return *encoded;
}

IEncodedSerializable& Encoded(TModelObject& object, std::string_view what) {
    auto* encoded = dynamic_cast<IEncodedSerializable*>(&object);
    if (encoded == nullptr) {
        throw EReadError("Survey " + std::string(what) + " cannot be read: " + object.ClassName());
    }
    return *encoded;
}

const TDrawingItem& Item(const TModelObject* object) {
    const auto* item = dynamic_cast<const TDrawingItem*>(object);
    if (item == nullptr) {
        throw Exception("Survey item cannot be stored: " +
                        (object != nullptr ? object->ClassName() : std::string("nil")));
    }
    return *item;
}

// Reached only through ItemKey while a list is being loaded, hence the read error when the stream
// held an item that is not a question.
int32_t QuestionIDOf(const TDrawingItem& item) {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(&item);
    if (question == nullptr) {
        throw EReadError("Not a question item in the survey: " + item.ClassName());
    }
    return question->GetQuestionID();
}

// Counts of entries: at least a type byte and a length byte each.
int32_t ReadCount(TAnsiDecodeReader& reader) {
    return ReadRecordCount(reader, MinRecordSize);
}

// A count-prefixed list of objects saved through IEncodedSerializable.
void WriteEncodedList(TAnsiEncodeWriter& writer, const TObjectCollection& list, std::string_view what) {
    // No class name is written with the entries, so the loading side has to know from the section
    // alone which class to create.
    WriteRecordCount(writer, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        Encoded(list.ObjectAt(i), what).SaveToWriter(writer);
    }
}

// A count-prefixed list of items, each with its class name.
void WriteItemList(TAnsiEncodeWriter& writer, const TObjectCollection& list) {
    WriteRecordCount(writer, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        // These lists can mix item classes, so each record names its class. The collection key is
        // not written; ReadItemList derives it again from the loaded item.
        SaveItemWithClassName(writer, Item(list.ObjectAt(i)));
    }
}

enum TItemKey { ikQuestionID, ikAddressBookField, ikDiffDataKind };

// Gives the key under which a loaded item is filed: the field number, the derived-data kind or the
// question id. The first two must match the keys made by AddAddressBookItem and AddDiffDataItem,
// otherwise those would add a second item for the same field or kind.
std::string ItemKey(const TDrawingItem& item, TItemKey kind) {
    switch (kind) {
    case ikAddressBookField: {
        const auto* attribute = dynamic_cast<const TABFieldAttribute*>(item.Attributes().FindAttribute("TABFieldAttribute"));
        if (attribute == nullptr) {
            throw EReadError("Address-book item without its field attribute: " + item.ClassName());
        }
        return IntToStr(attribute->AB);
    }
    case ikDiffDataKind: {
        const auto* attribute = dynamic_cast<const TDDAttribute*>(item.Attributes().FindAttribute("TDDAttribute"));
        if (attribute == nullptr) {
            throw EReadError("Derived-data item without its kind attribute: " + item.ClassName());
        }
        // The cast to int8_t has an effect from 128 upwards: a stored 200 becomes "-56".
        // AddDiffDataItem takes its kind as int8_t and so arrives at the same text.
        return IntToStr(static_cast<int8_t>(attribute->DD));
    }
    case ikQuestionID:
        break;
    }
    return IntToStr(QuestionIDOf(item));
}

void ReadItemList(TAnsiDecodeReader& reader, TObjectCollection& list, TItemKey kind) {
    // The list is emptied before the first read, so a failure halfway leaves it with part of the
    // items. TSurvey::LoadFromReader can accept that because it passes the lists of its temporary
    // survey.
    list.Clear();
    const int32_t count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TDrawingItem> item = LoadItemWithClassName(reader);
        // The key is built in a statement of its own. Inside the Add call it could be evaluated
        // after release(), when the pointer is already null, because C++ does not fix the order of
        // arguments.
        std::string key = ItemKey(*item, kind);
        list.Add(std::move(key), item.release());
    }
}

// Moves every entry of the source (emptied) into the target, which is cleared first.
void MoveEntries(TObjectCollection& source, TObjectCollection& target) {
    target.Clear();
    // ExtractAll takes the objects out of the source, so that they have one holder when the target
    // receives them and are not freed along with the source.
    std::vector<std::pair<std::string, TModelObject*>> entries = source.ExtractAll();
    for (auto& [key, object] : entries) {
        target.Add(std::move(key), object);
    }
}

} // namespace

// ------------------------------------------------------------------------------- Part makers

const TSurveyPartMakers* SetSurveyPartMakers(const TSurveyPartMakers* makers) {
    // Returns the makers installed before, so a caller can put them back later. The exchange is
    // atomic: no other call can slip in between reading the old pointer and storing the new one.
    return installedMakers.exchange(makers);
}

std::unique_ptr<TDrawingItem> MakeTemplatePage(int32_t pageFormat) {
    // The pointer is loaded once into a local, so the null tests and the call use the same makers
    // even if another thread installs others meanwhile. Without a suitable maker the page is
    // created by class name and pageFormat has no influence.
    const TSurveyPartMakers* makers = installedMakers.load();
    if (makers != nullptr && makers->NewTemplatePage != nullptr) {
        return makers->NewTemplatePage(pageFormat);
    }
    return CreateDrawingItem("TTemplatePageItem");
}

std::unique_ptr<TModelObject> MakeDashboard() {
    const TSurveyPartMakers* makers = installedMakers.load();
    if (makers != nullptr && makers->NewDashboard != nullptr) {
        return makers->NewDashboard();
    }
    // The result is only known as a TModelObject. The loader therefore passes it through Encoded,
    // which raises a read error if the object cannot be streamed.
    return CreateModelObject("TDashBoard");
}

std::unique_ptr<TModelObject> MakeIndividualAnswersFile() {
    const TSurveyPartMakers* makers = installedMakers.load();
    if (makers != nullptr && makers->NewIndividualAnswersFile != nullptr) {
        return makers->NewIndividualAnswersFile();
    }
    return CreateModelObject("TIndividualAnswersFile");
}

// --------------------------------------------------------------------------- TQuestionCollec

void TQuestionCollec::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // The loader goes on only when it finds "B" set; without it, it takes the collection as not
    // stored and reads nothing more.
    properties.SetBoolean("B", true);
    properties.SaveToWriter(writer);
    // The star marks the layout in which the count, keys and class names are plain strings. In the
    // other layout the loader accepts, the count itself stands here as a coded string, so this
    // must stay the first string after the properties.
    writer.WritePlainString("*");
    // The full count is written, including the cascading combos that the loop skips. The loader
    // needs this number because it counts the entries in its collection, not the records it has
    // read.
    writer.WritePlainString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TDrawingItem& item = Item(ObjectAt(i));
        // These combos get no record of their own: on loading, the question that contains them
        // adds them again through GetSubQuestions. Writing them as well would bring them in twice.
        if (IsItemOfClass(&item, "TSingleChoiceCascadingComboQuestionItem")) {
            continue;
        }
        writer.WritePlainString(KeyAt(i));
        writer.WritePlainString(item.ClassName());
        item.SaveToWriter(writer);
    }
}

void TQuestionCollec::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Returns with the present entries untouched and nothing consumed beyond the property list.
    if (!properties.GetBoolean("B", false)) {
        return;
    }
    // Entries are gathered here first, so an exception while reading leaves this collection as it
    // was. The ownership setting is copied from this collection.
    TQuestionCollec read(OwnsObjects() ? 1 : 0);
    const std::string first = reader.ReadCodedString();
    // With "*" the count follows as a separate plain string. With, say, "12" this string is
    // already the count, and the keys and class names after it are coded strings.
    const bool current = first == "*";
    const int32_t count = StrToInt(current ? reader.ReadPlainString() : first);
    reader.Reader().CheckCount(count, MinRecordSize);
    // Counts entries, not records. Take a saved count of 5, made up of two ordinary questions and
    // a cascading one with two combos: only three records exist, and the cascading record raises
    // the count by three. A loop over five records would read into the data that follows.
    while (read.Count() < count) {
        std::string key = current ? reader.ReadPlainString() : reader.ReadCodedString();
        const std::string className = current ? reader.ReadPlainString() : reader.ReadCodedString();
        std::unique_ptr<TDrawingItem> item = LoadNewItem(className, reader);
        // Kept because release() empties the pointer before the cascading test. The object itself
        // lives on in the collection.
        TDrawingItem& added = *item;
        read.Add(std::move(key), item.release());
        if (const auto* cascading = dynamic_cast<const ICascadingDropdownsView*>(&added)) {
            cascading->GetSubQuestions(read);
        }
    }
    MoveEntries(read, *this);
}

// ------------------------------------------------------------------------ Document containers

void WriteDocumentContainers(const TDocumentContainerCollec& documents, TAnsiEncodeWriter& writer) {
    WriteRecordCount(writer, documents.Count());
    for (int i = 0; i < documents.Count(); ++i) {
        const auto* container = dynamic_cast<const TDocumentContainer*>(documents.ObjectAt(i));
        if (container == nullptr) {
            throw Exception("Not a document container: " + documents.KeyAt(i));
        }
        writer.WriteCodedString(documents.KeyAt(i));
        // The content flag is set on a clone, since the collection is const here and its own
        // containers should keep their setting. The clone is freed once it is written.
        std::unique_ptr<TDocumentContainer> withContent = container->Clone();
        withContent->SetWithContent(true);
        withContent->SaveToWriter(writer);
    }
}

void ReadDocumentContainers(TDocumentContainerCollec& documents, TAnsiDecodeReader& reader) {
    const int32_t count = ReadCount(reader);
    // Containers are collected here until the last one is read, so a read error adds nothing to
    // documents. Existing entries are not cleared; the new ones are added to them.
    std::vector<std::pair<std::string, std::unique_ptr<TDocumentContainer>>> read;
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto container = std::make_unique<TDocumentContainer>();
        // The flag has to be on before loading because the writer stored the container with its
        // content. It is switched off again as soon as the body is read.
        container->SetWithContent(true);
        container->LoadFromReader(reader);
        container->SetWithContent(false);
        read.emplace_back(std::move(key), std::move(container));
    }
    for (auto& [key, container] : read) {
        documents.Add(std::move(key), container.release());
    }
}

// ----------------------------------------------------------------------------- TSurvey stream

void TSurvey::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The stream is one property list followed by the sections in the order of SectionTags.
    // Sections carry no length, so a reader cannot skip one: any change in order or layout here
    // has to be made in LoadFromReader as well.
    TPropertyList properties;
    properties.SetInteger("MT", MT);
    properties.SetInteger("ML", ML);
    properties.SetInteger("MQ", MQ);
    properties.SetInteger("MA", MA);
    properties.SetInteger("MC", MC);
    properties.SetInteger("MD", MD);
    properties.SetInteger("MM", MM);
    properties.SetInteger("MR", MR);
    properties.SetInteger("MF", MF);
    properties.SetInteger("MO", MO);
    properties.SetInteger("MLI", MLI);
    properties.SetInteger("ME", ME);
    properties.SetInteger("MB", MB);
    properties.SetInteger("MIA", MIA);
    properties.SetInteger("MLID", MLID);
    properties.SetInteger("MAT", MAT);
    properties.SetInteger("I", ID);
    properties.SetInteger("IDUA", IDUA);
    properties.SetString("N", Name);
    properties.SetString("T", Title);
    properties.SetInteger("P", PageFormat);
    properties.SetInteger("V", Version);
    properties.SetInteger("AF", CurrentAnalysisFilterID);
    properties.SetInteger("Cs", Cs);
    properties.SetInteger("DFE", DFE);
    properties.SetBoolean("TT", TT);
    properties.SetBoolean("W", W);
    properties.SetBoolean("RW", Responsive);
    properties.SetBoolean("MNC", MNC);
    properties.SetString("MSD", MSD);
    properties.SetString("PD", PD);
    properties.SetString("CSD", CSD);
    // The lines are joined into one string here and split again by SplitLines on loading.
    properties.SetString("DI", LinesText(DI));
    properties.SetInteger("DRP", RGPDProperties.DRP);
    properties.SetString("DAD", RGPDProperties.DAD);
    properties.SetString("DU", RGPDProperties.DU);
    properties.SetString("DARP", RGPDProperties.DARP);
    properties.SetString("ARS", RGPDProperties.ARS);
    properties.SetBoolean("RGPD", RGPDProperties.RGPD);
    // Each flag is set even if its section is empty; an empty list is then stored as a count of
    // zero. The loader reads a section only when its flag is true, so a section written without a
    // flag would shift everything after it.
    for (const char* tag : SectionTags) {
        properties.SetBoolean(tag, true);
    }
    properties.SaveToWriter(writer);

    // SL, BL: the page nodes write their page items.
    fLanguages->SaveToWriter(writer);
    // Loading sets the same value before it reads the tree, so both sides work with the same
    // setting. The tree is reached through a pointer, so this const method does change it, and the
    // flag stays false afterwards.
    fLogicTree->Light = false;
    fLogicTree->SaveToWriter(writer);
    // TP
    WriteRecordCount(writer, fTemplatePages->Count());
    for (int i = 0; i < fTemplatePages->Count(); ++i) {
        // Neither class name nor key is stored. The loader creates the page from the page format
        // in the properties and takes the key from the page it has read.
        Item(fTemplatePages->ObjectAt(i)).SaveToWriter(writer);
    }
    // BC: the keys only.
    WriteRecordCount(writer, fCampaigns->Count());
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        writer.WriteCodedString(fCampaigns->KeyAt(i));
    }
    // AL, IC, NG, UP, CV
    WriteEncodedList(writer, *fOldAnalysisFilters, "analysis filter");
    WriteEncodedList(writer, *fImages, "image container");
    fQuestionsNG->SaveToWriter(writer);
    fQuestionsUP->SaveToWriter(writer);
    fQuestionsCV->SaveToWriter(writer);
    // RC: the class name, and the body of the two report classes.
    WriteRecordCount(writer, fReports->Count());
    for (int i = 0; i < fReports->Count(); ++i) {
        const TModelObject* object = fReports->ObjectAt(i);
        const std::string className = object != nullptr ? object->ClassName() : std::string("nil");
        writer.WriteCodedString(className);
        const auto* report = dynamic_cast<const TReport*>(object);
        if (report != nullptr && (className == "THTMLReport" || className == "TMSWReport")) {
            report->SaveToWriter(writer);
        }
    }
    // ND, AB, DD, LV, CQ
    WriteItemList(writer, *fAnalysisItems);
    WriteItemList(writer, *fAddressBookItems);
    WriteItemList(writer, *fDiffDataItems);
    WriteItemList(writer, *fRecodedItems);
    WriteItemList(writer, *fComputedItems);
    // AC, QC, DC, EA, DB, IAC
    WriteEncodedList(writer, *fAnalysisFilters, "analysis filter");
    WriteEncodedList(writer, *fQuotas, "quota");
    fAnalysisTree->SaveToWriter(writer);
    WriteEncodedList(writer, *fEmailAlerts, "e-mail alert");
    WriteEncodedList(writer, *fDashboards, "dashboard");
    WriteEncodedList(writer, *fIndividualAnswersFiles, "individual-answers export");
}

void TSurvey::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read into a new document; only a whole read reaches this one.
    TSurvey read;
    // The id function is set by the owner and is not part of the stream, so the temporary survey
    // has to be given it before any part is loaded.
    read.NewMultipleImageIDFunction = NewMultipleImageIDFunction;

    TPropertyList properties;
    properties.LoadFromReader(reader);
    read.MT = properties.GetInteger("MT", 0);
    read.ML = properties.GetInteger("ML", 0);
    read.MQ = properties.GetInteger("MQ", 0);
    read.MA = properties.GetInteger("MA", 0);
    read.MC = properties.GetInteger("MC", 0);
    read.MD = properties.GetInteger("MD", 0);
    read.MM = properties.GetInteger("MM", 0);
    read.MR = properties.GetInteger("MR", 0);
    read.MF = properties.GetInteger("MF", 0);
    read.MO = properties.GetInteger("MO", 0);
    read.MLI = properties.GetInteger("MLI", 0);
    read.ME = properties.GetInteger("ME", 0);
    read.MB = properties.GetInteger("MB", 0);
    read.MIA = properties.GetInteger("MIA", 0);
    read.MLID = properties.GetInteger("MLID", 0);
    // An absent entry gives 6 here, whereas the other integers of the property list fall back to
    // 0.
    read.MAT = properties.GetInteger("MAT", 6);
    read.ID = properties.GetInteger("I", 0);
    read.IDUA = properties.GetInteger("IDUA", 0);
    read.Name = properties.GetString("N", "");
    read.Title = properties.GetString("T", "");
    read.PageFormat = properties.GetInteger("P", 0);
    read.Version = properties.GetInteger("V", 0);
    read.CurrentAnalysisFilterID = properties.GetInteger("AF", 0);
    // Stored as an integer and narrowed to eight bits, so only values from 0 to 255 come back
    // unchanged.
    read.Cs = static_cast<uint8_t>(properties.GetInteger("Cs", 0));
    read.DFE = properties.GetInteger("DFE", 0);
    read.TT = properties.GetBoolean("TT", false);
    read.W = properties.GetBoolean("W", false);
    read.Responsive = properties.GetBoolean("RW", false);
    read.MNC = properties.GetBoolean("MNC", false);
    read.MSD = properties.GetString("MSD", "");
    read.PD = properties.GetString("PD", "");
    read.CSD = properties.GetString("CSD", "");
    read.DI = SplitLines(properties.GetString("DI", ""));
    read.RGPDProperties.DRP = properties.GetInteger("DRP", 0);
    read.RGPDProperties.DAD = properties.GetString("DAD", "");
    read.RGPDProperties.DU = properties.GetString("DU", "");
    read.RGPDProperties.DARP = properties.GetString("DARP", "");
    read.RGPDProperties.ARS = properties.GetString("ARS", "");
    read.RGPDProperties.RGPD = properties.GetBoolean("RGPD", false);
    bool present[std::size(SectionTags)];
    for (size_t s = 0; s < std::size(SectionTags); ++s) {
        // A missing flag counts as false, so a stream that lacks a section is still read
        // correctly: the reader goes straight on to the next section that is present.
        present[s] = properties.GetBoolean(SectionTags[s], false);
    }
    // These names index present[], so their order must be that of SectionTags. NG, for example, is
    // 6, and SectionTags[6] is "NG". A new section has to be added at the same position in both.
    enum { SL, BL, TP, BC, AL, IC, NG, UP, CV, RC, ND, AB, DD, LV, CQ, AC, QC, DC, EA, DB, IAC };

    if (present[SL]) {
        read.fLanguages->LoadFromReader(reader);
    }
    if (present[BL]) {
        read.fLogicTree->Light = false;
        read.fLogicTree->LoadFromReader(reader);
    }
    if (present[TP]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            // Needs the page format, which is already known because the property list comes before
            // all sections.
            std::unique_ptr<TDrawingItem> page = MakeTemplatePage(read.PageFormat);
            page->LoadFromReader(reader);
            // The key is not in the stream, so it can only be formed once the body is loaded. As
            // in ReadItemList, it is built before release().
            std::string key = IntToStr(page->D);
            read.fTemplatePages->Add(std::move(key), page.release());
        }
    }
    if (present[BC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            // Only the key is known at this point, so the entry holds a null object. Code that
            // walks the campaigns must allow for that, as AddDiffDataItem does with its cast and
            // test.
            read.fCampaigns->Add(reader.ReadCodedString(), nullptr);
        }
    }
    if (present[AL]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            auto filter = std::make_unique<TAnalysisFilter>();
            Encoded(*filter, "analysis filter").LoadFromReader(reader);
            // The old filters are all filed under an empty key and are reached by position. The
            // filters of the AC section are keyed by their Id.
            read.fOldAnalysisFilters->Add("", filter.release());
        }
    }
    if (present[IC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            auto container = std::make_unique<TImageContainer>();
            container->LoadFromReader(reader);
            std::string key = IntToStr(container->ImageId);
            read.fImages->Add(std::move(key), container.release());
        }
    }
    if (present[NG]) {
        read.fQuestionsNG->LoadFromReader(reader);
    }
    if (present[UP]) {
        read.fQuestionsUP->LoadFromReader(reader);
    }
    if (present[CV]) {
        read.fQuestionsCV->LoadFromReader(reader);
    }
    if (present[RC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            const std::string className = reader.ReadCodedString();
            std::unique_ptr<TReport> report = CreateReport(className);
            // An unknown class has to end the load: the record has no length, so its body could
            // not be passed over to reach the next report.
            if (report == nullptr) {
                throw EReadError("Unknown report class name in survey: " + className);
            }
            report->LoadFromReader(reader);
            std::string key = IntToStr(report->ID);
            read.fReports->Add(std::move(key), report.release());
        }
    }
    if (present[ND]) {
        ReadItemList(reader, *read.fAnalysisItems, ikQuestionID);
    }
    if (present[AB]) {
        ReadItemList(reader, *read.fAddressBookItems, ikAddressBookField);
    }
    if (present[DD]) {
        ReadItemList(reader, *read.fDiffDataItems, ikDiffDataKind);
    }
    if (present[LV]) {
        ReadItemList(reader, *read.fRecodedItems, ikQuestionID);
    }
    if (present[CQ]) {
        ReadItemList(reader, *read.fComputedItems, ikQuestionID);
    }
    if (present[AC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            auto filter = std::make_unique<TAnalysisFilter>();
            Encoded(*filter, "analysis filter").LoadFromReader(reader);
            std::string key = IntToStr(filter->Id);
            read.fAnalysisFilters->Add(std::move(key), filter.release());
        }
    }
    if (present[QC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            auto quota = std::make_unique<TQuota>();
            quota->LoadFromReader(reader);
            std::string key = IntToStr(quota->ID);
            read.fQuotas->Add(std::move(key), quota.release());
        }
    }
    if (present[DC]) {
        read.fAnalysisTree->LoadFromReader(reader);
        // Every survey has a group for individual-answers exports.
        TAnalysisTreeIndividualAnswerFile probe;
        bool found = false;
        for (int i = 0; i < read.fAnalysisTree->ChildCount() && !found; ++i) {
            TAnalysisTreeGroup* receiver = nullptr;
            found = TAnalysisTree::FindAcceptingGroup(read.fAnalysisTree->NodeAt(i), &probe, receiver);
        }
        // Runs only when the tree was in the stream and no top-level node led to an accepting
        // group. The id is requested from the temporary survey, to which the tree still belongs
        // and whose scalars are copied over later.
        if (!found) {
            read.fAnalysisTree->InsertChild(
                1, TAnalysisTreeGroup::CreateNamed(read.NewAnalysisTreeID(), "FI#9#27", agkIndividualAnswerFiles));
        }
    }
    if (present[EA]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            TLinguisticOptions options;
            auto alert = std::make_unique<TEmailAlert>(&options);
            alert->LoadFromReader(reader);
            std::string key = IntToStr(alert->ID);
            read.fEmailAlerts->Add(std::move(key), alert.release());
        }
    }
    if (present[DB]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<TModelObject> dashboard = MakeDashboard();
            // Goes through the checked cast because the maker may return any model object; one
            // that cannot be streamed stops the load with a read error.
            Encoded(*dashboard, "dashboard").LoadFromReader(reader);
            const auto* part = dynamic_cast<const ISurveyPartView*>(dashboard.get());
            // An object that does not offer ISurveyPartView has no id to ask for and is filed
            // under "0".
            std::string key = IntToStr(part != nullptr ? part->GetPartID() : 0);
            read.fDashboards->Add(std::move(key), dashboard.release());
        }
    }
    if (present[IAC]) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<TModelObject> file = MakeIndividualAnswersFile();
            Encoded(*file, "individual-answers export").LoadFromReader(reader);
            const auto* part = dynamic_cast<const ISurveyPartView*>(file.get());
            std::string key = IntToStr(part != nullptr ? part->GetPartID() : 0);
            read.fIndividualAnswersFiles->Add(std::move(key), file.release());
        }
    }

    // The whole stream was read: the scalars and the sections read take their place here.
    ReleaseItemTables();
    // The scalars are taken over whatever the property list contained, so an entry missing from
    // the stream resets its field to the default instead of keeping the old value.
    MT = read.MT;
    ML = read.ML;
    MQ = read.MQ;
    MA = read.MA;
    MC = read.MC;
    MD = read.MD;
    MM = read.MM;
    MR = read.MR;
    MF = read.MF;
    MO = read.MO;
    MLI = read.MLI;
    ME = read.ME;
    MB = read.MB;
    MIA = read.MIA;
    MLID = read.MLID;
    MAT = read.MAT;
    ID = read.ID;
    IDUA = read.IDUA;
    Name = std::move(read.Name);
    Title = std::move(read.Title);
    PageFormat = read.PageFormat;
    Version = read.Version;
    CurrentAnalysisFilterID = read.CurrentAnalysisFilterID;
    Cs = read.Cs;
    DFE = read.DFE;
    TT = read.TT;
    W = read.W;
    Responsive = read.Responsive;
    MNC = read.MNC;
    MSD = std::move(read.MSD);
    PD = std::move(read.PD);
    CSD = std::move(read.CSD);
    DI = std::move(read.DI);
    RGPDProperties = std::move(read.RGPDProperties);
    // Only sections that were present are swapped, so a missing one leaves this survey's own
    // collection in place. After a swap the former contents belong to the temporary survey and are
    // destroyed with it on return.
    if (present[SL]) {
        std::swap(fLanguages, read.fLanguages);
    }
    if (present[BL]) {
        std::swap(fLogicTree, read.fLogicTree);
    }
    if (present[TP]) {
        std::swap(fTemplatePages, read.fTemplatePages);
    }
    if (present[BC]) {
        std::swap(fCampaigns, read.fCampaigns);
    }
    if (present[AL]) {
        std::swap(fOldAnalysisFilters, read.fOldAnalysisFilters);
    }
    if (present[IC]) {
        std::swap(fImages, read.fImages);
    }
    if (present[NG]) {
        std::swap(fQuestionsNG, read.fQuestionsNG);
    }
    if (present[UP]) {
        std::swap(fQuestionsUP, read.fQuestionsUP);
    }
    if (present[CV]) {
        std::swap(fQuestionsCV, read.fQuestionsCV);
    }
    if (present[RC]) {
        std::swap(fReports, read.fReports);
    }
    if (present[ND]) {
        std::swap(fAnalysisItems, read.fAnalysisItems);
    }
    if (present[AB]) {
        std::swap(fAddressBookItems, read.fAddressBookItems);
    }
    if (present[DD]) {
        std::swap(fDiffDataItems, read.fDiffDataItems);
    }
    if (present[LV]) {
        std::swap(fRecodedItems, read.fRecodedItems);
    }
    if (present[CQ]) {
        std::swap(fComputedItems, read.fComputedItems);
    }
    if (present[AC]) {
        std::swap(fAnalysisFilters, read.fAnalysisFilters);
    }
    if (present[QC]) {
        std::swap(fQuotas, read.fQuotas);
    }
    if (present[DC]) {
        std::swap(fAnalysisTree, read.fAnalysisTree);
    }
    if (present[EA]) {
        std::swap(fEmailAlerts, read.fEmailAlerts);
    }
    if (present[DB]) {
        std::swap(fDashboards, read.fDashboards);
    }
    if (present[IAC]) {
        std::swap(fIndividualAnswersFiles, read.fIndividualAnswersFiles);
    }

    // Links to the survey.
    if (present[AL]) {
        // The links are made after the swaps and point to this survey. A link to the temporary one
        // would dangle once this method returns.
        for (int i = 0; i < fOldAnalysisFilters->Count(); ++i) {
            if (auto* filter = dynamic_cast<TAnalysisFilter*>(fOldAnalysisFilters->ObjectAt(i))) {
                filter->SetSurvey(this);
            }
        }
    }
    if (present[AC]) {
        for (int i = 0; i < fAnalysisFilters->Count(); ++i) {
            if (auto* filter = dynamic_cast<TAnalysisFilter*>(fAnalysisFilters->ObjectAt(i))) {
                filter->SetSurvey(this);
            }
        }
    }
    if (present[RC]) {
        for (int i = 0; i < fReports->Count(); ++i) {
            if (auto* report = dynamic_cast<TReport*>(fReports->ObjectAt(i))) {
                report->SetSurvey(this);
            }
        }
    }
    if (present[QC]) {
        for (int i = 0; i < fQuotas->Count(); ++i) {
            if (auto* quota = dynamic_cast<TQuota*>(fQuotas->ObjectAt(i))) {
                quota->SetSurvey(this);
            }
        }
    }
    if (present[DB]) {
        for (int i = 0; i < fDashboards->Count(); ++i) {
            // Dashboards are reached through the interface, since their class depends on the
            // installed maker. One that does not implement it stays unlinked.
            if (auto* dashboard = dynamic_cast<ISurveyPartView*>(fDashboards->ObjectAt(i))) {
                dashboard->SetSurvey(this);
            }
        }
    }
}

// ------------------------------------------------------------------- Multilingual repository

std::unique_ptr<TMultilingualRepository> TSurvey::BuildMultilingualRepository(const TDrawingItem* page) const {
    auto repository = std::make_unique<TMultilingualRepository>();
    // The repository receives a clone of the languages, so it does not share the survey's own
    // object.
    repository->SetLanguages(fLanguages->Clone());
    if (page != nullptr) {
        AddItemTexts(*repository, *page);
        return repository;
    }
    const std::unique_ptr<TObjectCollection> pages = fLogicTree->GetPages(true, false);
    // The loop works with raw pointers. The collection returned by GetPages stays alive through
    // the pages variable, which has to outlast the loop.
    for (const TObjectCollection* list : {pages.get(), fTemplatePages.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            // Null entries and objects that are not drawing items fail the cast and add no texts.
            if (const auto* item = dynamic_cast<const TDrawingItem*>(list->ObjectAt(i))) {
                AddItemTexts(*repository, *item);
            }
        }
    }
    return repository;
}

} // namespace oxbrow
