#pragma once
// The hidden questions that give the analysis side facts about a respondent that nobody asked:
// TABQuestionItem, one field of the respondent's address-book record, and TDiffDataQuestionItem,
// one derived-data field of the distribution (invited, answered, dates, device, channel ...), with
// its fixed answers. Never laid out or written to a page.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/QuestionItem.h"

namespace oxbrow {

class TDiffDataAnswerItem;

// CustomLabel (CL): keeps the name given to it; otherwise it is named after its field. A
// TABFieldAttribute (field 0) and one hidden text child.
class TABQuestionItem : public TQuestionItem {
public:
    TABQuestionItem();
    std::string ClassName() const override { return "TABQuestionItem"; }
    std::string GetName() const override;
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    bool HasTextValue() const override { return true; }
    bool IsOpen() const override { return true; }
    bool HasSingleValue() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool GetCustomLabel() const { return CustomLabel; }

    bool CustomLabel = false;

protected:
    bool GetCL() const override { return CustomLabel; }
    void SetCL(bool value) override { CustomLabel = value; }
    bool HasCL() const override { return true; }
    // The hidden text takes the field's header as its name.
    void AfterRead() override;

private:
    int AddressBookField() const;
};

// A TDDAttribute with the derived-data kind (0 to 34).
class TDiffDataQuestionItem : public TQuestionItem {
public:
    // Kind 0, no answers.
    TDiffDataQuestionItem();
    std::string ClassName() const override { return "TDiffDataQuestionItem"; }
    // The kind and its answers; for kind 11 one answer per entry (key: a decimal id, name), valued
    // with the entry's id. A kind above 34 has no answers.
    static std::unique_ptr<TDiffDataQuestionItem>
    CreateForKind(uint8_t kind, const std::vector<std::pair<std::string, std::string>>& entries = {});

    // The header of the kind's status field in the calling thread's language (empty above 34).
    std::string GetName() const override;
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    bool HasTextValue() const override;
    bool IsOpen() const override;
    bool IsNumeric() const override;
    bool IsDate() const override;
    bool HasSingleValue() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The first answer child of the answer kind; nullptr when none.
    TDiffDataAnswerItem* FindAnswerByKind(uint8_t answerKind) const;
    // The TDDAttribute's kind; 0 without one.
    int GetKind() const;
};

} // namespace oxbrow
