/*
 * Checks the setting attributes against literal stream contents. A table pairs a prepared object
 * with its expected tag form and fixed-order form, and one test runs the table through writing,
 * creation by class name, loading and cloning. The other tests cover what the table cannot show:
 * defaults for absent tags, fields kept out of the streams, ownership of the field view and the
 * effect on a canvas. Expected bytes are spelled out, so a change to a stored format fails here
 * even if writer and reader still agree.
 */
#include "styling/PageSettingAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "styling/Canvas.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Appends the parts in order with nothing between them, just as a merge field's list and its field
// view follow each other in the stream.
TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Turns helpers that append to a buffer into an expression that yields the bytes, so expected
// values can stand inside the table.
TBytes Values(const std::function<void(TBytes&)>& append) {
    TBytes out;
    append(out);
    return out;
}

// The body of a new, empty field view.
const TBytes EmptyFieldView = Strs({"*", "5", "A=0", "I=0", "Q=0", "T=0", "W=0"});

// Make is a factory and not a finished object, since a unique_ptr member would make the struct
// uncopyable and an initializer list copies its elements.
struct TFormCase {
    const char* Name;
    std::function<std::unique_ptr<TAttribute>()> Make;
    TBytes Tags;
    TBytes Binary;
};

// The returned function outlives this call, so it captures the setter by value. Calling it makes a
// new attribute and lets the setter fill in the fields that matter to the case.
template <class T> std::function<std::unique_ptr<TAttribute>()> Made(std::function<void(T&)> set) {
    return [set] {
        auto attribute = std::make_unique<T>();
        set(*attribute);
        // The unique_ptr<T> converts to unique_ptr<TAttribute> through the return type of the
        // std::function.
        return attribute;
    };
}

// The string after "*" is the number of tags that follow. Tags are expected in alphabetical order,
// whatever order the attribute set them in.
std::vector<TFormCase> FormCases() {
    return {
        {"action", Made<TActionAttribute>([](TActionAttribute&) {}), Strs({"*", "1", "A=1"}),
         Values([](TBytes& b) { Int(b, 1); })},
        {"link", Made<TLinkAttribute>([](TLinkAttribute& a) {
             // The ampersand shows the difference between the forms: the record holds it as
             // "&38;", its character code, while the fixed-order form keeps it plain.
             a.U = "http://x/?a&b";
             a.T = 1;
             // Set although neither expected form contains it, so the case fails if a writer
             // starts to store the script.
             a.OnClick = "go()";
         }),
         Strs({"*", "2", "T=1", "U=&http://x/?a&38;b"}),
         Values([](TBytes& b) { Int(Str(b, "http://x/?a&b"), 1); })},
        {"merge field", Made<TMergeFieldAttribute>([](TMergeFieldAttribute& a) { a.A = true; }),
         Join({Strs({"*", "2", "A=-1", "F=-1"}), EmptyFieldView}), Values([](TBytes& b) {
             // Only the flag comes ahead of the field view here; the tag "F" has no counterpart in
             // this form.
             Bool(b, true);
             b.insert(b.end(), EmptyFieldView.begin(), EmptyFieldView.end());
         })},
        {"url location", Made<TUrlLocationAttribute>([](TUrlLocationAttribute& a) {
             // The two orders differ: the record lists UL before UU, while the fixed-order form
             // has the flag first.
             a.UU = true;
             a.UL = "m.swf";
         }),
         Strs({"*", "2", "UL=$m.swf", "UU=-1"}), Values([](TBytes& b) { Str(Bool(b, true), "m.swf"); })},
        {"script", Made<TScriptAttribute>([](TScriptAttribute& a) { a.S = "x=1;"; }),
         Strs({"*", "1", "S=$x=1;"}), Values([](TBytes& b) { Str(b, "x=1;"); })},
        {"head script", Made<THeadScriptAttribute>([](THeadScriptAttribute&) {}), Strs({"*", "1", "HS="}),
         Values([](TBytes& b) { Str(b, ""); })},
        {"body script", Made<TBodyScriptAttribute>([](TBodyScriptAttribute& a) { a.BS = "b"; }),
         Strs({"*", "1", "BS=$b"}), Values([](TBytes& b) { Str(b, "b"); })},
        {"display type",
         Made<TFormFieldDisplayTypeAttribute>([](TFormFieldDisplayTypeAttribute& a) { a.DT = 2; }),
         Strs({"*", "1", "DT=2"}), Values([](TBytes& b) { Int(b, 2); })},
        {"page type", Made<TPageTypeAttribute>([](TPageTypeAttribute&) {}), Strs({"*", "1", "PT=0"}),
         Values([](TBytes& b) { Int(b, 0); })},
        {"progress colour",
         Made<TProgressColorAttribute>([](TProgressColorAttribute& a) { a.PC = 0x00FF8000; }),
         Strs({"*", "1", "PC=16744448"}), Values([](TBytes& b) { Int(b, 0x00FF8000); })},
        {"content layout", Made<TContentLayoutAttribute>([](TContentLayoutAttribute&) {}),
         Strs({"*", "1", "C=1"}), Values([](TBytes& b) { Int(b, 1); })},
        {"address-book field", Made<TABFieldAttribute>([](TABFieldAttribute& a) { a.AB = 107; }),
         Strs({"*", "1", "AB=107"}), Values([](TBytes& b) { Int(b, 107); })},
        {"derived data", Made<TDDAttribute>([](TDDAttribute& a) { a.DD = 34; }), Strs({"*", "1", "DD=34"}),
         Values([](TBytes& b) { Int(b, 34); })},
        {"derived-data answer", Made<TDDAnswerAttribute>([](TDDAnswerAttribute& a) {
             // Above 127, so a signed byte would show up as -56.
             a.DDT = 200;
             // Above 65535, so a value cut to 16 bits would show up as 4464.
             a.IC = 70000;
         }),
         Strs({"*", "2", "DDT=200", "IC=70000"}), Values([](TBytes& b) { Int(Int(b, 200), 70000); })},
    };
}

