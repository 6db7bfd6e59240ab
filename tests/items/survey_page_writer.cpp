// Writes one whole survey page, as the local server gets it from the page item, for the checks
// that run outside the unit tests (an HTML5 parser, a real browser): "page.html" (the document,
// with its serve-time tags), "desktop.css" and "mobile.css" (the sheets of the page's style
// engine) and "page-scripts.js" (the scripts served with the page).
//
//     survey_page_writer <folder>
#include <fstream>
#include <iostream>
#include <string>

#include "items/AnswerItems.h"
#include "items/HintItem.h"
#include "items/InputAnswerItems.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "styling/CssStyleEngine.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/items/SurveyPageFixture.h"

using namespace oxbrow;

namespace {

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
        std::cerr << "usage: survey_page_writer <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        std::unique_ptr<TPageItem> page = BuildSurveyPageFixture();
        TPageRenderRequest request;
        request.Language = "1";
        request.FallbackLanguage = "1";
        request.Title = "Fixture page";
        request.Responsive = true;
        Write(folder, "page.html", RenderPageForRespondent(*page, request));
        Write(folder, "desktop.css", page->StyleEngine().GetStyleSheet(false, false));
        Write(folder, "mobile.css", page->StyleEngine().GetStyleSheet(false, true));
        Write(folder, "page-scripts.js",
              page->GetPageScript() + page->GetRefreshFieldsScript(true, nullptr, "1", "1") + page->GetHintScript());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
