/*
 * Tests the dashboard tree: its saved form, how it reads back, what it refuses, and the helpers
 * around it. Expected streams are put together from string tokens: small builders return the form
 * of a tree node, element, text or login, operator<< chains them, and Bytes turns the result into
 * a stream to compare with what WrittenEncoded gives. Tests of bad input take such a stream, spoil
 * or shorten it, and check that the target still holds its earlier content. The link salt and the
 * theme registry are shared by the whole process, so the tests that change them put them back.
 */
#include "reporting/DashBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ZorvTypes.h"
#include "reporting/Authentication.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardElements.h"
#include "reporting/DashBoardFilters.h"
#include "reporting/DashBoardResults.h"
#include "reporting/DashBoardUtils.h"
#include "reporting/TagCloudParams.h"
#include "survey/SurveyCollections.h"
#include "analysis/AnalysisFilter.h"
#include "tests/support/DashBoardFixture.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;
using TTokens = std::vector<std::string>;

// Returns the left side so that parts can be chained. This overload takes the child count of
// TreePart, the next one a finished part.
TTokens& operator<<(TTokens& out, std::initializer_list<std::string> tokens) {
    out.insert(out.end(), tokens);
    return out;
}

TTokens& operator<<(TTokens& out, const TTokens& tokens) {
    // The right side must be another vector, since inserting a vector's own range into itself is
    // undefined.
    out.insert(out.end(), tokens.begin(), tokens.end());
    return out;
}

TBytes Bytes(const TTokens& tokens) {
    TBytes out;
    // Each token becomes one string of the stream, so the order of the tokens is the order in
    // which the reader asks for them.
    for (const std::string& token : tokens) {
        Str(out, token);
    }
    return out;
}

// ---- Fixed save forms, written out from the layout of each class ----

TTokens TreePart(int id, std::initializer_list<std::string> childCount = {"$0"}) {
    // A property list is "*", the number of entries, then the entries; here two, "C" and "i". The
    // child count follows the list, and a caller that passes "$3" must append exactly three
    // children, each as its class name and its form. Within the lists of these forms the keys
    // stand in alphabetical order regardless of case, so a new key has to go in its sorted place
    // and the number before it has to grow.
    TTokens t{"*", "2", "C=-1", "i=" + std::to_string(id)};
    return t << childCount;
}

// The link list that ends each element part: an element with no link still writes all four
// entries.
const TTokens NoneLink{"*", "4", "i=-1", "o=3", "t=1", "u="};

TTokens ElementPart(bool titleShown = false) {
    // Flags are written as -1 for true and 0 for false.
    TTokens t{"*", "7", "BC=0", std::string("BT=") + (titleShown ? "-1" : "0"), "CE=0", "HA=1", "le=-1",
              std::string("TE=") + (titleShown ? "-1" : "0"), "VA=0"};
    return t << NoneLink;
}

// The parts run from the most derived to the base: the text's own list, the element part, then the
// tree part with the id. The text has to arrive already coded, such as "$Hello", because it is put
// behind "CT=" as it is.
TTokens TextForm(int id, const std::string& codedText, int style) {
    TTokens t{"*", "3", "CI=" + std::to_string(style), "CT=" + codedText, "DT=-1", "*", "0", "$0"};
    return t << ElementPart() << TreePart(id);
}

// Two property lists with plain tokens after each; the counts 8 and 1 cover only the "key=value"
// entries that directly follow them.
const TTokens NewTagCloudSettings{
    "*", "8", "A=-1", "ALL_LANGS=-1", "BACKGROUD_COLOR=$clWhite", "FONT=$Arial, Helvetica, sans-serif",
    "MAX_TERMS=70", "STRONG_STYLE=-1", "V2=-1", "VISITOR_FILTER=0",
    "$2", "$fr", "$en", "$-1", "$-1", "$-1", "$0",
    "*", "1", "TCP_NAME=$Basic",
    "&&36;001D00FB", "&&36;003E36FD", "&&36;00655EFD", "&&36;00746EFD", "&&36;009490FD",
    "&&36;00747474", "&&36;00969696", "&&36;00B8B8B8", "&&36;00C4C4C4", "&&36;00D4D4D4"};

const TTokens NewAccessSettings{"*",   "10",  "A=0",   "C=-1", "F=0", "I=-1", "L=$Login.htm",
                                "M=0", "S=",  "T=2",   "U=0",  "V=0"};

TTokens LoginForm() {
    TTokens t{"*", "11", "B=", "CB=0", "CE=0", "CL=0", "CM=0", "CP=0", "E=", "L=", "M=", "P=", "PI=-1"};
    return t << ElementPart() << TreePart(-1);
}

