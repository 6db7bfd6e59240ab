// Generated survey data and our cross-tab results for the pandas/scipy peer
// (analysis/testdata/crosstab_peer.py, run by CTest). Disabled in the unit suite: the peer runs it
// with --gtest_also_run_disabled_tests and OXBROW_PEER_OUT naming the JSON file to write.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "analysis/UnfoldedTrees.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

using nlohmann::json;

constexpr int StatusCount = 5000;

struct TQuestionShape {
    int32_t Id;
    const char* Prefix;
    int Answers;
    bool Numeric;
};

constexpr TQuestionShape Q1{10, "A", 12, false};
constexpr TQuestionShape Q2{20, "B", 8, false};
constexpr TQuestionShape Q3{50, "C", 1, false};
constexpr TQuestionShape N{30, "N", 0, true};
constexpr TQuestionShape M{40, "M", 0, true};
constexpr TQuestionShape K{60, "K", 0, true};
// Nested inside Q2 in the weighted tables; answer 4 stays empty.
constexpr TQuestionShape Q4{90, "D", 4, false};
// A typed number with few values (Q1's answer number), for frequency tables of numbers.
constexpr TQuestionShape V{100, "V", 0, true};

// The source questions: a single choice with option buttons (id * 10 + n named prefix + n), or a
// typed number; they and their answers are owned here.
struct TPeerSources {
    TPeerSources() {
        for (const TQuestionShape& shape : {Q1, Q2, Q3, N, M, K, Q4, V}) {
            std::unique_ptr<TQuestionItem> question =
                NewTestQuestion(shape.Id, shape.Numeric ? "TOpenNumericQuestionItem" : "TSingleChoiceQuestionItem");
            question->SetName(shape.Prefix);
            for (int a = 1; a <= shape.Answers; ++a) {
                const int32_t id = shape.Id * 10 + a;
                Answers.Add(IntToStr(id), &AddTestAnswer(*question, "TOptionButtonItem", id,
                                                         std::string(shape.Prefix) + std::to_string(a)));
            }
            QuestionTable.Add(IntToStr(shape.Id), question.get());
            Questions.push_back(std::move(question));
        }
    }
    TQuestionItem* Find(int32_t id) const {
        for (const auto& question : Questions) {
            if (question->GetQuestionId() == id) {
                return question.get();
            }
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<TQuestionItem>> Questions;
    TObjectCollection QuestionTable{0};
    TObjectCollection Answers{0};
};

// The respondents' region, an address-book field (field order index 7, the fourth custom field).
constexpr int32_t RegionId = 70;
constexpr int RegionField = 7;
constexpr int RegionCustomField = 4;
const char* const Regions[] = {"North", "South", "East"};

// Q1's answers 1 to 10 recoded one by one (answer id 800 + n, named R + n) and the bands an
// analysis variable over the recoded question groups them into.
constexpr int32_t RecodedId = 80;
struct TBand {
    const char* Name;
    int First;
    int Last;
};
constexpr TBand Bands[] = {{"Low", 1, 3}, {"Mid", 4, 7}, {"High", 8, 10}};

std::string BandOf(int answer) {
    for (const TBand& band : Bands) {
        if (answer >= band.First && answer <= band.Last) {
            return band.Name;
        }
    }
    return {};
}

// The address-book question and the recoded question over Q1, with their answers; the survey's
// tables list them too.
struct TDerivedSources {
    explicit TDerivedSources(TPeerSources& sources) {
        Region = NewTestQuestion(RegionId, "TABQuestionItem");
        Region->SetName("Region");
        PutTestAttribute(*Region, std::make_unique<TABFieldAttribute>()).AB = RegionField;
        sources.Answers.Add(IntToStr(RegionId * 10),
                            &AddTestAnswer(*Region, "TTextBoxItem", RegionId * 10, "Region"));
        sources.QuestionTable.Add(IntToStr(RegionId), Region.get());

        Recoded = std::make_unique<TRecodedQuestionItem>();
        Recoded->ClearChildren();
        Recoded->SetQuestionId(RecodedId);
        Recoded->SetName("Recoded");
        Recoded->Sources.Add(IntToStr(Q1.Id), sources.Find(Q1.Id));
        for (int a = 1; a <= 10; ++a) {
            const int32_t id = RecodedId * 10 + a;
            auto& answer = dynamic_cast<TRecodedAnswerItem&>(
                AddTestAnswer(*Recoded, "TRecodedAnswerItem", id, "R" + std::to_string(a)));
            answer.SourceAnswerId = Q1.Id * 10 + a;
            sources.Answers.Add(IntToStr(id), &answer);
        }
        sources.QuestionTable.Add(IntToStr(RecodedId), Recoded.get());
    }
    std::unique_ptr<TQuestionItem> Region;
    std::unique_ptr<TRecodedQuestionItem> Recoded;
};

// An analysis variable over the source, each of its answers standing for one source answer.
std::unique_ptr<TDrawingItem> MakeVariable(const TPeerSources& sources, const TQuestionShape& shape) {
    TQuestionItem* source = sources.Find(shape.Id);
    auto variable = NewTestVariable(shape.Id + 1000, shape.Prefix, {source});
    for (int a = 1; a <= shape.Answers; ++a) {
        const int32_t id = shape.Id * 10 + a;
        AddTestAnalysisAnswer(*variable, 1000 + id, std::string(shape.Prefix) + std::to_string(a), {IntToStr(id)});
    }
    return variable;
}

TDynCrossElement& AddElement(TDynCrossTab& crossTab, TDynCrossTree& axis,
                             std::unique_ptr<TDrawingItem> variable, bool numeric = false,
                             bool exclude = false) {
    auto element = std::make_unique<TDynCrossElement>(std::move(variable), numeric);
    element->Id = crossTab.NextElementId();
    element->ExcludeNoAnswer = exclude;
    return static_cast<TDynCrossElement&>(*axis.AddChild(std::move(element)));
}

TDynCrossElement& AddTo(const TPeerSources& sources, TDynCrossTab& crossTab, TDynCrossTree& axis,
                        const TQuestionShape& shape, bool exclude = false) {
    return AddElement(crossTab, axis, MakeVariable(sources, shape), shape.Numeric, exclude);
}

// A small deterministic generator.
struct TGenerator {
    uint64_t State = 88172645463325252ull;
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return static_cast<uint32_t>(State >> 11);
    }
    double Uniform() { return (Next() % 1000000) / 1000000.0; }
};

// Respondent weights come from the survey's quotas, whose weights are always 1 in this system: the
// peer gives each respondent a weight of its own instead, or 1 to all.
class TWeightingSurvey : public TSurvey {
public:
    void GetRespondentWeight(int32_t campaignId, const TRespondentStatus& status, uint8_t /*scope*/,
                             double& first, double& second) const override {
        const auto found = Weights.find({campaignId, status.GetID()});
        first = second = Unit || found == Weights.end() ? 1.0 : found->second;
    }
    std::map<std::pair<int32_t, int32_t>, double> Weights;
    bool Unit = false;
};

class CrossTabPeer : public ::testing::Test {
protected:
    void SetUp() override {
        TGenerator random;
        // Q4 and the weights draw from their own generator, so that the other data stay as they were.
        TGenerator weighting;
        weighting.State = 2463534242ull;
        for (int i = 1; i <= StatusCount; ++i) {
            // Q1 answers 1 to 10 (11 and 12 stay empty), skewed; Q2 answers 1 to 7 (8 stays empty).
            const int a = 1 + static_cast<int>(random.Next() % 10 + random.Next() % 10) / 2;
            const int b = 1 + static_cast<int>((random.Next() % 7 + a) % 7);
            TRespondentStatus& status =
                AddTestStatus(survey, 1 + i % 3, i,
                              {{Q1.Id, Q1.Id * 10 + a}, {Q2.Id, Q2.Id * 10 + b}, {Q3.Id, Q3.Id * 10 + 1}});
            // The region leans on Q2's answer, so that the two are not independent.
            const char* region = Regions[(random.Next() % 5 + static_cast<uint32_t>(b)) % 3];
            status.Respondent().SetCustomField(RegionCustomField, region);
            json row = {{"q1", "A" + std::to_string(a)}, {"q2", "B" + std::to_string(b)}, {"q3", "C1"},
                        {"region", region}, {"band", BandOf(a)}};
            const int d = 1 + static_cast<int>(weighting.Next() % 3);
            if (i % 11 != 0) {
                SetAnswer(status, Q4.Id, Q4.Id * 10 + d);
                row["q4"] = "D" + std::to_string(d);
            } else {
                row["q4"] = nullptr;
            }
            if (i % 13 != 0) {
                SetOpenAnswer(status, V.Id, V.Id * 10, std::to_string(a));
                row["v"] = a;
            } else {
                row["v"] = nullptr;
            }
            const double weight = 0.25 * (1 + weighting.Next() % 8);
            survey.Weights[{status.CampaignID, status.GetID()}] = weight;
            row["w"] = weight;
            if (i % 17 != 0) {
                const double n = static_cast<int>((a * 0.4 + random.Uniform() * 20) * 100) / 100.0;
                const double m = static_cast<int>((0.06 * n + random.Uniform() * 8) * 100) / 100.0;
                // Typed numbers: the open text of the question's answer, written so that it reads
                // back as the same double.
                for (auto [id, value] : {std::pair{N.Id, n}, {M.Id, m}, {K.Id, 5.0}}) {
                    char text[32];
                    const auto written = std::to_chars(std::begin(text), std::end(text), value);
                    SetOpenAnswer(status, id, id * 10,
                                  std::string_view(text, static_cast<size_t>(written.ptr - text)));
                }
                row["n"] = n;
                row["m"] = m;
                row["k"] = 5.0;
            } else {
                row["n"] = nullptr;
                row["m"] = nullptr;
                row["k"] = nullptr;
            }
            Data.push_back(row);
        }
    }

