/*
 * Saves, loads and copies the settings of a tag cloud, and builds the cloud's terms from a set of
 * respondent statuses. Loading mirrors saving step by step, since the values after the property
 * list carry no names and are known only by their position. Both load methods collect everything
 * in locals and assign at the end, so a read that throws leaves the object unchanged. Building
 * merges the terms of each status, sorts them by count and then cuts them to the limit in the
 * settings.
 */
#include "reporting/TagCloudParams.h"

#include "Commun/ObjectCollection.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "respondents/TermObjectArray.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "reporting/ChartScript.h"

namespace oxbrow {

namespace {

const TModelClassRegistrar registerTagCloudParams{
    {"TTagCloudParams", NewModelObject<TTagCloudParams>},
};

constexpr std::array<int32_t, 10> BasicColors = {0x1D00FB, 0x3E36FD, 0x655EFD, 0x746EFD, 0x9490FD,
                                                 0x747474, 0x969696, 0xB8B8B8, 0xC4C4C4, 0xD4D4D4};

// Reads exactly ten texts; no count is stored, so the array size is part of the saved form and
// must match WriteColors.
std::array<int32_t, 10> ReadColors(TAnsiDecodeReader& reader) {
    std::array<int32_t, 10> colors{};
    for (int32_t& color : colors) {
        color = StringToColor(reader.ReadCodedString());
    }
    return colors;
}

void WriteColors(TAnsiEncodeWriter& writer, const std::array<int32_t, 10>& colors) {
    for (int32_t color : colors) {
        writer.WriteCodedString(ColorToString(color));
    }
}

// Any non-zero number is true, so both "-1" and "1" pass. A text that is not a number is true only
// when it is "True" in any case; "yes" gives false.
bool ReadFlag(TAnsiDecodeReader& reader) {
    const std::string text = reader.ReadCodedString();
    int32_t value = 0;
    return TryStrToInt(text, value) ? value != 0 : SameText(text, "True");
}

} // namespace

TTagCloudPalette::TTagCloudPalette() : Name("Basic"), Colors(BasicColors) {}

std::string TTagCloudPalette::ClassName() const {
    return "TTagCloudPalette";
}

void TTagCloudPalette::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("TCP_NAME", Name);
    properties.SaveToWriter(writer);
    WriteColors(writer, Colors);
}

void TTagCloudPalette::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Without TCP_NAME the name becomes empty; it does not fall back to "Basic".
    std::string name = properties.GetString("TCP_NAME", "");
    const std::array<int32_t, 10> colors = ReadColors(reader);
    Name = std::move(name);
    Colors = colors;
}

// Clone, SaveToWriter and LoadFromReader use Palette without a null check, so it must always point
// to an object.
TTagCloudParams::TTagCloudParams() : Palette(std::make_unique<TTagCloudPalette>()) {}

TTagCloudParams::~TTagCloudParams() = default;

std::string TTagCloudParams::ClassName() const {
    return "TTagCloudParams";
}

// The copy keeps the palette its constructor made and receives only the name and colours, so the
// two objects share nothing. A field added to the class must be added here too, or copies silently
// get its default.
std::unique_ptr<TTagCloudParams> TTagCloudParams::Clone() const {
    auto copy = std::make_unique<TTagCloudParams>();
    copy->ShowNoun = ShowNoun;
    copy->ShowVerb = ShowVerb;
    copy->ShowAdjective = ShowAdjective;
    copy->ShowAdverb = ShowAdverb;
    copy->Languages = Languages;
    copy->AllLanguages = AllLanguages;
    copy->MaxTerms = MaxTerms;
    copy->BackgroundColor = BackgroundColor;
    copy->Font = Font;
    copy->StrongStyle = StrongStyle;
    copy->AnalysisFilterID = AnalysisFilterID;
    copy->VisitorFilter = VisitorFilter;
    copy->Palette->Name = Palette->Name;
    copy->Palette->Colors = Palette->Colors;
    return copy;
}

void TTagCloudParams::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("MAX_TERMS", MaxTerms);
    // The tag text is part of the saved form. LoadFromReader looks for this exact spelling, so the
    // two must change together.
    properties.SetString("BACKGROUD_COLOR", ColorToString(BackgroundColor));
    properties.SetString("FONT", Font);
    properties.SetBoolean("STRONG_STYLE", StrongStyle);
    properties.SetBoolean("ALL_LANGS", AllLanguages);
    properties.SetInteger("A", AnalysisFilterID);
    // Tells the loader that the palette is stored with its own property list and not as ten bare
    // colours.
    properties.SetBoolean("V2", true);
    properties.SetBoolean("VISITOR_FILTER", VisitorFilter);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(std::to_string(Languages.size()));
    for (const std::string& language : Languages) {
        writer.WriteCodedString(language);
    }
    // The flags are stored without names, so this order must match flags[0] to flags[3] in
    // LoadFromReader.
    for (bool flag : {ShowNoun, ShowVerb, ShowAdjective, ShowAdverb}) {
        writer.WriteCodedString(flag ? "-1" : "0");
    }
    Palette->SaveToWriter(writer);
}

