// A cross tab of 1,000,000 respondent statuses by two questions of 10 answers, beside pandas'
// crosstab on the same data in the same run (the pandas figure is measured by /usr/bin/python3
// inside its own process, data loading excluded, and reported as manual time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabParts.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerArrays.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/ExpressionContext.h"

namespace {

using namespace oxbrow;

constexpr int StatusCount = 1000000;
constexpr int Answers = 10;

class TBenchAnswer : public TDrawingItem, public IAnswerIdView {
public:
    TBenchAnswer(int32_t id, std::string name) : fId(id) { SetName(name); }
    std::string ClassName() const override { return "TBenchAnswer"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TBenchAnswer>(fId, GetName()); }
    int32_t GetAnswerId() const override { return fId; }

private:
    int32_t fId;
};

class TBenchQuestion : public TDrawingItem, public IConditionQuestionItem, public IAnalysisQuestionView {
public:
    explicit TBenchQuestion(int32_t id) : fId(id) {
        SetName("Q" + std::to_string(id));
        for (int a = 1; a <= Answers; ++a) {
            AddChild(new TBenchAnswer(id * 100 + a, "A" + std::to_string(a)));
        }
    }
    std::string ClassName() const override { return "TBenchQuestion"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TBenchQuestion>(fId); }
    int32_t GetQuestionID() const override { return fId; }
    bool HasNumericValue() const override { return false; }
    bool IsComputedVariable() const override { return false; }
    bool HasAnswer(std::string_view) const override { return false; }
    bool IsQualitative() const override { return true; }
    bool IsOpenQuestion() const override { return false; }
    bool IsNumeric() const override { return false; }
    bool IsSingleValued() const override { return true; }
    void SetQuestionId(int32_t id) override { fId = id; }
    std::unique_ptr<TObjectCollection> GetAnswers() const override {
        auto answers = std::make_unique<TObjectCollection>(0);
        for (int i = 0; i < ChildCount(); ++i) {
            auto* answer = static_cast<TBenchAnswer*>(GetChild(i));
            answers->Add(IntToStr(answer->GetAnswerId()), answer);
        }
        return answers;
    }

private:
    int32_t fId;
};

class TBenchChartModel : public TModelObject, public IEncodedSerializable, public IChartModelView {
public:
    std::string ClassName() const override { return "TChartZorvexCommon"; }
    void SaveToWriter(TAnsiEncodeWriter&) const override {}
    void LoadFromReader(TAnsiDecodeReader&) override {}
    std::unique_ptr<TModelObject> CloneChartModel() const override { return std::make_unique<TBenchChartModel>(); }
    void SetTitleText(std::string_view) override {}
};

std::unique_ptr<TModelObject> NewChartModel(std::string_view) {
    return std::make_unique<TBenchChartModel>();
}

const TItemKindRegistrar benchKinds{
    {"TQuestionItem", IsItemOf<TBenchQuestion>},
    {"TAnswerItem", IsItemOf<TBenchAnswer>},
};

const TCrossTabPartMakers benchMakers{nullptr, NewChartModel, nullptr, nullptr, nullptr};

// Every element selects every status.
class TBenchSurvey : public ICrossTabSurveyView {
public:
    bool FindAnalysisFilter(int32_t, TAnalysisFilterFlags&) const override { return false; }
    bool FindCurrentAnalysisFilter(TAnalysisFilterFlags&) const override { return false; }
    std::unique_ptr<TCampaignRSArray> SelectElementRespondents(const TDynCrossTab&, const TDynCrossElement&,
                                                               const TCrossTabSelection&, int32_t,
                                                               const TDrawingItem*) override {
        auto set = std::make_unique<TCampaignRSArray>(10, false, false);
        for (const auto& status : Statuses) {
            set->Add(status->CampaignID, status->GetID(), false, status.get());
        }
        return set;
    }
    int CountCrossTabRespondents(const TDynCrossTab&, const TCrossTabSelection&) override {
        return static_cast<int>(Statuses.size());
    }
    void RefreshClassifications(const TObjectCollection&) override {}
    std::unique_ptr<TDrawingItem> CreateAnalysisQuestion(const TDrawingItem& question) override {
        return question.Clone();
    }
    std::unique_ptr<TDrawingItem> MergeIntoAnalysisQuestion(const TObjectCollection&, TIntegerMap&) override {
        return nullptr;
    }
    void AssignNewItemIDs(TDrawingItem&) override {}

