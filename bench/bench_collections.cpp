// FindByKey over a collection of 100,000 keys (the decimal texts of ids, as the model keys
// its questions and answers), looked up in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Commun/Boxes.h"
#include "Commun/ObjectCollection.h"

namespace {

using namespace oxbrow;

constexpr int KeyCount = 100000;

struct Fixture {
    TObjectCollection Collection{1};
    std::vector<std::string> Keys;

    Fixture() {
        for (int i = 0; i < KeyCount; ++i) {
            Keys.push_back(std::to_string(i + 1));
            Collection.Add(Keys.back(), new TIntegerObject(i + 1));
        }
        std::shuffle(Keys.begin(), Keys.end(), std::mt19937(42));
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_FindByKey(benchmark::State& state) {
    Fixture& f = Shared();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Collection.FindByKey(f.Keys[next]));
        if (++next == f.Keys.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindByKey);

// Building the collection and its index: 100,000 Add calls.
void BM_AddAll100000(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        TObjectCollection copy;
        copy.AddAll(f.Collection);
        benchmark::DoNotOptimize(copy.Count());
    }
    state.SetItemsProcessed(state.iterations() * KeyCount);
}
BENCHMARK(BM_AddAll100000)->Unit(benchmark::kMillisecond);

// A whole collection moved aside and back, as a full respondent download does with the
// respondents held: the time per pair stays flat from N to 8N.
void BM_MoveAsideAndBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TObjectCollection collection(1);
    for (int i = 0; i < n; ++i) {
        collection.Add(std::to_string(i), new TIntegerObject(i));
    }
    for (auto _ : state) {
        for (auto& [key, object] : collection.ExtractAll()) {
            collection.Add(std::move(key), object);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MoveAsideAndBack)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