// Produced by the options' own writer rather than spelled out, so these tests pin where the
// options stand in the stream and not their inner form.
TBytes OptionsBytes() {
    TLinguisticOptions options;
    options.SetLanguagePreset(1);
    options.SetTranslatedHeaders(true);
    return WrittenEncoded(options);
}

// The dashboard's property list with the values of the fixture.
TTokens DashBoardProperties(int lastId, int activePage, const std::string& name) {
    // The name comes coded, "$Sales" for Sales, and an empty one leaves "N=". "I=7" is fixed, so a
    // test that compares with this list has to give its dashboard the id 7.
    return {"*",   "15",  "A=" + std::to_string(activePage), "B=", "E=" + std::to_string(lastId), "fn=", "H=-1",
            "I=7", "N=" + name, "O=-1", "P=0", "S=", "T=", "TI=", "U=", "W=0", "Y=-1"};
}

TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The constructor alone must supply header, footer, navigation and login, in this order, which is
// also the order they are saved in.
TEST(DashBoardTest, NewDashboardHoldsItsFourPartsAndSavesToFixedBytes) {
    TDashBoard dashBoard;
    ASSERT_EQ(dashBoard.ChildCount(), 4);
    EXPECT_EQ(dashBoard.Node(0)->ClassName(), "TDBCHeader");
    EXPECT_EQ(dashBoard.Node(1)->ClassName(), "TDBCFooter");
    EXPECT_EQ(dashBoard.Node(2)->ClassName(), "TDashBContNavigation");
    EXPECT_EQ(dashBoard.Node(3)->ClassName(), "TDBELogin");
    EXPECT_EQ(dashBoard.Node(3)->Id, -1);
    EXPECT_EQ(dashBoard.Access()->Kind, 2);
    EXPECT_EQ(dashBoard.GetFirstPageId(), -1);

    // DashBoardProperties writes "I=7".
    dashBoard.DashBoardId = 7;
    // The containers have id 0, whereas the login has -1 like an element made without an id.
    TTokens tree = TreePart(0, {"$4"});
    tree << TTokens{"$TDBCHeader"} << TreePart(0) << TTokens{"$TDBCFooter"} << TreePart(0)
         << TTokens{"$TDashBContNavigation"} << TreePart(0) << TTokens{"$TDBELogin"} << LoginForm();
    // The stream order is properties, access settings, linguistic options, tree.
    const TBytes expected =
        Join({Bytes(DashBoardProperties(0, 0, "")), Bytes(NewAccessSettings), OptionsBytes(), Bytes(tree)});
    EXPECT_EQ(WrittenEncoded(dashBoard), expected);
    // Asked for after the save, whose expected last id "E" is still 0; numbering starts at 1.
    EXPECT_EQ(dashBoard.NewElementId(), 1);
    EXPECT_EQ(dashBoard.NewElementId(), 2);
}