    std::vector<std::unique_ptr<TRespondentStatus>> Statuses;
};

struct TBenchData {
    TBenchSurvey Survey;
    std::vector<int8_t> First;
    std::vector<int8_t> Second;
    std::string DataFile;
};

TBenchData& Data() {
    static TBenchData* data = [] {
        auto* d = new TBenchData;
        uint64_t state = 88172645463325252ull;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<int>((state >> 11) % Answers);
        };
        d->Survey.Statuses.reserve(StatusCount);
        for (int i = 1; i <= StatusCount; ++i) {
            auto status = std::make_unique<TRespondentStatus>(i);
            status->CampaignID = 1 + i % 4;
            const int a = next();
            const int b = (next() + a) % Answers;
            status->Answers().Add(1, 100 + a + 1);
            status->Answers().Add(2, 200 + b + 1);
            d->First.push_back(static_cast<int8_t>(a));
            d->Second.push_back(static_cast<int8_t>(b));
            d->Survey.Statuses.push_back(std::move(status));
        }
        d->DataFile = "/tmp/oxbrow_bench_crosstab_" + std::to_string(::getpid()) + ".bin";
        std::ofstream file(d->DataFile, std::ios::binary);
        file.write(reinterpret_cast<const char*>(d->First.data()), static_cast<std::streamsize>(d->First.size()));
        file.write(reinterpret_cast<const char*>(d->Second.data()), static_cast<std::streamsize>(d->Second.size()));
        return d;
    }();
    return *data;
}

void BM_CrossTab_1M_Statuses(benchmark::State& state) {
    TBenchData& data = Data();
    SetCrossTabPartMakers(&benchMakers);
    TThreadLanguageSwitch english("en");
    for (auto _ : state) {
        TDynCrossTab crossTab;
        crossTab.SetSurvey(&data.Survey);
        auto x = std::make_unique<TDynCrossElement>(std::make_unique<TBenchQuestion>(1), false);
        auto y = std::make_unique<TDynCrossElement>(std::make_unique<TBenchQuestion>(2), false);
        crossTab.XAxis().AddChild(std::move(x));
        crossTab.YAxis().AddChild(std::move(y));
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, nullptr, nullptr, false);
        if (crossTab.State != 3 || crossTab.Results().ValueTable.at(0).at(0) <= 0) {
            state.SkipWithError("the cross tab was not computed");
        }
        benchmark::DoNotOptimize(crossTab.Results().ValueTable);
    }
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_CrossTab_1M_Statuses)->Unit(benchmark::kMillisecond)->Iterations(5);

// pandas.crosstab on the same two columns, timed inside Python (median of 5 runs).
void BM_PandasCrosstab_1M_Statuses(benchmark::State& state) {
    TBenchData& data = Data();
    const std::string script =
        "import sys, time, numpy as np, pandas as pd\n"
        "raw = np.fromfile(sys.argv[1], dtype=np.int8)\n"
        "n = raw.size // 2\n"
        "df = pd.DataFrame({'q1': raw[:n], 'q2': raw[n:]})\n"
        "times = []\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter(); ct = pd.crosstab(df.q1, df.q2); times.append(time.perf_counter() - t)\n"
        "assert int(ct.values.sum()) == n\n"
        "print(sorted(times)[2])\n";
    const std::string scriptFile = data.DataFile + ".py";
    std::ofstream(scriptFile) << script;
    for (auto _ : state) {
        const std::string command = "/usr/bin/python3 " + scriptFile + " " + data.DataFile;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("python3 did not start");
            break;
        }
        char line[64] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = ::pclose(pipe);
        if (!read || status != 0) {
            state.SkipWithError("pandas run failed");
            break;
        }
        state.SetIterationTime(std::atof(line));
    }
    std::remove(scriptFile.c_str());
    std::remove(data.DataFile.c_str());
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_PandasCrosstab_1M_Statuses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