    std::unique_ptr<TDynCrossTab> NewCrossTab() {
        auto crossTab = std::make_unique<TDynCrossTab>();
        crossTab->SetSurvey(&survey);
        return crossTab;
    }

    void Compute(TDynCrossTab& crossTab) {
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, &sources.QuestionTable, &sources.Answers, false);
        ASSERT_EQ(crossTab.State, 3);
    }

    static json Heads(const std::vector<std::unique_ptr<TCellTab>>& heads) {
        json names = json::array();
        for (const auto& head : heads) {
            names.push_back(head->Name);
        }
        return names;
    }

    // The value table with the names of its columns (X leaves) and rows (Y leaves).
    json Table(TDynCrossTab& crossTab) {
        return {{"x", Heads(crossTab.Results().XHeads)},
                {"y", Heads(crossTab.Results().YHeads)},
                {"values", crossTab.Results().ValueTable}};
    }

    json TableOfType(uint8_t type) {
        auto crossTab = NewCrossTab();
        AddTo(sources, *crossTab, crossTab->XAxis(), Q1);
        AddTo(sources, *crossTab, crossTab->YAxis(), Q2);
        crossTab->SetDisplayType(type, false, false);
        Compute(*crossTab);
        return Table(*crossTab);
    }

    // Means of a numeric variable over Q1, and the standard deviation of each cell.
    json MeansOf(const TQuestionShape& shape) {
        auto crossTab = NewCrossTab();
        AddTo(sources, *crossTab, crossTab->XAxis(), Q1);
        TDynCrossElement& numeric = AddTo(sources, *crossTab, crossTab->YAxis(), shape);
        Compute(*crossTab);
        json out = Table(*crossTab);
        json deviations = json::array();
        TCellValueSettings settings;
        settings.Survey = &survey;
        for (TCellTab* cell : crossTab->Results().Grid.at(0)) {
            deviations.push_back(
                ComputeCellStatistics(*numeric.QuestionItem(), cell->Respondents.get(), settings).StandardDeviation);
        }
        out["sd"] = deviations;
        return out;
    }