TEST(PageSettingAttributesForms, WriteFixedBytesReadThemBackAndClone) {
    for (const TFormCase& c : FormCases()) {
        // Adds the case name to a failure message, as the assertions are shared by the whole
        // table.
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = c.Make();
        EXPECT_EQ(WrittenEncoded(*attribute), c.Tags);
        EXPECT_EQ(WrittenBinary(*attribute), c.Binary);

        std::unique_ptr<TAttribute> fromTags = CreateAttribute(attribute->ClassName());
        // An ASSERT because the following lines dereference the pointer. It leaves the test at
        // once, so later cases do not run after this failure.
        ASSERT_NE(fromTags, nullptr);
        EXPECT_EQ(fromTags->ClassName(), attribute->ClassName());
        EXPECT_EQ(LoadEncoded(c.Tags, *fromTags), 0);
        // Writing the loaded object again compares its stored fields without knowing its concrete
        // class.
        EXPECT_EQ(WrittenEncoded(*fromTags), c.Tags);
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(attribute->ClassName());
        EXPECT_EQ(LoadBinary(c.Binary, *fromBinary), 0);
        EXPECT_EQ(WrittenBinary(*fromBinary), c.Binary);

        // Shows only that stored fields survive cloning; members outside the streams, such as
        // OnClick, need a test of their own.
        EXPECT_EQ(WrittenBinary(*attribute->Clone()), c.Binary);
    }
}

TEST(PageSettingAttributesForms, AbsentTagsTakeTheReaderDefaults) {
    // A valid list with a count of 0, so the getters have to use their fallbacks.
    const TBytes empty = Strs({"*", "0"});

    // A new action is 1 and a new layout 1; read without their tags both are 0.
    TActionAttribute action;
    EXPECT_EQ(action.A, 1);
    LoadEncoded(empty, action);
    EXPECT_EQ(action.A, 0);
    TContentLayoutAttribute layout;
    EXPECT_EQ(layout.C, 1);
    LoadEncoded(empty, layout);
    EXPECT_EQ(layout.C, 0);

    TLinkAttribute link;
    // Given values other than the fallbacks first, so a load that skipped absent tags would be
    // noticed.
    link.U = "u";
    link.T = 1;
    LoadEncoded(empty, link);
    EXPECT_EQ(link.U, "");
    EXPECT_EQ(link.T, 0);

    // Without "F" the field view is not read and nothing follows the record.
    TMergeFieldAttribute merge;
    merge.A = true;
    EXPECT_EQ(LoadEncoded(empty, merge), 0);
    EXPECT_FALSE(merge.A);

    // Starts from 5 and 9 so that falling back to 0 is visible in both fields.
    TDDAnswerAttribute answer(5, 9);
    LoadEncoded(empty, answer);
    EXPECT_EQ(answer.DDT, 0);
    EXPECT_EQ(answer.IC, 0);

    // Byte fields keep the low byte of their tag.
    TABFieldAttribute field;
    // 258 is 256 + 2, so the byte that remains is 2.
    LoadEncoded(Strs({"*", "1", "AB=258"}), field);
    EXPECT_EQ(field.AB, 2);
}