TBytes FixtureBytes() {
    // The root announces four children, and the last of them, the login, is appended at the very
    // end behind both pages. Each count below has to match the children that follow it.
    TTokens tree = TreePart(0, {"$4"});
    tree << TTokens{"$TDBCHeader"} << TreePart(0) << TTokens{"$TDBCFooter"} << TreePart(0);
    // The navigation holds a single line, and the two pages are the children of that line.
    tree << TTokens{"$TDashBContNavigation"} << TreePart(0, {"$1"}) << TTokens{"$TDBCLineNav"} << TreePart(0, {"$2"});
    // Page 3: a line of text, picture and cross tab; a filter bar with one variable filter.
    tree << TTokens{"$TDashBContPage", "*", "2", "N=$Overview", "P=3"} << TreePart(0, {"$2"});
    tree << TTokens{"$TDBCContent"} << TreePart(0, {"$1"}) << TTokens{"$TDBCLine"} << TreePart(10, {"$3"});
    tree << TTokens{"$TDBEText"} << TextForm(11, "$Hello", 3);
    tree << TTokens{"$TDBEImage", "*", "1", "II=5"} << ElementPart() << TreePart(12);
    tree << TTokens{"$TDBETCD", "*", "4", "D=3", "iT=40", "SC=-1", "SD=-1"} << ElementPart() << TreePart(13);
    tree << TTokens{"$TDBCFilters"} << TreePart(0, {"$1"}) << TTokens{"$TDBCLine"} << TreePart(14, {"$2"});
    // With "o=-1" a list follows the properties: the count 2, then 0 and 4, which the read-back
    // test expects as coEqual and coContain. Filter 20 below has "o=0" and no such list.
    tree << TTokens{"$TDBEFilterVariable", "*", "9", "cy=0", "dP=255", "f=-1", "iQ=100", "lb=", "m=0", "o=-1",
                    "s=$;", "zz=0", "$2", "$0", "$4"}
         << ElementPart() << TreePart(15);
    tree << TTokens{"$TDBEFilterVariable", "*", "9", "cy=0", "dP=255", "f=-1", "iQ=101", "lb=", "m=0", "o=0",
                    "s=$;", "zz=0"}
         << ElementPart() << TreePart(20);
    // Page 4: a line of data view, tag cloud and download link; an empty filter bar.
    tree << TTokens{"$TDashBContPage", "*", "2", "N=$Details", "P=4"} << TreePart(0, {"$2"});
    tree << TTokens{"$TDBCContent"} << TreePart(0, {"$1"}) << TTokens{"$TDBCLine"} << TreePart(16, {"$3"});
    tree << TTokens{"$TDBEDataView", "*", "8", "CNL=$Record", "DF=-1", "iD=50", "LP=2", "LT=0", "LTL=$Open", "SI=0",
                    "SO=1"}
         << ElementPart() << TreePart(17);
    // The cloud's settings stand between its own list and the element part.
    tree << TTokens{"$TDBETagCloud", "*", "7", "D=0", "DF=-1", "OA=101", "SC=-1", "SD=-1", "TC=-1", "TCN="}
         << NewTagCloudSettings << ElementPart() << TreePart(18);
    // Two embedded parts come before the element's own data: a complete text form, then a picture
    // with its element and tree parts. Both have the id -1; the 19 at the end belongs to the
    // download element.
    tree << TTokens{"$TDBEDownloadDataview", "*", "6", "CS=$;", "ID=50", "IF=-1", "LF=0", "MS=$/", "TD=$\""}
         << TextForm(-1, "$File", 3) << TTokens{"*", "1", "II=-1"} << ElementPart() << TreePart(-1)
         << ElementPart() << TreePart(19);
    tree << TTokens{"$TDBCFilters"} << TreePart(0);
    tree << TTokens{"$TDBELogin"} << LoginForm();
    // 20 is the highest element id used above, and 3 is the active page.
    return Join({Bytes(DashBoardProperties(20, 3, "$Sales")), Bytes(NewAccessSettings), OptionsBytes(), Bytes(tree)});
}

// Three checks against one stream: the fixture writes it, a dashboard read from it writes it
// again, and so does a clone of the one read.
TEST(DashBoardTest, FixtureDashboardSavesToFixedBytesAndReadsBack) {
    const auto dashBoard = MakeFixtureDashBoard();
    const TBytes expected = FixtureBytes();
    EXPECT_EQ(WrittenEncoded(*dashBoard), expected);

    TDashBoard read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(WrittenEncoded(read), expected);
    EXPECT_EQ(read.GetFirstPageId(), 3);
    auto* dataView = dynamic_cast<TDBEDataView*>(read.FindById(17));
    ASSERT_NE(dataView, nullptr);
    EXPECT_EQ(dataView->PageLength, 2);
    EXPECT_EQ(dataView->ContainerKind(), "TDBCContent");
    EXPECT_EQ(dataView->PageIdOf(), 4);
    auto* filter = dynamic_cast<TDBEFilterVariable*>(read.FindById(15));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Operators, (std::vector<uint8_t>{coEqual, coContain}));
    EXPECT_EQ(filter->ContainerKind(), "TDBCFilters");

    // Only containers list their children: the dashboard and its pages name themselves alone.
    std::string dump;
    read.Dump(dump, 0);
    EXPECT_EQ(dump, "\r\nTDashBoard");
    // Dump appends to its argument, so the text is emptied before the second call.
    dump.clear();
    // Starting at level 1 shows the indent: two blanks for the navigation, four for its line, six
    // for the pages.
    read.GetNavigation()->Dump(dump, 1);
    EXPECT_EQ(dump, "\r\n  TDashBContNavigation\r\n    TDBCLineNav\r\n      TDashBContPage\r\n      TDashBContPage");

    const auto copy = read.Clone();
    EXPECT_EQ(WrittenEncoded(*copy), expected);
}