    template <class Test> Test& AddTest(TDynCrossTab& crossTab) {
        auto test = std::make_unique<Test>();
        test->Active = true;
        Test& added = *test;
        crossTab.Tests().Add(added.ClassName(), test.release());
        return added;
    }

    json ChiSquareOf(const TQuestionShape& x) {
        auto crossTab = NewCrossTab();
        AddTo(sources, *crossTab, crossTab->XAxis(), x, true);
        AddTo(sources, *crossTab, crossTab->YAxis(), Q2, true);
        crossTab->HideSetting = 1;
        auto& test = AddTest<TBivariateChi2Test>(*crossTab);
        Compute(*crossTab);
        return {{"statistic", test.ChiSquare}, {"dof", test.GetDegreesOfFreedom()}, {"p", test.UpperTail},
                {"active", test.Active}, {"table", Table(*crossTab)}};
    }

    json AnovaOf(const TQuestionShape& shape, bool withT) {
        auto crossTab = NewCrossTab();
        AddTo(sources, *crossTab, crossTab->XAxis(), Q1, true);
        AddTo(sources, *crossTab, crossTab->YAxis(), shape);
        crossTab->HideSetting = 1;
        auto& test = AddTest<TANOVATest>(*crossTab);
        Compute(*crossTab);
        json out = {{"F", test.FValue}, {"p", test.UpperTail}, {"significant", test.IsSignificant()},
                    {"groups", Heads(crossTab->Results().XHeads)}};
        // The per-group t-tests against all values.
        std::vector<double> all;
        for (const auto& [key, group] : test.Groups) {
            all.insert(all.end(), group.Values().begin(), group.Values().end());
        }
        json t = json::array();
        for (const auto& [key, group] : test.Groups) {
            if (!withT) {
                break;
            }
            const TTTestResult result = PooledTTest(group.Values(), all);
            t.push_back({{"t", result.T}, {"p", result.OneTailProbability}});
        }
        out["t"] = t;
        return out;
    }

