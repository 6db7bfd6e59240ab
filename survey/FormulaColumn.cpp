#include "survey/FormulaColumn.h"

#include <atomic>

#include "Commun/Exception.h"
#include "Commun/PropertyList.h"

namespace oxbrow {

namespace {

std::atomic<TFormulaColumnFactory> columnFactory{nullptr};

// A column read while no field view class is at hand: it keeps the field view's property list as
// it was read, so that a formula is read and written without loss, names its tag, and gives no
// cell text.
class TStoredFormulaColumn : public TFormulaColumn {
public:
    std::string ClassName() const override { return "TFieldView"; }
    std::unique_ptr<TExpressionColumn> CloneColumn() const override {
        return std::make_unique<TStoredFormulaColumn>(*this);
    }
    std::unique_ptr<TFormulaColumn> CloneFormulaColumn() const override {
        return std::make_unique<TStoredFormulaColumn>(*this);
    }
    int32_t GetQuestionID() const override { return fProperties.GetInteger("Q", 0); }
    uint8_t GetFieldViewType() const override { return static_cast<uint8_t>(fProperties.GetInteger("T", 0)); }
    int32_t GetFieldOrderIndex() const override { return fProperties.GetInteger("I", 0); }
    int32_t GetIDAnswerItem() const override { return fProperties.GetInteger("A", 0); }
    std::u16string GetFormulaCellText(const TCampaign*, const TRespondentStatus*, const TObjectCollection&,
                                      const TObjectCollection&, bool) const override {
        return {};
    }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override { fProperties.SaveToWriter(writer); }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        fProperties = std::move(properties);
    }

private:
    TPropertyList fProperties;
};

} // namespace

TFormulaColumnFactory SetFormulaColumnFactory(TFormulaColumnFactory factory) {
    return columnFactory.exchange(factory);
}

std::unique_ptr<TFormulaColumn> CreateFormulaColumn() {
    const TFormulaColumnFactory factory = columnFactory.load();
    if (factory != nullptr) {
        return factory();
    }
    return std::make_unique<TStoredFormulaColumn>();
}

} // namespace oxbrow
