#pragma once
// The data behind Commun/Multilangues.h: the codes of the language table and the names of the
// export charsets with the converter names that serve them. The display names are resource texts
// (Commun/ResourceTexts.h), in the same order.
namespace oxbrow::multilangues_data {

// The 35 survey languages, in table order.
extern const char* const LanguageCodes[35];

enum class TCharsetPath {
    Unchanged, // the text is UTF-8 already
    Latin1,    // curly quotes and the euro sign handled around the conversion
    Converter, // the system converter alone
};

struct TCharsetRow {
    const char* Name;          // the name callers give
    const char* ConverterName; // the system converter's name for it (nullptr: none needed)
    TCharsetPath Path;
};

// The 15 export charsets, in table order.
extern const TCharsetRow Charsets[15];

} // namespace oxbrow::multilangues_data