TEST(DashBoardTest, ReadingKeepsDefaultsAndRefusesBadChildren) {
    // A dashboard written before access settings: "H" false keeps the settings Create made.
    TTokens tokens{"*", "1", "I=9"};
    // Neither access settings nor options follow the one-entry list; the tree comes at once.
    tokens << TreePart(0, {"$1"}) << TTokens{"$TDBCHeader"} << TreePart(0);
    TDashBoard older;
    // A value other than the usual "Login.htm", so that settings made anew by the read would show.
    older.Access()->LoginPage = "Mine.htm";
    LoadEncoded(Bytes(tokens), older);
    EXPECT_EQ(older.DashBoardId, 9);
    EXPECT_EQ(older.AnalysisFilterId, -1);
    EXPECT_EQ(older.Access()->LoginPage, "Mine.htm");
    // The tree is replaced and not merged: the four parts of a new dashboard give way to the one
    // header read.
    EXPECT_EQ(older.ChildCount(), 1);

    // A node read without "C" keeps its children.
    TDBCLine line;
    line.AddChild(new TDBEText(3));
    // Without "C" there is no child count in the stream either.
    LoadEncoded(Bytes({"*", "1", "i=4"}), line);
    EXPECT_EQ(line.Id, 4);
    EXPECT_EQ(line.ChildCount(), 1);

    // An unknown class name ends the read; an element without "VA" reads middle alignment.
    TDBCLine bad;
    TTokens unknown = TreePart(0, {"$1"});
    unknown << TTokens{"$TDBEGhost"};
    try {
        LoadEncoded(Bytes(unknown), bad);
        FAIL();
    } catch (const Exception& e) {
        // The text comes from CreateDashBoardElement, which shows that the reader passes its
        // exception on unchanged.
        EXPECT_STREQ(e.what(), "Invalid ClassName in DashboardUtils.CreateDashBoardElement : TDBEGhost");
    }
    // The default for a missing key is not the constructor's value: a new image has alignment 0,
    // one read without "VA" gets 1.
    TDBEImage image(1);
    EXPECT_EQ(image.VerticalAlign, 0);
    // Two empty lists, the image's own and the element's, with no link list after them.
    TTokens imageTokens{"*", "0", "*", "0"};
    imageTokens << TreePart(2);
    LoadEncoded(Bytes(imageTokens), image);
    EXPECT_EQ(image.VerticalAlign, 1);
    EXPECT_EQ(image.PictureId, 0);

    // A child whose body fails (a bad integer) ends the read, and the line keeps what it held.
    TDBCLine lossy;
    TTokens goodTokens = TreePart(0, {"$1"});
    goodTokens << TTokens{"$TDBCLine"} << TreePart(8);
    // Gives the line a known child, id 8, which the failing reads below must leave in place.
    LoadEncoded(Bytes(goodTokens), lossy);
    TTokens lossyTokens = TreePart(0, {"$2"});
    lossyTokens << TTokens{"$TDBEImage", "*", "1", "II=x", "*", "0", "*", "0"} << TTokens{"$TDBCLine"} << TreePart(9);
    EXPECT_THROW(LoadEncoded(Bytes(lossyTokens), lossy), EConvertError);
    ASSERT_EQ(lossy.ChildCount(), 1);
    EXPECT_EQ(lossy.Node(0)->Id, 8);

    // A stream cut inside a child's body is refused, not read as a line without that child, and
    // the line keeps what it held.
    TTokens cutTokens = TreePart(0, {"$1"});
    cutTokens << TTokens{"$TDBEImage", "*", "1", "II=5"} << ElementPart() << TreePart(9);
    // The full stream has 29 tokens. Dropping 1 loses the image's child count, 4 leaves only the
    // "*" of its tree list, 9 leaves the link list with its count but no entries, and 15 leaves
    // the element list with three of its seven entries. So the cut falls in a different part of
    // the child each time.
    for (size_t dropped : {1, 4, 9, 15}) {
        TTokens shortened = cutTokens;
        shortened.resize(shortened.size() - dropped);
        EXPECT_THROW(LoadEncoded(Bytes(shortened), lossy), EReadError) << "tokens dropped: " << dropped;
        ASSERT_EQ(lossy.ChildCount(), 1);
        EXPECT_EQ(lossy.Node(0)->Id, 8);
    }
}

