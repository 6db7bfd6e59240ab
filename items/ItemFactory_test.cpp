/*
 * Checks the factory's table of stored class names and the functions that read items: anchor
 * names, image ids and document ids. The attribute doubles are stored under a key the test
 * chooses, with or without the view the collectors look for, so a wrong key and a missing view can
 * be tested separately. Trees are built with AddItem and PutImage and then collected into a list
 * that already holds an id, which shows how the collectors treat entries the caller passes in.
 * Expected failures go through ErrorOf, which turns an exception into text that can be compared.
 */
#include "items/ItemFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerImage.h"
#include "items/DrawingItem.h"
#include "items/EmailQuestionLink.h"
#include "items/ItemFactoryViews.h"
#include "items/QuestionItem.h"
#include "items/TextItem.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "survey/ExpressionContext.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// The refused name is appended to this prefix, so an empty name gives exactly the prefix.
const std::string UnknownName = "Invalid pClassName in DrawingItem.CreateDrawingItem : ";

// ---- Test doubles ----

// Attributes whose streams are not under test, stored under the name they are given.
class TTestNamedAttribute : public TAttribute {
public:
    explicit TTestNamedAttribute(std::string name) : fName(std::move(name)) {}
    std::string ClassName() const override { return fName; }
    void SaveToWriter(TAnsiEncodeWriter&) const override {}
    void LoadFromReader(TAnsiDecodeReader&) override {}
    void WriteBinary(TP_UTF8Writer&) const override {}
    void ReadBinary(TP_UTF8Reader&) override {}
    // The derived doubles inherit this, so cloning one gives a plain named attribute without its
    // image id or documents.
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<TTestNamedAttribute>(fName);
    }

private:
    std::string fName;
};

// Joins a free choice of key with the image view, so one class can stand under every picture key
// and also under a key the collector must ignore.
class TTestImageIdAttribute : public TTestNamedAttribute, public IImageIdView {
public:
    TTestImageIdAttribute(std::string name, int32_t id) : TTestNamedAttribute(std::move(name)), fId(id) {}
    int32_t GetImageId() const override { return fId; }

private:
    int32_t fId;
};

class TTestDocumentAttribute : public TTestNamedAttribute, public IDocumentView {
public:
    // Takes pairs of language and document id and adds one container for each, in the order given;
    // the expected id lists below rely on that order.
    explicit TTestDocumentAttribute(std::initializer_list<std::pair<const char*, int32_t>> containers)
        : TTestNamedAttribute("TDocumentAttribute") {
        for (const auto& [language, id] : containers) {
            auto* container = new TDocumentContainer;
            container->SetId(id);
            fDocument.Documents().Add(language, container);
        }
    }
    const TMultiLingualDocument& GetDocument() const override { return fDocument; }

private:
    TMultiLingualDocument fDocument{true};
};

