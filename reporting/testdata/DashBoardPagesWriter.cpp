// Writes the HTML fragments of the fixture dashboard that the dashboard browser test loads, as
// the hosting server would ask for them: the dashboard's parts and both pages in server mode,
// with filter values posted back (one of them holding markup), and a page of the data view's
// table as its refresh would bring it.
//
//     DashBoardPagesWriter <folder>   writes <folder>/fragments.html and <folder>/design.html
#include <fstream>
#include <iostream>
#include <string>

#include "Commun/ThreadTexts.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardElements.h"
#include "tests/support/DashBoardFixture.h"

using namespace oxbrow;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: DashBoardPagesWriter <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    FillThreadTexts("en");
    TDashBoardFixture fixture;
    fixture.AddCrossTab(); // the design view shows its computed table
    const TStringList posted{"DF_15_100_open=\"><script>window.injected=1</script>", "DF_15_100_op_comp=4",
                             "IDP=3", "CuP=3", "DF_20_101_201=on",
                             "TDBEDataView_TDBCContent_17DvPage=1"};
    TDashRenderArgs server;
    server.RequestValues = &posted;
    TDashBoardTree* lineNav = fixture.DashBoard->GetNavigation()->Node(0);
    std::string html = fixture.DashBoard->Render(0, server);
    for (int i = 0; i < lineNav->ChildCount(); ++i) {
        html += "\r\n" + lineNav->Node(i)->Render(0, server);
    }
    auto* dataView = dynamic_cast<TDBEDataView*>(fixture.DashBoard->FindById(17));
    dataView->AddChild(new TDBEIndividualAnswersFile(30));
    html += "\r\n<div id=\"loadedTable\">" +
            dataView->BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "127.0.0.1", false) + "</div>";

    TDashRenderArgs design;
    design.DesignMode = true;
    std::string designed;
    for (int i = 0; i < lineNav->ChildCount(); ++i) {
        designed += lineNav->Node(i)->Render(0, design) + "\r\n";
    }
    for (const auto& [name, text] : {std::pair{"fragments.html", html}, std::pair{"design.html", designed}}) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << text;
        if (!out) {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