// Titles read inside their element count in the tree's depth: a chain of titles nested deeper
// than a tree may be is refused (50,000 of them overflowed the stack), a short one reads back.
TEST(DashBoardTest, DeeplyNestedTitlesAreRefused) {
    TDBEText outer(1);
    outer.SetTitleShown(true);
    // The title's bytes lie inside those of its element, so the search splits the stream into a
    // head before the title and a tail after it.
    const TBytes wrapped = WrittenEncoded(outer);
    const TBytes inner = WrittenEncoded(*outer.Node(0));
    const auto at = std::search(wrapped.begin(), wrapped.end(), inner.begin(), inner.end());
    ASSERT_NE(at, wrapped.end());
    const TBytes head(wrapped.begin(), at);
    const TBytes tail(at + static_cast<std::ptrdiff_t>(inner.size()), wrapped.end());
    // Repeats the head, puts one plain title in the middle and closes with as many tails, so each
    // level is a title that has a title. A depth of 1 gives back the bytes of outer, and 2 gives
    // head, head, title, tail, tail.
    auto nested = [&](int depth) {
        TBytes bytes;
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), head.begin(), head.end());
        bytes.insert(bytes.end(), inner.begin(), inner.end());
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    TDBEText shallow(1);
    LoadEncoded(nested(10), shallow);
    // One child only: the other nine levels lie beneath it.
    ASSERT_EQ(shallow.ChildCount(), 1);
    // 10 levels are read and 200 are refused, so the limit lies between them. 50000 checks that
    // the refusal comes early enough to spare the stack.
    for (const int depth : {200, 50000}) {
        TDBEText deep(1);
        EXPECT_THROW(LoadEncoded(nested(depth), deep), EReadError) << depth;
        // A refused read leaves no half-built title behind.
        EXPECT_EQ(deep.ChildCount(), 0);
    }
}

// The bytes with the value of the first "key=value" entry (key given with its "=") spoiled: each
// of its characters becomes "x".
TBytes WithBadValue(TBytes bytes, const std::string& key) {
    // A plain byte search, so the key must not be the end of an earlier one: in a login "P=" would
    // hit "CP=" first.
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    EXPECT_NE(at, bytes.end()) << key;
    for (auto c = at + static_cast<std::ptrdiff_t>(key.size());
         c != bytes.end() && (std::isalnum(*c) != 0 || *c == '-'); ++c) {
        *c = 'x';
    }
    return bytes;
}

// For each class, a stream with one bad value is read twice: straight into an object, which must
// then save exactly as before, and as a child of a line, which must keep its old child.
TEST(DashBoardTest, ARecordWithABadKeyChangesNothingAndIsConsumedWhole) {
    // Each class with a key of its own and the element key "HA": the record read has another id,
    // so a read that took any part of it before refusing shows.
    const struct {
        const char* ClassName;
        const char* Key;
    } cases[] = {
        {"TDBEText", "CI="},
        {"TDBEText", "HA="},
        {"TDBEImage", "II="},
        {"TDBELogin", "PI="},
        {"TDBEDataView", "iD="},
        {"TDBEFilterVariable", "iQ="},
        {"TDBETCD", "iT="},
        {"TDBETagCloud", "OA="},
        {"TDBEDownloadDataview", "LF="},
        {"TDBEIndividualAnswersFile", "HA="},
        {"TDashBContPage", "P="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ClassName) + " " + c.Key);
        std::unique_ptr<TDashBoardTree> written = CreateDashBoardElement(c.ClassName);
        written->SetId(9);
        // The record also differs in its children: the target has none, so a child taken over
        // before the failure would change its saved form.
        written->AddChild(new TDBCLine());
        const TBytes bad = WithBadValue(WrittenEncoded(*written), c.Key);
        std::unique_ptr<TDashBoardTree> kept = CreateDashBoardElement(c.ClassName);
        kept->SetId(5);
        // Comparing saved bytes covers the written fields at once, without naming them for each
        // class.
        const TBytes before = WrittenEncoded(*kept);
        EXPECT_THROW(LoadEncoded(bad, *kept), Exception);
        EXPECT_EQ(WrittenEncoded(*kept), before);

        // In a line, the bad child ends the read and the line keeps what it held.
        TDBCLine line;
        line.AddChild(new TDBEText(3));
        // Announces two children, the spoiled one and a valid line with id 8. Afterwards the line
        // still has only the text with id 3.
        TTokens head = TreePart(0, {"$2"});
        head << TTokens{std::string("$") + c.ClassName};
        TTokens next{"$TDBCLine"};
        next << TreePart(8);
        EXPECT_THROW(LoadEncoded(Join({Bytes(head), bad, Bytes(next)}), line), Exception);
        ASSERT_EQ(line.ChildCount(), 1);
        EXPECT_EQ(line.Node(0)->Id, 3);
    }

    // The dashboard: a filter id that is no number leaves its ids, its name and its tree.
    TDashBoard written;
    written.DashBoardId = 9;
    written.LastElementId = 40;
    written.Name = "written";
    // "Y" is the last entry of the dashboard's list, so the id and the name stand before the bad
    // value and would show if they were stored as they are read.
    const TBytes bad = WithBadValue(WrittenEncoded(written), "Y=");
    TDashBoard kept;
    kept.DashBoardId = 3;
    kept.Name = "kept";
    const TBytes before = WrittenEncoded(kept);
    EXPECT_THROW(LoadEncoded(bad, kept), Exception);
    EXPECT_EQ(WrittenEncoded(kept), before);
    EXPECT_EQ(kept.DashBoardId, 3);
}

