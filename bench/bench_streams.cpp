// Encoding and decoding a list of 100,000 property lists through the value stream.
#include <benchmark/benchmark.h>

#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"

namespace {

using namespace oxbrow;

constexpr int ListCount = 100000;
constexpr int BufferSize = 65536;

// The lambda runs once, on the first call, and both benchmarks then read the same constant lists.
const std::vector<TPropertyList>& Lists() {
    static const std::vector<TPropertyList> lists = [] {
        std::vector<TPropertyList> out(ListCount);
        for (int i = 0; i < ListCount; ++i) {
            TPropertyList& p = out[static_cast<size_t>(i)];
            p.SetInteger("ID", i);
            p.SetInteger("IDC", i % 97);
            p.SetBoolean("AC", i % 2 == 0);
            p.SetString("N", "Respondent " + IntToStr(i));
            p.SetString("EM", "user" + IntToStr(i) + "@example.org");
            // Accented letters are single bytes here, which is not valid UTF-8, so the encoder
            // gets more than plain ASCII to deal with.
            p.SetString("CO", "Caf\xE9 & cr\xE8me, rue de l'\xC9glise");
            p.SetString("D", "202401151230");
        }
        return out;
    }();
    return lists;
}

// The writers are layered: the ANSI writer passes its values to the UTF-8 writer, which writes to
// the stream.
void Encode(const std::vector<TPropertyList>& lists, TMemoryStream& stream) {
    TP_UTF8Writer values(stream, BufferSize);
    TAnsiEncodeWriter writer(values);
    writer.WriteListBegin();
    for (const TPropertyList& p : lists) {
        p.SaveToWriter(writer);
    }
    writer.WriteListEnd();
    // Needed before the caller asks for the size, since output may still sit in the buffer.
    writer.FlushBuffer();
}

void BM_EncodePropertyLists(benchmark::State& state) {
    const auto& lists = Lists();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        Encode(lists, stream);
        // Assigned and not summed: the same lists are encoded each time, and the multiplication by
        // the iteration count follows after the loop.
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePropertyLists)->Unit(benchmark::kMillisecond);

void BM_DecodePropertyLists(benchmark::State& state) {
    TMemoryStream stream;
    Encode(Lists(), stream);
    for (auto _ : state) {
        // Encoding leaves the position at the end, and so does the previous iteration's reading.
        // New readers are made as well, so that no buffered bytes carry over.
        stream.SetPosition(0);
        TP_UTF8Reader values(stream, BufferSize);
        TAnsiDecodeReader reader(values);
        reader.ReadListBegin();
        int count = 0;
        while (!values.EndOfList()) {
            TPropertyList p;
            p.LoadFromReader(reader);
            ++count;
        }
        reader.ReadListEnd();
        // A wrong number of lists marks the run as failed, so a decoder that stops early cannot
        // pass for a fast one.
        if (count != ListCount) {
            state.SkipWithError("wrong count");
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.GetSize());
}
BENCHMARK(BM_DecodePropertyLists)->Unit(benchmark::kMillisecond);

} // namespace
