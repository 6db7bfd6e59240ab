// Encoding and decoding 10,000 respondent statuses of 50 answers each, in the binary form and in
// the tag form. The items-per-second figure is statuses per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace {

using namespace oxbrow;

constexpr int StatusCount = 10000;
constexpr int AnswersPerStatus = 50;
constexpr int BufferSize = 65536;

std::unique_ptr<TRespondentStatus> MakeStatus(int id) {
    auto status = std::make_unique<TRespondentStatus>(id, nullptr, -1, 12);
    status->CampaignID = 7;
    status->Invited = true;
    status->HasAnswered = true;
    status->Opened = true;
    status->InvitationDate = "202401151230";
    status->AnswerDate = "202401161010";
    status->AnswerStartDate = "202401161002";
    status->CurrentPage = 0;
    status->UserAgent = "Mozilla/5.0 (X11; Linux x86_64)";
    status->Respondent().Email = "user" + IntToStr(id) + "@example.org";
    status->Respondent().FirstName = "Respondent";
    status->Respondent().Surname = IntToStr(id);
    for (int a = 0; a < AnswersPerStatus; ++a) {
        const int question = 100 + a / 2;
        status->Answers().Add(question, 1000 + a);
        if (a % 10 == 0) {
            status->OpenTexts().SetText(1000 + a, "Caf\xE9 cr\xE8me, answer " + IntToStr(a));
        }
        if (a % 5 == 0) {
            status->NumericValues().Add(question, true, a * 1.25);
        }
    }
    status->AnsweredQuestions.reserve(AnswersPerStatus / 2);
    for (int q = 100; q < 100 + AnswersPerStatus / 2; ++q) {
        status->AnsweredQuestions.push_back(IntToStr(q));
    }
    return status;
}

const std::vector<std::unique_ptr<TRespondentStatus>>& Statuses() {
    static const auto statuses = [] {
        std::vector<std::unique_ptr<TRespondentStatus>> out;
        out.reserve(StatusCount);
        for (int i = 0; i < StatusCount; ++i) {
            out.push_back(MakeStatus(i + 1));
        }
        return out;
    }();
    return statuses;
}

void EncodeBinary(TMemoryStream& stream) {
    TP_UTF8Writer writer(stream, BufferSize);
    for (const auto& status : Statuses()) {
        status->WriteBinary(writer);
    }
    writer.FlushBuffer();
}

void EncodeTag(TMemoryStream& stream) {
    TP_UTF8Writer values(stream, BufferSize);
    TAnsiEncodeWriter writer(values);
    for (const auto& status : Statuses()) {
        status->SaveToWriter(writer);
    }
    writer.FlushBuffer();
}

void Report(benchmark::State& state, int64_t bytes) {
    state.SetItemsProcessed(state.iterations() * StatusCount);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EncodeStatusesBinary(benchmark::State& state) {
    Statuses();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        EncodeBinary(stream);
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    Report(state, bytes);
}
BENCHMARK(BM_EncodeStatusesBinary)->Unit(benchmark::kMillisecond);

void BM_DecodeStatusesBinary(benchmark::State& state) {
    TMemoryStream source;
    EncodeBinary(source);
    for (auto _ : state) {
        source.SetPosition(0);
        TP_UTF8Reader reader(source, BufferSize);
        for (int i = 0; i < StatusCount; ++i) {
            TRespondentStatus status;
            status.ReadBinary(reader);
            benchmark::DoNotOptimize(status.GetID());
        }
    }
    Report(state, source.GetSize());
}
BENCHMARK(BM_DecodeStatusesBinary)->Unit(benchmark::kMillisecond);

void BM_EncodeStatusesTag(benchmark::State& state) {
    Statuses();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        EncodeTag(stream);
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    Report(state, bytes);
}
BENCHMARK(BM_EncodeStatusesTag)->Unit(benchmark::kMillisecond);

void BM_DecodeStatusesTag(benchmark::State& state) {
    TMemoryStream source;
    EncodeTag(source);
    for (auto _ : state) {
        source.SetPosition(0);
        TP_UTF8Reader values(source, BufferSize);
        TAnsiDecodeReader reader(values);
        for (int i = 0; i < StatusCount; ++i) {
            TRespondentStatus status;
            status.LoadFromReader(reader);
            benchmark::DoNotOptimize(status.GetID());
        }
    }
    Report(state, source.GetSize());
}
BENCHMARK(BM_DecodeStatusesTag)->Unit(benchmark::kMillisecond);

} // namespace