TEST(DashBoardTest, TitlesAndCommentsAreChildrenWrittenLast) {
    TDashBoard dashBoard;
    // Type 4 is one of the types that the factory gives a shown title.
    auto made = CreateDashBoardElementOfType(4, 5, &dashBoard);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDashBoard(), &dashBoard);
    ASSERT_NE(made->Title(), nullptr);
    EXPECT_EQ(made->Title()->TextStyle, 1);
    EXPECT_EQ(made->Title()->Lines, TStringList{"Title"});
    EXPECT_EQ(made->FindById(made->Title()->Id), made->Title());
    // The element was not added to any container, so there is no kind to report for its title.
    EXPECT_EQ(made->Title()->ContainerKind(), "");
    // Showing a title that is already shown adds no second one, and hiding it keeps the child: the
    // count stays at 1, so the text survives being switched off and on.
    made->SetTitleShown(true);
    made->SetTitleShown(false);
    EXPECT_EQ(made->ChildCount(), 1);
    EXPECT_NE(made->Title(), nullptr);

    // Saving moves the title and comment behind the other children.
    TDBEDataView view(3);
    view.SetTitleShown(true);
    view.AddChild(new TDBEIndividualAnswersFile(4));
    ASSERT_EQ(view.Node(0), view.Title());
    // Called for its side effect: saving reorders the children in memory, which takes the title
    // from place 0 to place 1 behind the answers element.
    WrittenEncoded(view);
    EXPECT_EQ(view.Node(0)->ClassName(), "TDBEIndividualAnswersFile");
    EXPECT_EQ(view.Node(1), view.Title());
    EXPECT_NE(view.GetAnswersFileElement(), nullptr);

    TDBEDataView read;
    LoadEncoded(WrittenEncoded(view), read);
    EXPECT_EQ(WrittenEncoded(read), WrittenEncoded(view));
    EXPECT_TRUE(read.TitleShown());

    // 7 has no case in the factory and lies between types that do.
    EXPECT_EQ(CreateDashBoardElementOfType(7, 1, nullptr), nullptr);
    // TDBEChart is accepted as a stored name but makes a TDBETCD, so saving it again writes the
    // other name.
    auto old = CreateDashBoardElement("TDBEChart");
    EXPECT_EQ(old->ClassName(), "TDBETCD");
}

// A download element's CSV settings: an absent key keeps its default, a present empty one is
// empty. A tag cloud without a name answers its title's text.
TEST(DashBoardTest, DownloadCsvDefaultsAndCloudNameFromTitle) {
    // Only the element's own list varies; the text, picture, element and tree parts behind it must
    // be present for the read to succeed.
    const auto read = [](const TTokens& properties) {
        TTokens tokens = properties;
        tokens << TextForm(-1, "$File", 3) << TTokens{"*", "1", "II=-1"} << ElementPart() << TreePart(-1)
               << ElementPart() << TreePart(19);
        auto element = std::make_unique<TDBEDownloadDataview>();
        LoadEncoded(Bytes(tokens), *element);
        return element;
    };
    const auto absent = read({"*", "2", "ID=50", "LF=1"});
    EXPECT_EQ(absent->Csv.Separator, ";");
    EXPECT_EQ(absent->Csv.TextDelimiter, "\"");
    EXPECT_EQ(absent->Csv.DateSeparator, "/");
    EXPECT_EQ(absent->NodeId, 50);
    // "CS=" is a key that is present with an empty value, so it overrides the default, whereas the
    // list above leaves the key out.
    const auto empty = read({"*", "4", "CS=", "ID=50", "MS=", "TD="});
    EXPECT_EQ(empty->Csv.Separator, "");
    EXPECT_EQ(empty->Csv.TextDelimiter, "");
    EXPECT_EQ(empty->Csv.DateSeparator, "");

    TDBETagCloud cloud(8);
    cloud.SetTitleShown(true);
    ASSERT_NE(cloud.Title(), nullptr);
    cloud.Title()->Lines = {"Words"};
    EXPECT_EQ(cloud.GetName(), "Words");
    // A name of its own takes precedence over the title's text.
    cloud.Name = "Cloud";
    EXPECT_EQ(cloud.GetName(), "Cloud");

    // The placeholder word of a new title, in any case and with blanks around it, defines nothing.
    TDashBoard dashBoard;
    TDBEText text(9);
    text.DashBoardLink = &dashBoard;
    // The first text is the placeholder in mixed case with blanks around it. "Titles" shows that
    // the whole word has to match and not just its beginning.
    for (const auto& [line, defined] : {std::pair{" tITLE  ", false}, {"Titles", true}}) {
        text.Lines = {line};
        EXPECT_EQ(text.IsDefined(), defined) << line;
    }
}