TEST(LinkAttribute, ActiveOnlyWithANonBlankAddress) {
    TLinkAttribute link;
    EXPECT_FALSE(link.IsActive());
    link.U = "   ";
    EXPECT_FALSE(link.IsActive());
    link.U = "\t\r\n";
    EXPECT_FALSE(link.IsActive());
    link.U = " a ";
    EXPECT_TRUE(link.IsActive());
    // Repeats the check through the interface, which callers may hold without knowing the
    // attribute class.
    const ILinkView& view = link;
    EXPECT_TRUE(view.IsActive());
}

TEST(LinkAttribute, ClickScriptSurvivesCloningButNoStreamForm) {
    TLinkAttribute link;
    link.U = "http://x";
    link.OnClick = "go();";

    TLinkAttribute fromTags;
    LoadEncoded(WrittenEncoded(link), fromTags);
    EXPECT_EQ(fromTags.U, "http://x");
    EXPECT_EQ(fromTags.OnClick, "");
    TLinkAttribute fromBinary;
    LoadBinary(WrittenBinary(link), fromBinary);
    EXPECT_EQ(fromBinary.OnClick, "");

    std::unique_ptr<TAttribute> clone = link.Clone();
    // The reference form of dynamic_cast throws if Clone returned another class, so the test
    // cannot go on with a wrong type.
    auto& copy = dynamic_cast<TLinkAttribute&>(*clone);
    EXPECT_EQ(copy.OnClick, "go();");
    // Changing the copy and then looking at the original shows that they do not share the address.
    copy.U = "other";
    EXPECT_EQ(link.U, "http://x");
}

TEST(MergeFieldAttribute, FieldViewTravelsInTheTagFormInsideTheBinaryForm) {
    // Differs from the empty field view in its values, so a field view that was never loaded
    // cannot pass.
    const TBytes fieldView = Strs({"*", "5", "A=4", "I=3", "Q=12", "T=1", "W=140"});
    TMergeFieldAttribute merge;
    EXPECT_EQ(LoadEncoded(Join({Strs({"*", "2", "A=-1", "F=-1"}), fieldView}), merge), 0);
    EXPECT_TRUE(merge.A);
    EXPECT_EQ(merge.FieldView().ClassName(), "TFieldView");

    const TBytes binary = WrittenBinary(merge);
    EXPECT_EQ(binary, Join({Values([](TBytes& b) { Bool(b, true); }), fieldView}));
    TMergeFieldAttribute read;
    EXPECT_EQ(LoadBinary(binary, read), 0);
    EXPECT_TRUE(read.A);
    EXPECT_EQ(WrittenEncoded(read), WrittenEncoded(merge));

    // The clone has a field view of its own with the same content.
    std::unique_ptr<TAttribute> clone = merge.Clone();
    // Compares addresses, since equal content alone would also hold for a shared field view.
    EXPECT_NE(&dynamic_cast<TMergeFieldAttribute&>(*clone).FieldView(), &merge.FieldView());
    EXPECT_EQ(WrittenEncoded(*clone), WrittenEncoded(merge));
}

// Its drawing calls do nothing; the test only looks at the brush it inherits.
class TRecordingCanvas : public TCanvas {
public:
    void Rectangle(const TRect&) override {}
    void RoundRect(const TRect&, int32_t, int32_t) override {}
};

TEST(ProgressColorAttribute, SetsTheBrushColourOnly) {
    TRecordingCanvas canvas;
    // Set before the call so that a change of style by ApplyToCanvas would show.
    canvas.Brush.Style = bsClear;
    TProgressColorAttribute colour;
    colour.PC = RGBColor(1, 2, 3);
    colour.ApplyToCanvas(canvas);
    EXPECT_EQ(canvas.Brush.Color, RGBColor(1, 2, 3));
    EXPECT_EQ(canvas.Brush.Style, bsClear);

    // Any other setting attribute leaves the canvas alone.
    TActionAttribute action;
    // TActionAttribute does not override ApplyToCanvas, so this runs the inherited one, and the
    // colour set above must remain.
    action.ApplyToCanvas(canvas);
    EXPECT_EQ(canvas.Brush.Color, RGBColor(1, 2, 3));
}

} // namespace
} // namespace oxbrow
