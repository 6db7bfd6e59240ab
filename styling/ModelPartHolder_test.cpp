#include "styling/ModelPartHolder.h"

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/Serializable.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// A registered part: one property list {N}.
class TTestModelPart : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override { return "TTestModelPart"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetInteger("N", N);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        N = properties.GetInteger("N", 0);
    }

    int32_t N = 3;
};

const TModelClassRegistrar registerTestPart{{"TTestModelPart", NewModelObject<TTestModelPart>}};

// Saves and reads the holder's part as an object of its own.
class THolderForm : public IEncodedSerializable {
public:
    explicit THolderForm(TModelPartHolder& holder) : fHolder(holder) {}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override { fHolder.SaveToWriter(writer); }
    void LoadFromReader(TAnsiDecodeReader& reader) override { fHolder.LoadFromReader(reader); }

private:
    TModelPartHolder& fHolder;
};

TEST(ModelPartHolder, MakesReadsAndCopiesARegisteredClass) {
    TModelPartHolder holder("TTestModelPart", mplFieldView);
    auto* part = dynamic_cast<TTestModelPart*>(&holder.Part());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->N, 3);

    THolderForm form(holder);
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "N=8"}), form), 0);
    ASSERT_NE(&holder.Part(), part); // a new part replaced the old one
    EXPECT_EQ(dynamic_cast<TTestModelPart&>(holder.Part()).N, 8);

    TModelPartHolder copy("TTestModelPart", mplFieldView);
    copy.CopyFrom(holder);
    EXPECT_NE(&copy.Part(), &holder.Part());
    EXPECT_EQ(dynamic_cast<TTestModelPart&>(copy.Part()).N, 8);
}

TEST(ModelPartHolder, KeepsTheStoredBodyOfAClassThatIsNotRegistered) {
    TModelPartHolder holder("TTestUnregisteredPart", mplFormula);
    EXPECT_EQ(holder.Part().ClassName(), "TTestUnregisteredPart");
    THolderForm form(holder);
    // Without FC the columns are not read.
    const TBytes noColumns = Strs({"*", "2", "F=$x", "R=1"});
    EXPECT_EQ(LoadEncoded(noColumns, form), 0);
    EXPECT_EQ(WrittenEncoded(form), noColumns);
    // Two columns; an old-layout property list (coded count and entries) is written again in the
    // current layout.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "FC=-1", "$2", "$a", "*", "1", "T=1", "$b", "$1", "$Q=4"}), form),
              0);
    EXPECT_EQ(WrittenEncoded(form),
              Strs({"*", "1", "FC=-1", "$2", "$a", "*", "1", "T=1", "$b", "*", "1", "Q=4"}));
}

} // namespace
} // namespace oxbrow