    // The address-book variable: one result answer per region, counted by the respondent's field
    // (the table lists open answers by their texts).
    json RegionCounts() {
        auto variable = NewTestVariable(RegionId + 1000, "Region", {derived.Region.get()});
        for (const char* region : Regions) {
            variable->AddChild(TAnalysisAnswerResultItem::CreateForCode(0, region).release());
        }
        auto crossTab = NewCrossTab();
        crossTab->ListOpenAnswers = true;
        AddElement(*crossTab, crossTab->XAxis(), std::move(variable));
        AddTo(sources, *crossTab, crossTab->YAxis(), Q2);
        Compute(*crossTab);
        return Table(*crossTab);
    }

    // A variable over the recoded question, each answer grouping a band of recoded answers.
    json BandCounts() {
        auto variable = NewTestVariable(RecodedId + 1000, "Band", {derived.Recoded.get()});
        int32_t id = RecodedId * 100;
        for (const TBand& band : Bands) {
            TStringList recoded;
            for (int a = band.First; a <= band.Last; ++a) {
                recoded.push_back(IntToStr(RecodedId * 10 + a));
            }
            AddTestAnalysisAnswer(*variable, ++id, band.Name, recoded);
        }
        auto crossTab = NewCrossTab();
        AddElement(*crossTab, crossTab->XAxis(), std::move(variable));
        AddTo(sources, *crossTab, crossTab->YAxis(), Q2);
        Compute(*crossTab);
        return Table(*crossTab);
    }

    json Correlation() {
        auto crossTab = NewCrossTab();
        AddTo(sources, *crossTab, crossTab->XAxis(), N);
        AddTo(sources, *crossTab, crossTab->YAxis(), M);
        auto& test = AddTest<TCorrelationTest>(*crossTab);
        Compute(*crossTab);
        return {{"r", test.R}, {"F", test.FValue}, {"p", test.UpperTail}, {"points", test.PointCount()},
                {"slope", test.Slope}, {"intercept", test.Intercept}};
    }

