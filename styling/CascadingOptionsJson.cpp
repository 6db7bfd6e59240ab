/*
 * Builds JSON in two steps: the helpers turn the transfer objects into an ordered_json tree,
 * converting texts to UTF-8, and Dump writes that tree out and adds the escapes JSON does not
 * require. Both ObjectToJsonText overloads end in Dump, so a whole reply and a bare options list
 * are escaped alike.
 */
#include "styling/CascadingOptionsJson.h"

#include <atomic>
#include <utility>

#include <nlohmann/json.hpp>

#include "Commun/CodePage.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

using TJson = nlohmann::ordered_json;

std::atomic<bool> jsonWriterOption{false};

TJson OptionsToJson(const TOptionsDTO& options) {
    // An explicit array, because a default-constructed value is null: an empty list has to come
    // out as "[]".
    TJson array = TJson::array();
    for (int i = 0; i < options.Count(); ++i) {
        const TOptionDTO& option = options.Items(i);
        TJson item = TJson::object();
        item["id"] = option.id;
        item["text"] = WideToUtf8(option.text);
        array.push_back(std::move(item));
    }
    return array;
}

TJson QuestionOptionsToJson(const TQuestionOptionsDTO& question) {
    // ordered_json keeps members in the order of assignment, so reordering these lines reorders
    // the text.
    TJson item = TJson::object();
    item["tagIDQuestion"] = MarkedToUTF8(question.tagIDQuestion);
    item["placeholder"] = MarkedToUTF8(question.placeholder);
    item["options"] = OptionsToJson(question.options);
    return item;
}

// One line, no blanks. Bytes that are not UTF-8 become U+FFFD. Outside strings JSON text holds
// neither "/" nor the line and paragraph separators, so they are escaped wherever they occur: "\/"
// keeps "</script>" out of a page that embeds the text, and the separators end a string literal in
// older script engines.
std::string Dump(const TJson& json) {
    // With -1 the text stays on one line, and false leaves characters such as "é" as UTF-8 bytes.
    // The default strict handler would throw on an invalid byte.
    std::string text = json.dump(-1, ' ', false, TJson::error_handler_t::replace);
    // The replacements run on the finished text; done in the tree, their backslash would itself be
    // escaped by dump.
    text = StringReplaceAll(text, "/", "\\/");
    text = StringReplaceAll(text, "\xE2\x80\xA8", "\\u2028");
    return StringReplaceAll(text, "\xE2\x80\xA9", "\\u2029");
}

} // namespace

TOptionDTO& TOptionsDTO::Add() {
    // Each item has its own allocation, so references returned earlier stay valid when the vector
    // grows.
    fItems.push_back(std::make_unique<TOptionDTO>());
    return *fItems.back();
}

TQuestionOptionsDTO& TQuestionOptionsDTO::Create(TQuestionsOptionsDTO& collection) {
    // make_unique cannot reach the private constructor, but a member can.
    collection.fItems.push_back(std::unique_ptr<TQuestionOptionsDTO>(new TQuestionOptionsDTO()));
    return *collection.fItems.back();
}

std::unique_ptr<TQuestionOptionsDTO> TQuestionOptionsDTO::CreateStandalone() {
    return std::unique_ptr<TQuestionOptionsDTO>(new TQuestionOptionsDTO());
}

void TCascadingQuestionResultDTO::SetError(std::string message) {
    success = false;
    errorInfo = std::move(message);
}

void SetJsonWriterOption(bool flag) {
    jsonWriterOption.store(flag);
}

bool GetJsonWriterOption() {
    return jsonWriterOption.load();
}

std::string ObjectToJsonText(const TCascadingQuestionResultDTO* object) {
    if (object == nullptr) {
        return "null";
    }
    TJson json = TJson::object();
    json["success"] = object->success;
    json["errorInfo"] = MarkedToUTF8(object->errorInfo);
    TJson questions = TJson::array();
    for (int i = 0; i < object->questionsOptions.Count(); ++i) {
        questions.push_back(QuestionOptionsToJson(object->questionsOptions.Items(i)));
    }
    json["questionsOptions"] = std::move(questions);
    return Dump(json);
}

std::string ObjectToJsonText(const TOptionsDTO* object) {
    if (object == nullptr) {
        return "null";
    }
    return Dump(OptionsToJson(*object));
}

} // namespace oxbrow