TEST(DashBoardTest, ElementsDropIntoLinesWithEmptyLinesAround) {
    TDashBoard dashBoard;
    TDBCContent content;
    content.DashBoardLink = &dashBoard;
    content.AddChild(new TDBCLine());
    std::unique_ptr<TDashBoardTree> text = CreateDashBoardElementOfType(0, 1, &dashBoard);
    ASSERT_TRUE(content.AddItemAt("AddItem_content_00_00", text));
    // On success the content takes ownership and the caller's pointer is emptied.
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(content.ChildCount(), 3);
    EXPECT_EQ(content.Node(0)->ChildCount(), 0);
    EXPECT_EQ(content.Node(1)->ChildCount(), 1);
    EXPECT_EQ(content.Node(2)->ChildCount(), 0);
    EXPECT_EQ(content.Node(0)->Id, 1);
    EXPECT_EQ(content.Node(2)->Id, 2);
    // The factory had set this link; dropping the element into a line clears it.
    EXPECT_EQ(content.Node(1)->Node(0)->DashBoardLink, nullptr);

    std::unique_ptr<TDashBoardTree> image = CreateDashBoardElementOfType(1, 9, &dashBoard);
    ASSERT_TRUE(content.AddItemAt("AddItem_content_01_05", image));
    ASSERT_EQ(content.Node(1)->ChildCount(), 2);
    EXPECT_EQ(content.Node(1)->Node(1)->Id, 9);
    EXPECT_FALSE(content.IsEmpty());

    TDBCHeader header;
    header.DashBoardLink = &dashBoard;
    header.AddChild(new TDBCLine());
    header.Node(0)->AddChild(new TDBEText(3));
    // The header already holds a text, and the call must add nothing beside it.
    header.AddDefaultItems(0);
    EXPECT_EQ(header.Node(0)->ChildCount(), 1);

    TDBCContent layout;
    layout.DashBoardLink = &dashBoard;
    layout.AddChild(new TDBCLine());
    layout.AddDefaultItems(4);
    int elements = 0;
    // The default items are spread over several lines, so the elements are counted line by line:
    // layout 4 gives six in all.
    for (int i = 0; i < layout.ChildCount(); ++i) {
        elements += layout.Node(i)->ChildCount();
    }
    EXPECT_EQ(elements, 6);
}

