/*
 * Evaluates conditions against answers that a test sets by hand. The test fills the model's item
 * tables and maps, then asks for a context, which looks up each value by numeric id at the moment
 * the expression needs it. The byte helpers drive the same save and load methods that the items
 * use, so tag forms can be compared as plain bytes.
 */
#include "tests/support/FakeConditionModel.h"

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Serializable.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Tries the question type with a pointer cast, which gives null on a mismatch, then casts to the
// answer type by reference. An item that is neither raises std::bad_cast instead of yielding a
// wrong id.
int32_t IDOf(const TModelObject& item) {
    if (const auto* question = dynamic_cast<const TFakeQuestion*>(&item)) {
        return question->GetQuestionID();
    }
    return dynamic_cast<const TFakeAnswer&>(item).ID;
}

class TFakeContext : public TExpressionContext {
public:
    // Keeps a reference to the model, not a copy, so the model must outlive the context, and
    // values set after the context was made are still seen.
    TFakeContext(const TFakeConditionModel& model, const TRespondentStatus* status)
        : TExpressionContext(nullptr, status, model.Questions, model.Answers), fModel(model) {}

    bool HasAnswerItem(const TModelObject& question, const TModelObject& answer) const override {
        return fModel.Chosen.count({IDOf(question), IDOf(answer)}) > 0;
    }
    std::u16string GetAnswerText(const TModelObject& question, const TModelObject& answer) const override {
        const auto found = fModel.AnswerTexts.find({IDOf(question), IDOf(answer)});
        return found == fModel.AnswerTexts.end() ? std::u16string() : found->second;
    }
    std::u16string GetQuestionText(const TModelObject& question) const override {
        const auto found = fModel.QuestionTexts.find(IDOf(question));
        return found == fModel.QuestionTexts.end() ? std::u16string() : found->second;
    }
    // Leaves value untouched when the question has no number, so callers must test the result
    // first. The date lookup below differs: it writes 0 before returning false.
    bool GetQuestionNumericValue(const TModelObject& question, double& value) const override {
        const auto found = fModel.Numbers.find(IDOf(question));
        if (found == fModel.Numbers.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    bool GetQuestionDateValue(const TModelObject& question, const TModelObject*,
                              TDateTime& value) const override {
        const auto found = fModel.Dates.find(IDOf(question));
        value = found == fModel.Dates.end() ? 0 : found->second;
        return found != fModel.Dates.end();
    }
    std::u16string GetColumnText(const TExpressionColumn& column) const override {
        const auto found = fModel.ColumnTexts.find(column.GetQuestionID());
        return found == fModel.ColumnTexts.end() ? std::u16string() : found->second;
    }

private:
    const TFakeConditionModel& fModel;
};

std::unique_ptr<TExpressionColumn> NewFakeColumn() {
    return std::make_unique<TFakeColumn>();
}

} // namespace

std::unique_ptr<TExpressionColumn> TFakeColumn::CloneColumn() const {
    auto copy = std::make_unique<TFakeColumn>();
    copy->QuestionID = QuestionID;
    return copy;
}

void TFakeColumn::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("Q", QuestionID);
    properties.SaveToWriter(writer);
}

void TFakeColumn::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    QuestionID = properties.GetInteger("Q", 0);
}

TFakeColumnFactoryScope::TFakeColumnFactoryScope() : fPrevious(SetExpressionColumnFactory(NewFakeColumn)) {}

TFakeColumnFactoryScope::~TFakeColumnFactoryScope() {
    // Puts back the factory that was there before, so nested scopes must end in the reverse order
    // of their creation.
    SetExpressionColumnFactory(fPrevious);
}

TFakeConditionModel::TFakeConditionModel() = default;

TFakeQuestion& TFakeConditionModel::AddQuestion(int32_t id) {
    auto* question = new TFakeQuestion(id);
    // The key is the id in decimal, so question 100 is filed under "100"; RemoveAnswer has to
    // build its key the same way to find an item.
    Questions.Add(IntToStr(id), question);
    return *question;
}

TFakeAnswer& TFakeConditionModel::AddAnswer(int32_t id) {
    auto* answer = new TFakeAnswer(id);
    Answers.Add(IntToStr(id), answer);
    return *answer;
}

void TFakeConditionModel::RemoveAnswer(int32_t id) {
    Answers.Remove(IntToStr(id));
}

std::unique_ptr<TExpressionContext> TFakeConditionModel::Context(const TRespondentStatus* status) const {
    return std::make_unique<TFakeContext>(*this, status);
}

TBytes TagBytes(const IEncodedSerializable& object) {
    TMemoryStream stream;
    {
        TP_UTF8Writer writer(stream, 4096);
        TAnsiEncodeWriter encoder(writer);
        object.SaveToWriter(encoder);
        // The encoder must be flushed while the writer still exists. The inner block then ends
        // both before the bytes are taken from the stream.
        encoder.FlushBuffer();
    }
    return stream.Bytes();
}

int64_t LoadTagBytes(const TBytes& bytes, IEncodedSerializable& object) {
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 4096);
    TAnsiDecodeReader decoder(reader);
    object.LoadFromReader(decoder);
    return reader.BytesLeft();
}

void AppendStrings(TBytes& out, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) {
        out.push_back(6);
        // The length takes a single byte, so a text may have at most 255 bytes. For example, "ab"
        // is appended as 6, 2, 'a', 'b'.
        out.push_back(static_cast<uint8_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
}

} // namespace oxbrow
