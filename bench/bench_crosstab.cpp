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

#include <unistd.h>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnswerItems.h"
#include "items/QuestionItem.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerColumns.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"

namespace {

using namespace oxbrow;

constexpr int StatusCount = 1000000;
constexpr int Answers = 10;

constexpr int Campaigns = 4;

// A question of 10 option buttons, as a survey holds it.
std::unique_ptr<TQuestionItem> MakeQuestion(int32_t id) {
    auto question = std::make_unique<TQuestionItem>();
    question->ClearChildren();
    question->SetQuestionId(id);
    question->SetName("Q" + std::to_string(id));
    for (int a = 1; a <= Answers; ++a) {
        auto answer = std::make_unique<TOptionButtonItem>();
        answer->ClearChildren();
        answer->SetAnswerId(id * 100 + a);
        answer->SetName("A" + std::to_string(a));
        question->AddChild(answer.release());
    }
    return question;
}

// A survey of four campaigns sharing the statuses out; every status answers both questions.
struct TBenchData {
    TSurvey Survey;
    std::unique_ptr<TQuestionItem> First = MakeQuestion(1);
    std::unique_ptr<TQuestionItem> Second = MakeQuestion(2);
    std::vector<int8_t> FirstAnswers;
    std::vector<int8_t> SecondAnswers;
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
        std::vector<TCampaignStatuses*> campaigns;
        for (int c = 1; c <= Campaigns; ++c) {
            auto campaign = std::make_unique<TCampaign>();
            campaign->Settings.ID = c;
            campaigns.push_back(new TCampaignStatuses);
            campaign->SetRespondentStatuses(campaigns.back(), true);
            d->Survey.Campaigns().Add(IntToStr(c), campaign.release());
        }
        for (int i = 1; i <= StatusCount; ++i) {
            auto status = std::make_shared<TRespondentStatus>(i);
            status->CampaignID = 1 + i % Campaigns;
            const int a = next();
            const int b = (next() + a) % Answers;
            status->Answers().Add(1, 100 + a + 1);
            status->Answers().Add(2, 200 + b + 1);
            d->FirstAnswers.push_back(static_cast<int8_t>(a));
            d->SecondAnswers.push_back(static_cast<int8_t>(b));
            campaigns[static_cast<size_t>(status->CampaignID - 1)]->AddStatus(IntToStr(i), std::move(status));
        }
        return d;
    }();
    return *data;
}

// One computation of the cross tab; false when it did not come out.
// The milliseconds the selection and the computation took, added to the totals given.
struct TPhaseTimes {
    double SelectMs = 0;
    double ComputeMs = 0;
};

bool ComputeOnce(TBenchData& data, TPhaseTimes* times = nullptr) {
    using TClock = std::chrono::steady_clock;
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&data.Survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(data.First->Clone(), false));
    crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(data.Second->Clone(), false));
    const auto start = TClock::now();
    crossTab.SelectRespondents(TCrossTabSelection{});
    const auto selected = TClock::now();
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    if (times != nullptr) {
        times->SelectMs += std::chrono::duration<double, std::milli>(selected - start).count();
        times->ComputeMs += std::chrono::duration<double, std::milli>(TClock::now() - selected).count();
    }
    return crossTab.State == 3 && crossTab.Results().ValueTable.at(0).at(0) > 0;
}

// The answer columns that the campaigns keep for later computations are let go, as after a load.
void DropAnswerColumns(TBenchData& data) {
    for (int c = 0; c < data.Survey.Campaigns().Count(); ++c)
        if (auto* campaign = dynamic_cast<TCampaign*>(data.Survey.Campaigns().ObjectAt(c)))
            if (campaign->RespondentStatuses() != nullptr)
                campaign->RespondentStatuses()->AnswerColumns().Drop();
}

// The first computation over freshly loaded statuses (run first): it also takes the answer
// columns and maps in the memory that later computations reuse. Each repetition starts without
// them.
void BM_CrossTab_1M_Statuses_First(benchmark::State& state) {
    TBenchData& data = Data();
    TThreadLanguageSwitch english("en");
    DropAnswerColumns(data);
    for (auto _ : state) {
        if (!ComputeOnce(data)) {
            state.SkipWithError("the cross tab was not computed");
        }
    }
}
BENCHMARK(BM_CrossTab_1M_Statuses_First)->Unit(benchmark::kMillisecond)->Iterations(1);

// Later computations, as pandas is timed (the median of several runs over data in memory).
void BM_CrossTab_1M_Statuses(benchmark::State& state) {
    TBenchData& data = Data();
    TThreadLanguageSwitch english("en");
    TPhaseTimes times;
    for (auto _ : state) {
        if (!ComputeOnce(data, &times)) {
            state.SkipWithError("the cross tab was not computed");
        }
    }
    state.SetItemsProcessed(state.iterations() * StatusCount);
    // Milliseconds per computation: choosing the respondents, then the tables.
    state.counters["select_ms"] = benchmark::Counter(times.SelectMs, benchmark::Counter::kAvgIterations);
    state.counters["compute_ms"] = benchmark::Counter(times.ComputeMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossTab_1M_Statuses)->Unit(benchmark::kMillisecond)->Iterations(7);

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
    // The data file and the script are this run's own: every repetition writes and removes them.
    const std::string dataFile = "/tmp/oxbrow_bench_crosstab_" + std::to_string(::getpid()) + ".bin";
    const std::string scriptFile = dataFile + ".py";
    {
        std::ofstream file(dataFile, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data.FirstAnswers.data()),
                   static_cast<std::streamsize>(data.FirstAnswers.size()));
        file.write(reinterpret_cast<const char*>(data.SecondAnswers.data()),
                   static_cast<std::streamsize>(data.SecondAnswers.size()));
    }
    std::ofstream(scriptFile) << script;
    for (auto _ : state) {
        const std::string command = "/usr/bin/python3 " + scriptFile + " " + dataFile;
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
    std::remove(dataFile.c_str());
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_PandasCrosstab_1M_Statuses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