// Its class name is deliberately not in the factory's table, which the registrar test needs. A
// clone is a fresh item without the attributes or children of the source.
class TTestFactoryItem : public TDrawingItem {
public:
    std::string ClassName() const override { return "TTestFactoryItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TTestFactoryItem>(); }
};

// Hands the new child to the parent as a raw pointer and returns the same pointer for further
// set-up; the tests never delete it themselves.
template <class T = TTestFactoryItem, class... Args> T* AddItem(TDrawingItem& parent, Args&&... args) {
    auto* child = new T(std::forward<Args>(args)...);
    parent.AddChild(child);
    return child;
}

void PutImage(TDrawingItem& item, const char* key, int32_t id) {
    item.Attributes().AddAttribute(std::make_unique<TTestImageIdAttribute>(key, id));
}

// Without an exception the result is "no error", so a comparison with an expected message fails
// readably. Exceptions of types not derived from Exception pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

// ---- The table ----

TEST(ItemFactoryTest, OnlyTheTablesNamesExactlyAndEachMakesItsOwnClass) {
    // The size together with the first and last names pins the table, so adding, dropping or
    // moving an entry at either end shows up here.
    ASSERT_EQ(87u, DrawingItemClassNames().size());
    EXPECT_EQ("TTextItem", DrawingItemClassNames().front());
    EXPECT_EQ("TEmailQuestionLink", DrawingItemClassNames().back());
    // Every stored name makes an item of its own class.
    for (std::string_view name : DrawingItemClassNames()) {
        EXPECT_TRUE(IsDrawingItemClassName(name)) << name;
        ASSERT_NE(nullptr, FindModelClass(name)) << name;
        EXPECT_EQ(name, CreateDrawingItem(name)->ClassName());
    }
    // Abstract bases, other classes, other spellings.
    for (std::string_view name : {"TDrawingItem", "TAnswerItem", "TContainerItem",
                                  "TFreePositionContainerItem", "TMultiColumnContainerItem", "TBaseImageItem",
                                  "TSingleChoiceAnswerItem", "TMultipleChoiceAnswerItem", "TBaseComboBoxItem",
                                  "TTemplatePageItem", "ttextitem", "TTextItem ", ""}) {
        // The last three spellings show that the match is exact: case counts, a trailing space
        // counts, and an empty name is no name.
        EXPECT_FALSE(IsDrawingItemClassName(name)) << name;
    }
    EXPECT_EQ(UnknownName + "ttextitem", ErrorOf([] { CreateDrawingItem("ttextitem"); }));
    EXPECT_EQ(UnknownName, ErrorOf([] { CreateDrawingItem(""); }));
}

// Stored questions that the factory makes with the plain question's constructor start with a plain
// question's defaults: no rules, no children, and only the question column among their field-view
// types (their own constructors add the answer columns), whatever their family.
TEST(ItemFactoryTest, QuestionsMadeAsPlainQuestionsTakeAPlainQuestionsDefaults) {
    const TQuestionItem plain;
    for (std::string_view name :
         {"TGroupQuestionItem", "TGroupImageQuestionItem", "TRankQuestionItem", "TSliderQuestionItem",
          "TDnDSingleChoiceQuestionItem", "TDnDMultipleChoiceQuestionItem", "TDnDRankSingleChoiceQuestionItem",
          "TDnDRankQuestionItem"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TDrawingItem> item = CreateDrawingItem(name);
        // The factory returns the base type, so the cast also proves that the name made a question
        // of some kind.
        const auto* question = dynamic_cast<const TQuestionItem*>(item.get());
        ASSERT_NE(nullptr, question);
        EXPECT_EQ(name, question->ClassName());
        EXPECT_EQ(FieldViewTypeBit(4), question->GetFieldViewTypes());
        // Type 8 stands for the columns beyond the question's own; finding it here would mean that
        // a constructor other than the plain one had run.
        EXPECT_FALSE(question->SupportsFieldViewType(8));
        EXPECT_EQ(0, question->ChildCount());
        EXPECT_EQ(plain.Attributes().Count(), question->Attributes().Count());
    }
}

TEST(ItemFactoryTest, TheRegistrarRefusesNamesOutsideTheTable) {
    for (std::string_view name : {"TContainerItem", "ttextitem", "TTestFactoryItem"}) {
        EXPECT_EQ("Not a stored drawing item class name: " + std::string(name), ErrorOf([&] {
                      // The registrar is a temporary that registers in its constructor, so the
                      // refusal is thrown inside the lambda, where ErrorOf catches it.
                      TDrawingItemClassRegistrar{{name, NewDrawingItem<TTestFactoryItem>}};
                  }));
        // A refused name must leave nothing behind that a later lookup could find.
        EXPECT_EQ(nullptr, FindModelClass(name));
    }
}

// ---- Anchor names ----

TEST(ItemFactoryTest, AnchorNamesOfQuestionsAndAnswers) {
    const std::unique_ptr<TQuestionItem> question = NewTestQuestion(5, "TSingleChoiceQuestionItem");
    EXPECT_EQ("Q5", GetAnchorName(*question));
    EXPECT_EQ("A17", GetAnchorName(AddTestAnswer(*question, "TOptionButtonItem", 17, "")));
    // The id is written as a signed decimal, so -3 gives "A-3" rather than being refused.
    EXPECT_EQ("A-3", GetAnchorName(AddTestAnswer(*question, "TOptionButtonItem", -3, "")));
    EXPECT_EQ("Invalid Param in DrawingItem.GetAnchorName",
              ErrorOf([] { GetAnchorName(TTextItem()); }));
    EXPECT_EQ("Invalid Param in DrawingItem.GetAnchorName",
              ErrorOf([] { GetAnchorName(TTestFactoryItem()); }));
}

// ---- Collected ids ----

TEST(ItemFactoryTest, ImageIdsDepthFirstInAttributeOrderEachOnceWithoutMinusOne) {
    TTestFactoryItem page;
    PutImage(page, "TImageAttribute", 12);
    PutImage(page, "TBackGroundAttributeImage", -1);
    // Read in the fixed order of the attributes, not in the list's order.
    TTestFactoryItem* first = AddItem(page);
    PutImage(*first, "TFlashAttribute", 3);
    PutImage(*first, "TImageAttribute", 8);
    PutImage(*first, "TWeb2InputImageNormalAttribute", 7);
    // The key is right but the double has no image view, so it counts as missing and adds nothing.
    first->Attributes().AddAttribute(std::make_unique<TTestNamedAttribute>("TWeb2InputImageHoverAttribute"));
    PutImage(*first, "TOtherImageAttribute", 99); // not a picture attribute
    AddItem(*first);                              // an item without pictures
    auto* link = AddItem<TEmailQuestionLink>(page);
    // Drops whatever attributes the link was constructed with, so that only the pictures put in
    // below can add ids.
    link->Attributes().Clear();
    int32_t answer = 1;
    // Of these, 9 and 30 are new, -1 is no picture, 7 was already found on the first item, and 4
    // is in the list before collecting starts.
    for (int32_t id : {9, -1, 7, 4, 30}) {
        auto image = std::make_unique<TAnswerImage>();
        image->AnswerId = answer++;
        auto picture = std::make_unique<TImageAttribute>();
        picture->ImageId = id;
        image->SetImage(std::move(picture));
        link->AddAnswerImage(std::move(image));
    }
    PutImage(*link, "TWeb2InputImageSelectedAttribute", 20);
    PutImage(*link, "TImageAttribute", 12);
    TTestFactoryItem* below = AddItem(*link);
    PutImage(*below, "TWeb2InputImageHoverAttribute", 5);
    // An id listed before is not listed again.
    TTestFactoryItem* last = AddItem(page);
    PutImage(*last, "TWeb2InputImageSelectedAttribute", 3);

    // The collector appends to the caller's list, and an id already in it counts as listed: the 4
    // among the answer pictures is not added again.
    TStringList ids{"4"};
    CollectImageIds(page, ids);
    // The page gives 12; the first child gives 7, 8 and 3, normal picture before image before
    // flash; the link gives 20 from its attributes, then 9 and 30 from its answers, and only then
    // 5 from its child. The 12 on the link and the 3 on the last item are repeats.
    EXPECT_EQ((TStringList{"4", "12", "7", "8", "3", "20", "9", "30", "5"}), ids);
}

TEST(ItemFactoryTest, DocumentIdsOfEveryDocumentAttributeEachOnce) {
    TTestFactoryItem page;
    // The object is made with new because std::make_unique cannot forward a nested braced list to
    // an initializer_list parameter.
    page.Attributes().AddAttribute(
        std::unique_ptr<TAttribute>(new TTestDocumentAttribute{{"fr", 4}, {"de", -1}, {"en", 6}}));
    TTestFactoryItem* child = AddItem(page);
    AddItem(*child)->Attributes().AddAttribute(
        std::unique_ptr<TAttribute>(new TTestDocumentAttribute{{"fr", 6}, {"it", 8}, {"es", 10}}));
    // Another attribute under the key counts as none.
    AddItem(page)->Attributes().AddAttribute(std::make_unique<TTestNamedAttribute>("TDocumentAttribute"));

    // 8 is listed beforehand, so the grandchild's 8 is skipped, as is its 6, which the page
    // already gave. The page's -1 is left out, which leaves 4, 6 and 10 to append.
    TStringList ids{"8"};
    CollectDocumentIds(page, ids);
    EXPECT_EQ((TStringList{"8", "4", "6", "10"}), ids);
}

} // namespace
} // namespace oxbrow