TEST(DashBoardTest, ItemNamesLinksAndPostedValues) {
    EXPECT_EQ(BuildItemName("AddItem", "content", 1, 12), "AddItem_content_01_12");
    EXPECT_EQ(Pad2(-1), "0-1");
    struct TCase {
        const char* Name;
        const char* Area;
        int Line;
        int Position;
    };
    // The second name has a line that is no number, the third has no position. Both fall back to 0
    // and 0 but keep the area.
    for (const TCase& c : {TCase{"AddItem_content_03_02", "content", 3, 2}, TCase{"AddItem_lig_x1_02", "lig", 0, 0},
                           TCase{"AddItem_foot_04", "foot", 0, 0}}) {
        const TItemPlace place = ParseItemName(c.Name);
        EXPECT_EQ(place.Area, c.Area) << c.Name;
        EXPECT_EQ(place.Line, c.Line) << c.Name;
        EXPECT_EQ(place.Position, c.Position) << c.Name;
    }

    const TStringList posted{"DF_7_12_5=on", "DF_9_712_5=on", "IDP=4", "CuP=3"};
    // Both "DF" names end in "12_5", so the first entry answers; the longer suffix below fits only
    // the second.
    EXPECT_EQ(FindPostedValue("12_5", &posted), "on");
    EXPECT_EQ(FindPostedValue("_712_5", &posted), "on");
    EXPECT_EQ(FindPostedValue("x", nullptr), "");
    std::string current;
    EXPECT_TRUE(PageChanged(&posted, current));
    EXPECT_EQ(current, "3");
    // Without values the page kept from the call above has to be emptied as well.
    EXPECT_FALSE(PageChanged(nullptr, current));
    EXPECT_EQ(current, "");

    // The hash of the default salt, and of a salt set in the settings.
    EXPECT_EQ(DashboardLinkParams(12, 3, 45), "&IDFI=12&IDC=3&IDRS=45&idH=98F54780C053DD7660EAEF7DAA50BD83");
    // The salt holds for the whole process, so it is saved here and put back after the hash with
    // another one. The expected hash above needs the default salt to be in force.
    const std::string salt = DashboardLinkSalt();
    SetDashboardLinkSalt("salt");
    EXPECT_EQ(DashboardLinkHash(1, 2, 3), "6C0BFEF711DBC6736519365C1000CA05");
    SetDashboardLinkSalt(salt);

    TDashElementLink link;
    // A new link does nothing, and both placeholders are removed, the one inside the tag and the
    // one behind it.
    EXPECT_EQ(link.Apply("<div <#Onclick>><#Onclick>", 5), "<div >");
    link.Kind = 1;
    link.TargetPageId = 4;
    link.Target = 0;
    // Kind 1 writes a page change into the placeholder, with TargetPageId as the page argument.
    EXPECT_EQ(link.Apply("<div <#Onclick>>", 5), "<div onclick=\"ChangePage(event, 4, true, undefined, undefined)\">");
    link.Kind = 2;
    link.Url = "http://x/?a=\"<b>'";
    link.Target = 1;
    // Kind 2 puts a hidden anchor in front of the tag and lets the click trigger it; the 5 passed
    // in joins the two as "href_5". In the address, slashes and apostrophes get a backslash, while
    // quotes and angle brackets become entities.
    EXPECT_EQ(link.Apply("<div <#Onclick>>", 5),
              "<a href=\"http:\\/\\/x\\/?a=&#x22;&#x3C;b&#x3E;\\'\" target=\"_self\" id=\"href_5\" "
              "style=\"display:none;\"></a><div onclick=\"document.getElementById('href_5').click();\">");
}

TEST(DashBoardTest, SurveyGivesQuestionsAndTheFirstAnalysisFilter) {
    TDashBoardFixture fixture;
    ASSERT_NE(fixture.DashBoard->Questions(), nullptr);
    EXPECT_NE(fixture.DashBoard->Questions()->FindByKey("101"), nullptr);
    // The fixture's survey has no analysis filter yet, so the id is still -1.
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, -1);
    const int32_t filterId = fixture.Survey->CreateAnalysisFilter("All").Id;
    // The survey has to be set again after the filter was created, since it is this call that
    // picks up the first filter.
    fixture.DashBoard->SetSurvey(fixture.Survey.get());
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, filterId);
    EXPECT_EQ(fixture.DashBoard->FindById(17)->GetSurvey(), fixture.Survey.get());
    EXPECT_TRUE(static_cast<TDBEFilterVariable*>(fixture.DashBoard->FindById(15))->IsDefined());
    std::vector<std::string> ids;
    fixture.DashBoard->CollectImageIds(ids);
    // 5 is the picture of image element 12 on page 3. The -1 is the download element's picture on
    // page 4, so a picture that was not chosen is listed too.
    EXPECT_EQ(ids, (std::vector<std::string>{"5", "-1"}));
}

// Goes through the three states in order: no registry, an empty one, a filled one. It has to start
// with no registry, so a test that registers themes must clear them as this one does.
TEST(DashBoardTest, ThemeRegistry) {
    EXPECT_EQ(FindTheme("x"), nullptr);
    CreateThemeRegistry();
    try {
        FindTheme("x");
        FAIL();
    } catch (const ENoThemeException& e) {
        EXPECT_STREQ(e.what(), "No themes found on this server. Pelmora needs themes");
    }
    for (const char* name : {"Blue", "Green", "Grey"}) {
        auto theme = std::make_unique<TDashBoardTheme>();
        theme->Name = name;
        theme->Folder = std::string("themes/") + name;
        // "combo=" is an entry without a file, for which GetThemeImage must answer empty and not
        // the bare folder.
        theme->Pictures = {"reduce=fold.png", "combo="};
        RegisterDashBoardTheme(std::move(theme));
    }
    EXPECT_EQ(FindTheme("Green")->Name, "Green");
    // An unknown name gives the theme registered first, here Blue.
    EXPECT_EQ(FindTheme("Purple")->Name, "Blue");
    EXPECT_EQ(GetThemeImage(FindTheme("Grey"), "reduce"), "themes/Grey/fold.png");
    EXPECT_EQ(GetThemeImage(FindTheme("Grey"), "combo"), "");
    EXPECT_EQ(GetThemeImage(nullptr, "reduce"), "");
    ClearThemeRegistry();
}

} // namespace
} // namespace oxbrow
