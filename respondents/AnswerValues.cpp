/*
 * Copies the answer values and stores them in two forms, a tag form made of property lists and
 * coded strings, and a binary form. A question value writes its count, then each key followed by
 * the answer's own form, and the readers follow exactly that order. Both of its readers collect
 * the entries in a local list and hand them to ReplaceAnswers at the end, so a read that throws
 * midway leaves the held answers as they were.
 */
#include "respondents/AnswerValues.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The smallest an entry can take in either form: a key string and at least one value.
constexpr int64_t MinEntrySize = 2;

using TReadAnswers = std::vector<std::pair<std::string, std::unique_ptr<TAnswerValue>>>;

// Puts the answers read whole in place of those held.
void ReplaceAnswers(TObjectCollection& values, TReadAnswers& read) {
    // The old answers must go first, or they would stay next to the new ones. The collection owns
    // what it holds, so each answer is released to it.
    values.Clear();
    for (auto& [key, answer] : read) {
        values.Add(std::move(key), answer.release());
    }
}

} // namespace

// -------------------------------------------------------------------------------- TAnswerValue

std::string TAnswerValue::ClassName() const {
    return "TAnswerValue";
}

std::unique_ptr<TAnswerValue> TAnswerValue::Clone() const {
    return std::make_unique<TAnswerValue>(B, T);
}

void TAnswerValue::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("B", B);
    properties.SetString("T", T);
    properties.SaveToWriter(writer);
}

void TAnswerValue::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A property that is absent resets its field to 0 or to the empty text; the former value is
    // not kept.
    B = properties.GetInteger("B", 0);
    T = properties.GetString("T", "");
}

void TAnswerValue::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(B);
    WriteLengthString(writer, T);
}

void TAnswerValue::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: a failed read leaves the value as it was.
    const int32_t b = reader.ReadInteger();
    T = ReadLengthString(reader);
    B = b;
}

// ------------------------------------------------------------------------------ TQuestionValue

TQuestionValue::TQuestionValue() : fValues(1) {}

TQuestionValue::~TQuestionValue() = default;

std::string TQuestionValue::ClassName() const {
    return "TQuestionValue";
}

TAnswerValue& TQuestionValue::AnswerAt(int position) const {
    auto* answer = dynamic_cast<TAnswerValue*>(fValues.ObjectAt(position));
    // The cast gives null both for an object of another class and for an empty place, so either
    // raises with the key in the message.
    if (answer == nullptr) {
        throw Exception("No answer value under the key \"" + fValues.KeyAt(position) + "\"");
    }
    return *answer;
}

std::unique_ptr<TQuestionValue> TQuestionValue::Clone() const {
    auto copy = std::make_unique<TQuestionValue>();
    for (int i = 0; i < fValues.Count(); ++i) {
        // The clone is released into the copy's collection, which owns it from then on. AnswerAt
        // raises if an entry is not an answer value.
        copy->fValues.Add(fValues.KeyAt(i), AnswerAt(i).Clone().release());
    }
    return copy;
}

void TQuestionValue::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // A tells the reader that a count and entries follow. It is written even for an empty
    // question, whose count is then "0".
    properties.SetBoolean("A", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(fValues.Count()));
    for (int i = 0; i < fValues.Count(); ++i) {
        writer.WriteCodedString(fValues.KeyAt(i));
        AnswerAt(i).SaveToWriter(writer);
    }
}

void TQuestionValue::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("A", false)) {
        // Nothing after the property list is read here, so the reader stays just behind it.
        return;
    }
    // Read aside: the answers are replaced only once all of them were read.
    const int32_t count = StrToInt(reader.ReadCodedString());
    // The count is checked before the reserve and the loop rely on it.
    reader.Reader().CheckCount(count, MinEntrySize);
    TReadAnswers read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Passing the key through an integer gives it one spelling, so "007" is kept as "7". A key
        // that is no number raises before anything held is replaced.
        const int32_t key = StrToInt(reader.ReadCodedString());
        auto answer = std::make_unique<TAnswerValue>();
        answer->LoadFromReader(reader);
        read.emplace_back(IntToStr(key), std::move(answer));
    }
    ReplaceAnswers(fValues, read);
}

void TQuestionValue::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(fValues.Count());
    for (int i = 0; i < fValues.Count(); ++i) {
        writer.WriteString(fValues.KeyAt(i));
        AnswerAt(i).WriteBinary(writer);
    }
}

void TQuestionValue::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, MinEntrySize);
    TReadAnswers read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Here the key is kept exactly as it was read, without the detour through an integer that
        // the tag form takes.
        std::string key = reader.ReadString();
        auto answer = std::make_unique<TAnswerValue>();
        answer->ReadBinary(reader);
        read.emplace_back(std::move(key), std::move(answer));
    }
    ReplaceAnswers(fValues, read);
}

// ---------------------------------------------------------------------------------- TDoubleVal

std::string TDoubleVal::ClassName() const {
    return "TDoubleVal";
}

} // namespace oxbrow