    // Q2 with Q4 nested in each of its answers by Q1 (or by the typed number N), totals and
    // sub-totals shown, empty rows and columns hidden: the heads carry their positions and depths so
    // that the peer can tell the nested leaves apart.
    json NestedTable(uint8_t type, bool weighted, bool unit) {
        auto crossTab = NewCrossTab();
        TDynCrossElement& outer = AddTo(sources, *crossTab, crossTab->XAxis(), Q2);
        AddTo(sources, *crossTab, outer, Q4);
        TDynCrossElement& columns =
            AddTo(sources, *crossTab, crossTab->YAxis(), type == 3 || type == 4 ? N : Q1);
        if (type == 3 || type == 4) {
            columns.DisplayType = type;
        } else {
            crossTab->SetDisplayType(type, false, false);
        }
        auto& table = dynamic_cast<TTableProperty&>(crossTab->TableProperty());
        table.ShowTotals = true;
        table.ShowSubTotals = true;
        crossTab->HideSetting = 1;
        crossTab->Weighted = weighted;
        survey.Unit = unit;
        Compute(*crossTab);
        survey.Unit = false;
        const auto heads = [](const std::vector<std::unique_ptr<TCellTab>>& list, bool xAxis) {
            json out = json::array();
            for (const auto& head : list) {
                out.push_back({head->Name, xAxis ? head->X : head->Y, xAxis ? head->Y : head->X});
            }
            return out;
        };
        return {{"x", heads(crossTab->Results().XHeads, true)},
                {"y", heads(crossTab->Results().YHeads, false)},
                {"values", crossTab->Results().ValueTable}};
    }

    // A frequency table of the typed number V shown as a mean (3) or a sum (4), its values listed
    // one by one or not: the value table and the second table (counts, then percentages).
    json NumberFrequencyTable(uint8_t type, bool listed, bool weighted, bool unit) {
        // The variable holds the number's text box, as built from the question.
        const int32_t box = V.Id * 10;
        TQuestionItem* source = sources.Find(V.Id);
        if (!sources.Answers.ContainsKey(IntToStr(box))) {
            sources.Answers.Add(IntToStr(box), &AddTestAnswer(*source, "TTextBoxItem", box, ""));
        }
        auto variable = NewTestVariable(V.Id + 1000, V.Prefix, {source});
        AddTestAnalysisAnswer(*variable, 1000 + box, "", {IntToStr(box)});
        auto crossTab = NewCrossTab();
        crossTab->Crossed = false;
        crossTab->ListOpenAnswers = listed;
        AddElement(*crossTab, crossTab->XAxis(), std::move(variable), true).DisplayType = type;
        crossTab->Weighted = weighted;
        survey.Unit = unit;
        Compute(*crossTab);
        survey.Unit = false;
        json out = Table(*crossTab);
        out["second"] = crossTab->Results().SecondTable;
        return out;
    }

    json NumberFrequencyTables() {
        json out = json::object();
        for (uint8_t type : {3, 4}) {
            for (bool listed : {true, false}) {
                out[std::to_string(type) + (listed ? " listed" : "")] = {
                    {"weighted", NumberFrequencyTable(type, listed, true, false)},
                    {"unit", NumberFrequencyTable(type, listed, true, true)},
                    {"unweighted", NumberFrequencyTable(type, listed, false, false)}};
            }
        }
        return out;
    }

    json NestedTables() {
        json out = json::object();
        for (uint8_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
            out[std::to_string(type)] = {{"weighted", NestedTable(type, true, false)},
                                         {"unit", NestedTable(type, true, true)},
                                         {"unweighted", NestedTable(type, false, false)}};
        }
        return out;
    }

    TPeerSources sources;
    TDerivedSources derived{sources};
    TWeightingSurvey survey;
    json Data = json::array();
    TThreadLanguageSwitch english{"en"};
};

TEST_F(CrossTabPeer, DISABLED_WritePeerData) {
    const char* path = std::getenv("OXBROW_PEER_OUT");
    ASSERT_NE(path, nullptr) << "OXBROW_PEER_OUT names the file to write";
    json out;
    out["data"] = Data;
    out["counts"] = TableOfType(1);
    out["rowPercent"] = TableOfType(5);
    out["columnPercent"] = TableOfType(6);
    out["means"] = MeansOf(N);
    out["equalMeans"] = MeansOf(K);
    out["chi2"] = ChiSquareOf(Q1);
    out["singleCategory"] = ChiSquareOf(Q3);
    out["anova"] = AnovaOf(N, true);
    out["equalAnova"] = AnovaOf(K, false);
    out["correlation"] = Correlation();
    out["regionCounts"] = RegionCounts();
    out["bandCounts"] = BandCounts();
    out["nested"] = NestedTables();
    out["numberFrequencies"] = NumberFrequencyTables();
    std::ofstream file(path);
    file << out.dump();
    ASSERT_TRUE(file.good());
}

} // namespace
} // namespace oxbrow
