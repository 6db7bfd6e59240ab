#pragma once
// The reply of the cascading-question filter request: the options of the next levels of a
// cascading drop-down question, as transfer objects, and the JSON text they become.
//
// JSON members are the field names below, in their order:
//   {"success":true,"errorInfo":"","questionsOptions":[{"tagIDQuestion":"..","placeholder":"..",
//    "options":[{"id":12,"text":".."}]}]}
// The text is written on one line without blanks. 8-bit texts (code page, or UTF-8 behind the
// marker) and wide texts become UTF-8; every string is escaped so that it can neither end its JSON
// string nor close the script element the JSON stands in ("/" is written "\/"). "<", ">" and "#"
// stay as they are: the serve-time tag pass replaces the "<#MLText ...>" tags the texts hold.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oxbrow {

// One option of a select list: an answer id and its text (a serve-time multilingual text tag).
class TOptionDTO {
public:
    int32_t id = 0;
    std::u16string text;
};

// The options of one select list, in order; owns them.
class TOptionsDTO {
public:
    // A new option at the end, owned by the list.
    TOptionDTO& Add();
    int Count() const { return static_cast<int>(fItems.size()); }
    TOptionDTO& Items(int index) { return *fItems.at(static_cast<size_t>(index)); }
    const TOptionDTO& Items(int index) const { return *fItems.at(static_cast<size_t>(index)); }

private:
    std::vector<std::unique_ptr<TOptionDTO>> fItems;
};

class TQuestionsOptionsDTO;

// The select list of one sub-question: its element id, its placeholder and its options.
class TQuestionOptionsDTO {
public:
    // A new item at the end of the collection, owned by it.
    static TQuestionOptionsDTO& Create(TQuestionsOptionsDTO& collection);
    // The same object outside any collection, when only an options list is sent.
    static std::unique_ptr<TQuestionOptionsDTO> CreateStandalone();

    std::string tagIDQuestion; // "Id_" sub-question id "_" combo answer id
    std::string placeholder;
    TOptionsDTO options;

private:
    TQuestionOptionsDTO() = default;
};

// The select lists of the reply, in order; owns them.
class TQuestionsOptionsDTO {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TQuestionOptionsDTO& Items(int index) { return *fItems.at(static_cast<size_t>(index)); }
    const TQuestionOptionsDTO& Items(int index) const { return *fItems.at(static_cast<size_t>(index)); }

private:
    friend class TQuestionOptionsDTO;
    std::vector<std::unique_ptr<TQuestionOptionsDTO>> fItems;
};

// The reply: success true, no error and no lists when new.
class TCascadingQuestionResultDTO {
public:
    // success false, errorInfo the message.
    void SetError(std::string message);

    bool success = true;
    std::string errorInfo;
    TQuestionsOptionsDTO questionsOptions;
};

// The process-wide writer flag that callers set just before a conversion and clear just after.
// The text is the same either way.
void SetJsonWriterOption(bool flag);
bool GetJsonWriterOption();

// The JSON text of the object (UTF-8); "null" for none.
std::string ObjectToJsonText(const TCascadingQuestionResultDTO* object);
// The bare array of the option objects.
std::string ObjectToJsonText(const TOptionsDTO* object);

} // namespace oxbrow
