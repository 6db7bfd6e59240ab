// Writing a whole survey page: the fixture page (questions, answers, a hint, the page blocks)
// rendered for a respondent as the local server asks for it, 1,000 times.
#include <benchmark/benchmark.h>

#include "items/PageItem.h"
#include "tests/items/SurveyPageFixture.h"

namespace {

using namespace oxbrow;

void BM_RenderFixturePage(benchmark::State& state) {
    std::unique_ptr<TPageItem> page = BuildSurveyPageFixture();
    TPageRenderRequest request;
    request.Language = "1";
    request.FallbackLanguage = "1";
    request.Title = "Fixture page";
    request.Responsive = true;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string html = RenderPageForRespondent(*page, request);
        bytes += html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RenderFixturePage)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
