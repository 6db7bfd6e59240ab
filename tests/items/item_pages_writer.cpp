// Writes the HTML of the page items into a folder, for the checks that run outside the unit tests
// (an HTML5 parser, a real browser): one file per fragment ("<class>-<rendering>.html") and one
// page of answer items ("page.html") with its style sheet, as the items leave them: with their
// serve-time tags, which the checking scripts fill as the serving code would.
//
//     item_pages_writer <folder>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"

using namespace oxbrow;

namespace {

template <class T> T& Attr(TDrawingItem& item, const char* key) {
    return dynamic_cast<T&>(*item.Attributes().FindAttribute(key));
}

TFakeQuestionItem& AddQuestion(TDrawingItem& page, int32_t id, const char* className, TRect rect, int32_t titleId) {
    auto& question = AddItemTo(page, std::make_unique<TFakeQuestionItem>(id, className), rect);
    auto& title = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, rect.Right - rect.Left, 20});
    Attr<TTextAttributeBase>(title, "TTextAttribute").ID = titleId;
    return question;
}

template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, TRect rect, int32_t textId = 0) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    if (auto* text = dynamic_cast<TTextAttributeBase*>(answer.Attributes().FindAttribute("TTextAttribute"))) {
        text->ID = textId;
    }
    return answer;
}

// The page of the browser check: one question of each answer kind, a picture and a button bar.
void BuildPage(TPageItem& page) {
    page.Rect = {0, 0, 760, 900};
    auto& single = AddQuestion(page, 3, "TSingleChoicePlusOtherQuestionItem", {10, 10, 410, 130}, 300);
    AddAnswer<TOptionButtonItem>(single, 7, {10, 30, 210, 50}, 301);
    AddAnswer<TOptionButtonItem>(single, 8, {10, 60, 210, 80}, 302);
    AddAnswer<TTextBoxItem>(single, 9, {10, 90, 210, 110});

    auto& multiple = AddQuestion(page, 4, "TMultipleChoiceQuestionItem", {10, 140, 410, 260}, 400);
    auto exclusive = std::make_unique<TmultipleExclusiveChoiceQuestionAttribute>();
    exclusive->L = {"13"};
    multiple.Attributes().AddAttribute(std::move(exclusive));
    AddAnswer<TCheckBoxItem>(multiple, 11, {10, 30, 210, 50}, 401);
    AddAnswer<TCheckBoxItem>(multiple, 12, {10, 60, 210, 80}, 402);
    AddAnswer<TCheckBoxItem>(multiple, 13, {10, 90, 210, 110}, 403);

    auto& open = AddQuestion(page, 5, "TOpenQuestionItem", {10, 270, 410, 370}, 500);
    auto& area = AddAnswer<TTextBoxItem>(open, 15, {10, 30, 390, 90});
    Attr<TInputTextAttribute>(area, "TInputTextAttribute").M = true;
    auto& line = AddQuestion(page, 6, "TOpenQuestionItem", {10, 380, 410, 440}, 600);
    AddAnswer<TTextBoxItem>(line, 16, {10, 30, 390, 50});

    auto& combo = AddQuestion(page, 8, "TCustomQuestionItem", {10, 450, 410, 510}, 800);
    auto& box = AddAnswer<TComboBoxItem>(combo, 20, {10, 30, 210, 52});
    Attr<TAnswerListAttribute>(box, "TAnswerListAttribute").A = {"Red", "Green & <blue>"};
    AddAnswer<TNonVisibleTextItem>(combo, 21, {});

    auto& choose = AddQuestion(page, 10, "TSingleChoiceComboQuestionItem", {10, 520, 410, 580}, 1000);
    AddAnswer<TComboBoxForSCCQIItem>(choose, 25, {10, 30, 210, 52});

    auto& picture = AddItemTo(page, std::make_unique<TImageItem>(), {420, 10, 620, 110});
    Attr<TImageAttribute>(picture, "TImageAttribute").ImageId = 5;
    Attr<TImageAttribute>(picture, "TImageAttribute").Width = 200;
    Attr<TImageAttribute>(picture, "TImageAttribute").Height = 100;
    Attr<TImageAttribute>(picture, "TImageAttribute").AltText = "A \"sample\" <picture>";
    Attr<TLinkAttribute>(picture, "TLinkAttribute").U = "https://example.invalid/?a=1&b=\"2\"";

    auto& bar = AddItemTo(page, std::make_unique<TNavigationBarItem>(), {10, 600, 610, 640});
    for (int action : {0, 1, 2}) {
        auto& button = AddItemTo(bar, std::make_unique<TButtonItem>());
        Attr<TActionAttribute>(button, "TActionAttribute").A = static_cast<uint8_t>(action);
        auto& image = Attr<TImageAttribute>(button, "TImageAttribute");
        image.ImageId = 100 + action;
        image.Width = 120;
        image.Height = 30;
    }
    bar.SetAbsoluteRect({10, 600, 610, 640});
    auto& text = AddItemTo(page, std::make_unique<TTextItem>(), {420, 120, 620, 160});
    Attr<TTextAttributeBase>(text, "TTextAttribute").ID = 900;
}

void Write(const std::string& folder, const std::string& name, const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: item_pages_writer <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        // Every item of the page in each rendering, one fragment each.
        struct Rendering {
            const char* Name;
            bool Static;
            bool ForEmail;
            uint8_t Mode;
        };
        for (const Rendering& r : {Rendering{"page", false, false, 0}, Rendering{"static", true, false, 0},
                                   Rendering{"print", false, false, 1}, Rendering{"email", false, true, 0}}) {
            TPageItem page;
            BuildPage(page);
            for (int i = 0; i < page.ChildCount(); ++i) {
                TDrawingItem& item = *page.GetChild(i);
                // In e-mails the page's table layout places the items; a container's own cell
                // never holds its children's cells.
                if (!r.ForEmail || !IsItemOfClass(&item, "TContainerItem"))
                Write(folder, "fragment-" + std::to_string(i) + "-" + item.ClassName() + "-" + r.Name + ".html",
                      item.GetHtml(r.Static, r.ForEmail, r.Mode));
                for (int j = 0; j < item.ChildCount(); ++j) {
                    TDrawingItem& child = *item.GetChild(j);
                    Write(folder,
                          "fragment-" + std::to_string(i) + "-" + std::to_string(j) + "-" + child.ClassName() + "-" +
                              r.Name + ".html",
                          child.GetHtml(r.Static, r.ForEmail, r.Mode));
                }
            }
        }
        // The page itself: the items in reading order inside the form, with their style sheet.
        TPageItem page;
        BuildPage(page);
        std::vector<std::pair<int64_t, std::string>> ordered;
        for (int i = 0; i < page.ChildCount(); ++i) {
            TDrawingItem& item = *page.GetChild(i);
            ordered.emplace_back(TFreePositionContainerItem::GetReadingOrderKey(item), item.GetHtml(false, false, 0));
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string body;
        for (const auto& entry : ordered) {
            body += entry.second;
        }
        Write(folder, "page-body.html", body);
        Write(folder, "page-style.css", page.GetStyleEngine().GetStyleSheet(false, false));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