void TTagCloudParams::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // The term limit and the background keep their current values when nothing usable is stored.
    // The values read below fall back to fixed ones instead, which differ from a new object's:
    // without STRONG_STYLE, for instance, StrongStyle becomes false although it starts as true.
    int32_t maxTerms = MaxTerms;
    if (int32_t stored = 0; TryStrToInt(properties.List().ValueOf("MAX_TERMS"), stored)) {
        maxTerms = stored;
    }
    int32_t background = BackgroundColor;
    if (properties.HasTag("BACKGROUD_COLOR")) {
        background = StringToColor(properties.GetString("BACKGROUD_COLOR", ""));
    }
    std::string font = properties.GetString("FONT", "");
    const bool strong = properties.GetBoolean("STRONG_STYLE", false);
    const bool allLanguages = properties.GetBoolean("ALL_LANGS", false);
    const int32_t filterId = properties.GetInteger("A", -1);
    const bool version2 = properties.GetBoolean("V2", false);
    const bool visitorFilter = properties.GetBoolean("VISITOR_FILTER", false);
    // PALETTE_INDEX of older layouts is not used.

    int32_t count = 0;
    // Zero is valid and gives an empty list. A negative or non-numeric count is refused, because
    // the position of the flags that follow depends on it.
    if (!TryStrToInt(reader.ReadCodedString(), count) || count < 0) {
        throw EConvertError("Invalid language count in tag cloud settings");
    }
    TStringList languages;
    for (int32_t i = 0; i < count; ++i) {
        languages.push_back(reader.ReadCodedString());
    }
    bool flags[4];
    for (bool& flag : flags) {
        flag = ReadFlag(reader);
    }
    // Reads into a new palette so that a bad colour text cannot leave the current one half
    // changed. It takes over the current name first, since the layout without V2 stores none; with
    // V2 the palette's own load replaces it.
    auto palette = std::make_unique<TTagCloudPalette>();
    palette->Name = Palette->Name;
    if (version2) {
        palette->LoadFromReader(reader);
    } else {
        palette->Colors = ReadColors(reader);
    }

    // All reading is done by this point. Anything that can fail on bad input belongs above this
    // line.
    MaxTerms = maxTerms;
    BackgroundColor = background;
    Font = std::move(font);
    StrongStyle = strong;
    AllLanguages = allLanguages;
    AnalysisFilterID = filterId;
    VisitorFilter = visitorFilter;
    Languages = std::move(languages);
    ShowNoun = flags[0];
    ShowVerb = flags[1];
    ShowAdjective = flags[2];
    ShowAdverb = flags[3];
    Palette = std::move(palette);
}

// Looks only at the list and ignores AllLanguages, so a caller has to test that flag itself.
bool TTagCloudParams::HasLanguage(std::string_view languageCode) const {
    for (const std::string& language : Languages) {
        if (SameText(language, languageCode)) {
            return true;
        }
    }
    return false;
}

// Case matters here, unlike in HasLanguage: "noun" gives false.
bool TTagCloudParams::IsWordClassShown(std::string_view wordClass) const {
    if (wordClass == "Noun") {
        return ShowNoun;
    }
    if (wordClass == "Verb") {
        return ShowVerb;
    }
    if (wordClass == "Adjective") {
        return ShowAdjective;
    }
    if (wordClass == "Adverb") {
        return ShowAdverb;
    }
    return false;
}

std::unique_ptr<TMetaTermObject> BuildTagCloudTerms(const TObjectCollection& statuses, int32_t questionId,
                                                    const TTagCloudParams* settings) {
    auto terms = std::make_unique<TMetaTermObject>();
    for (int i = 0; i < statuses.Count(); ++i) {
        // The cast also gives null for an empty entry, so such entries and objects of other
        // classes are skipped.
        const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i));
        if (status == nullptr) {
            continue;
        }
        terms->Merge(GetQuestionTerms(*status, questionId, settings));
    }
    // Sorting has to come before the cut, so that the terms dropped are the rarest. With counts 2,
    // 9 and 5 and a limit of 2, the terms counted 9 and 5 remain.
    terms->SortByCount();
    // A negative MaxTerms means no limit, as does a null settings pointer, while 0 removes every
    // term.
    if (settings != nullptr && settings->MaxTerms >= 0 && terms->GetCount() > settings->MaxTerms) {
        terms->Truncate(settings->MaxTerms);
    }
    return terms;
}

} // namespace oxbrow
