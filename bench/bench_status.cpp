// Encoding and decoding 10,000 respondent statuses of 50 answers each, in the binary form and in
// the tag form. The items-per-second figure is statuses per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/StringList.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace {

using namespace oxbrow;

// Measures how fast respondent statuses are written to and read from memory, in a binary form and
// in a tag form. One set of made-up statuses is built on first use and shared by the encoders;
// each decoder first encodes that set into a stream outside the timed loop, then rewinds and reads
// it on every iteration. The tag form is measured twice, through the status's own methods and
// through a hand-written pair that goes over the fields directly. The hand encoder is timed only
// after its output has been found equal to the tag form, byte for byte.
constexpr int StatusCount = 10000;
// Answers come two to a question, so this should stay even: with 51, the last answer would belong
// to question 125 while the list of answered questions would still stop at 124.
constexpr int AnswersPerStatus = 50;
// Every writer and reader over a stream gets this same size, so the figures of the forms don't
// differ by their buffering.
constexpr int BufferSize = 65536;

// Builds a status from its id alone, with no randomness, so each run encodes the same data. The id
// goes into the email and the surname, which makes the records differ from one another.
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
        // Integer division pairs the answers: a = 0 and 1 give question 100, a = 48 and 49 give
        // question 124, while the answer ids run on from 1000 to 1049.
        const int question = 100 + a / 2;
        status->Answers().Add(question, 1000 + a);
        // True for a = 0, 10, 20, 30 and 40, so a status has five open texts. The two escaped
        // bytes lie outside ASCII, so the text coding meets more than plain letters.
        if (a % 10 == 0) {
            status->OpenTexts().SetText(1000 + a, "Caf\xE9 cr\xE8me, answer " + IntToStr(a));
        }
        // Ten numeric values, from 0 at a = 0 to 56.25 at a = 45. The step of 5 is wider than a
        // pair of answers, so no question gets two: a = 0, 5, 10 fall on questions 100, 102, 105.
        if (a % 5 == 0) {
            status->NumericValues().Add(question, true, a * 1.25);
        }
    }
    // One entry for each question used above, 100 to 124, hence half as many as there are answers.
    status->AnsweredQuestions.reserve(AnswersPerStatus / 2);
    for (int q = 100; q < 100 + AnswersPerStatus / 2; ++q) {
        status->AnsweredQuestions.push_back(IntToStr(q));
    }
    return status;
}

// The static local is filled by the first call and kept until the program ends. Benchmarks call
// this, directly or through an encoder, before their timed loop, so that building the statuses
// isn't counted.
const std::vector<std::unique_ptr<TRespondentStatus>>& Statuses() {
    static const auto statuses = [] {
        std::vector<std::unique_ptr<TRespondentStatus>> out;
        out.reserve(StatusCount);
        for (int i = 0; i < StatusCount; ++i) {
            // Ids start at 1, so they run from 1 to 10,000.
            out.push_back(MakeStatus(i + 1));
        }
        return out;
    }();
    return statuses;
}

// Writes the statuses one after another with no count in front, so a reader has to know that there
// are StatusCount of them.
void EncodeBinary(TMemoryStream& stream) {
    TP_UTF8Writer writer(stream, BufferSize);
    for (const auto& status : Statuses()) {
        status->WriteBinary(writer);
    }
    // Callers take the size and the bytes of the stream as soon as this returns, so what the
    // writer still holds must be pushed out first.
    writer.FlushBuffer();
}

void EncodeTag(TMemoryStream& stream) {
    TP_UTF8Writer values(stream, BufferSize);
    // The tag writer sits on top of the buffered one and the statuses see only the outer writer,
    // which is also the one flushed at the end.
    TAnsiEncodeWriter writer(values);
    for (const auto& status : Statuses()) {
        status->SaveToWriter(writer);
    }
    writer.FlushBuffer();
}


// ---- The anchor: the same status in the tag form by a hand-written loop ----
//
// What a plain loop over the status's fields does: each entry written as its text, in the order
// of the tags, and read back by its position, with the same bodies of the answer arrays, numeric
// values and respondent. The tag form through the property list and the field table is measured
// against it.

std::string Join(const TStringList& list, const char* separator) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        // The separator goes before each item but the first, so none trails at the end. An empty
        // list gives an empty text, which Split turns back into an empty list.
        if (i > 0) {
            out += separator;
        }
        out += list[i];
    }
    return out;
}

// Undoes Join. Empty pieces are kept: "a,,b" gives three items, the middle one empty, and a text
// ending in a separator gives a last empty item.
TStringList Split(const std::string& text, std::string_view separator) {
    TStringList out;
    // Without this test the loop would return a list holding one empty item instead of an empty
    // list.
    if (text.empty()) {
        return out;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        // Skips the whole separator, which is two characters long for the lists joined with a line
        // break.
        start = at + separator.size();
    }
}

int32_t Int(std::string_view value) {
    return value.empty() ? 0 : StrToInt(value);
}

std::string Text(std::string_view value) {
    // Only a value that starts with one of the two marks is passed to DecodeText; others are
    // copied as they are. The test for empty comes first because value[0] must not be read on an
    // empty view.
    return !value.empty() && (value[0] == '$' || value[0] == '&') ? DecodeText(value) : std::string(value);
}

// Writes one status as a star, the number of entries, the entries as NAME=value, then the four
// nested bodies and a closing coded string. Booleans are written as -1 or 0. HandLoad finds fields
// by their place alone, so an entry added, removed or moved here needs the same change in its
// switch.
void HandSave(const TRespondentStatus& s, TAnsiEncodeWriter& w) {
    w.WritePlainString("*");
    // The number of entries that follow, A to V. HandLoad loops by this count: if it were too low,
    // the leftover entries would be read as the start of the answers.
    w.WritePlainString("65");
    w.WritePlainString(s.FieldsShown ? "A=-1" : "A=0");
    w.WritePlainString("AD=" + EncodeTextSafe(s.AnswerDate));
    w.WritePlainString(s.AE ? "AE=-1" : "AE=0");
    w.WritePlainString("AN=" + EncodeTextSafe(s.BrowserName));
    w.WritePlainString("AQ=" + EncodeTextSafe(Join(s.AnsweredQuestions, ",")));
    w.WritePlainString("BA=" + EncodeTextSafe(s.AnswerStartDate));
    w.WritePlainString("BR=" + EncodeTextSafe(s.BounceReason));
    w.WritePlainString("BS=" + IntToStr(s.BounceStatus));
    w.WritePlainString("C=" + IntToStr(s.CurrentPage));
    // The entries are in alphabetical order without regard to case, which is why Ca stands before
    // CU.
    w.WritePlainString("Ca=" + IntToStr(s.CampaignID));
    w.WritePlainString(s.UsableInAnalysis ? "CU=-1" : "CU=0");
    w.WritePlainString("DA=" + EncodeTextSafe(s.InsertionDate));
    w.WritePlainString("DC=" + IntToStr(s.DeviceClass));
    w.WritePlainString("DE=" + EncodeTextSafe(s.ExpiryDate));
    w.WritePlainString("E=" + EncodeTextSafe(s.E));
    w.WritePlainString("EA=-1");
    w.WritePlainString("ED=" + EncodeTextSafe(s.OpenDate));
    w.WritePlainString("EN=" + EncodeTextSafe(s.EN));
    w.WritePlainString(s.Opened ? "EO=-1" : "EO=0");
    w.WritePlainString("ES=" + IntToStr(s.InvitationToSendID));
    w.WritePlainString("ESF=" + EncodeTextSafe(Join(s.FollowUpInvitationIDs, "\r\n")));
    w.WritePlainString(s.FollowUpScheduled ? "FC=-1" : "FC=0");
    w.WritePlainString("FD=" + EncodeTextSafe(Join(s.FollowUpDates, "\r\n")));
    w.WritePlainString(s.HasAnswered ? "H=-1" : "H=0");
    w.WritePlainString(s.Invited ? "I=-1" : "I=0");
    w.WritePlainString(s.InvitationScheduled ? "IC=-1" : "IC=0");
    w.WritePlainString("ICH=" + IntToStr(s.InvitationChannel));
    w.WritePlainString("ID=" + EncodeTextSafe(s.InvitationDate));
    w.WritePlainString(s.EmailInvalid ? "IE=-1" : "IE=0");
    w.WritePlainString("IED=" + EncodeTextSafe(s.EmailInvalidDate));
    w.WritePlainString(s.MobileInvalid ? "IM=-1" : "IM=0");
    w.WritePlainString("IMD=" + EncodeTextSafe(s.MobileInvalidDate));
    w.WritePlainString("IO=" + IntToStr(s.IO));
    w.WritePlainString("IP=" + EncodeTextSafe(s.IPAddress));
    w.WritePlainString("IR=" + IntToStr(s.RespondentID));
    w.WritePlainString("IS=" + IntToStr(s.GetID()));
    w.WritePlainString("ISE=" + EncodeTextSafe(s.GetSendingErrors()));
    w.WritePlainString("IU=" + IntToStr(s.IU));
    w.WritePlainString("IY=" + EncodeTextSafe(s.BounceDescription));
    w.WritePlainString("JD=" + IntToStr(s.JobDateID));
    w.WritePlainString("JDT=" + EncodeTextSafe(Join(s.FollowUpJobs, "\r\n")));
    w.WritePlainString("JT=" + IntToStr(s.JobTimeID));
    w.WritePlainString("JV=-1");
    w.WritePlainString("LF=" + EncodeTextSafe(s.LastFollowUpDate));
    w.WritePlainString("LFC=" + IntToStr(s.LastFollowUpChannel));
    w.WritePlainString(s.AnswersInArrays ? "MA=-1" : "MA=0");
    w.WritePlainString(s.MPW ? "MPW=-1" : "MPW=0");
    w.WritePlainString("N=" + IntToStr(s.ReminderCount));
    w.WritePlainString("OI=" + EncodeTextSafe(Join(s.RotationTemplatePages, ",")));
    w.WritePlainString(s.OptedOut ? "OO=-1" : "OO=0");
    w.WritePlainString("OOD=" + EncodeTextSafe(s.OptedOutDate));
    w.WritePlainString("OS=" + EncodeTextSafe(s.OSName));
    w.WritePlainString("PD=" + EncodeTextSafe(s.RemovalDate));
    w.WritePlainString("POS=-1");
    // The opposite of the MA entry: both come from AnswersInArrays, so exactly one of the two is
    // -1.
    w.WritePlainString(!s.AnswersInArrays ? "Q=-1" : "Q=0");
    w.WritePlainString("R=-1");
    w.WritePlainString("RQ=" + EncodeTextSafe(Join(s.RQ, ",")));
    w.WritePlainString("RS=" + IntToStr(s.RS));
    w.WritePlainString("S=" + EncodeTextSafe(s.ScheduledDate));
    w.WritePlainString("SI=" + EncodeTextSafe(Join(s.RotationShownPages, ",")));
    w.WritePlainString("TK=" + EncodeTextSafe(s.TK));
    w.WritePlainString("U=" + EncodeTextSafe(s.U));
    w.WritePlainString("UA=" + EncodeTextSafe(s.UserAgent));
    w.WritePlainString(s.UploadedFiles() != nullptr ? "UF=-1" : "UF=0");
    w.WritePlainString(s.Valid ? "V=-1" : "V=0");
    // These bodies carry no tag and are not in the count of 65. They are written by the same
    // methods for both sides of the comparison, and HandLoad must read them in this order.
    s.Answers().SaveToWriter(w);
    s.OpenTexts().SaveToWriter(w);
    s.NumericValues().SaveToWriter(w);
    s.Respondent().SaveToWriter(w);
    w.WriteCodedString("0");
}

// Reads what HandSave writes, taking each field by its position without looking at its name. Any
// "=" value other than -1 makes a boolean false.
void HandLoad(TRespondentStatus& s, TAnsiDecodeReader& r) {
    r.ReadPlainString(); // "*"
    const int32_t count = StrToInt(r.ReadPlainString());
    for (int32_t i = 0; i < count; ++i) {
        const std::string entry = r.ReadPlainString();
        // Cuts at the first equals sign, so a value may contain others. The view points into entry
        // and dies with it at the end of the pass; text fields are therefore copied by Text.
        const std::string_view value = std::string_view(entry).substr(entry.find('=') + 1);
        switch (i) {
        case 0: s.FieldsShown = value == "-1"; break;
        case 1: s.AnswerDate = Text(value); break;
        case 2: s.AE = value == "-1"; break;
        case 3: s.BrowserName = Text(value); break;
        case 4: s.AnsweredQuestions = Split(Text(value), ","); break;
        case 5: s.AnswerStartDate = Text(value); break;
        case 6: s.BounceReason = Text(value); break;
        case 7: s.BounceStatus = static_cast<uint8_t>(Int(value)); break;
        case 8: s.CurrentPage = Int(value); break;
        case 9: s.CampaignID = Int(value); break;
        case 10: s.UsableInAnalysis = value == "-1"; break;
        case 11: s.InsertionDate = Text(value); break;
        case 12: s.DeviceClass = Int(value); break;
        case 13: s.ExpiryDate = Text(value); break;
        case 14: s.E = Text(value); break;
        // Entries without a field to set here still keep their case number, since the string has
        // already been read and the numbers after it depend on the position.
        case 15: break; // EA
        case 16: s.OpenDate = Text(value); break;
        case 17: s.EN = Text(value); break;
        case 18: s.Opened = value == "-1"; break;
        case 19: s.InvitationToSendID = Int(value); break;
        case 20: s.FollowUpInvitationIDs = Split(Text(value), "\r\n"); break;
        case 21: s.FollowUpScheduled = value == "-1"; break;
        case 22: s.FollowUpDates = Split(Text(value), "\r\n"); break;
        case 23: s.HasAnswered = value == "-1"; break;
        case 24: s.Invited = value == "-1"; break;
        case 25: s.InvitationScheduled = value == "-1"; break;
        case 26: s.InvitationChannel = static_cast<uint8_t>(Int(value)); break;
        case 27: s.InvitationDate = Text(value); break;
        case 28: s.EmailInvalid = value == "-1"; break;
        case 29: s.EmailInvalidDate = Text(value); break;
        case 30: s.MobileInvalid = value == "-1"; break;
        case 31: s.MobileInvalidDate = Text(value); break;
        case 32: s.IO = Int(value); break;
        case 33: s.IPAddress = Text(value); break;
        case 34: s.RespondentID = Int(value); break;
        case 35: s.SetID(Int(value)); break;
        case 36: s.SetSendingErrors(Text(value)); break;
        case 37: s.IU = Int(value); break;
        case 38: s.BounceDescription = Text(value); break;
        case 39: s.JobDateID = Int(value); break;
        case 40: s.FollowUpJobs = Split(Text(value), "\r\n"); break;
        case 41: s.JobTimeID = Int(value); break;
        case 42: break; // JV
        case 43: s.LastFollowUpDate = Text(value); break;
        case 44: s.LastFollowUpChannel = static_cast<uint8_t>(Int(value)); break;
        case 45: break; // MA
        case 46: s.MPW = value == "-1"; break;
        case 47: s.ReminderCount = Int(value); break;
        case 48: s.RotationTemplatePages = Split(Text(value), ","); break;
        case 49: s.OptedOut = value == "-1"; break;
        case 50: s.OptedOutDate = Text(value); break;
        case 51: s.OSName = Text(value); break;
        case 52: s.RemovalDate = Text(value); break;
        case 53: break; // POS
        case 54: break; // Q
        case 55: break; // R
        case 56: s.RQ = Split(Text(value), ","); break;
        case 57: s.RS = Int(value); break;
        case 58: s.ScheduledDate = Text(value); break;
        case 59: s.RotationShownPages = Split(Text(value), ","); break;
        case 60: s.TK = Text(value); break;
        case 61: s.U = Text(value); break;
        case 62: s.UserAgent = Text(value); break;
        case 63: break; // UF
        case 64: s.Valid = value == "-1"; break;
        // An entry past the 65th is read and dropped, which keeps the reader in place for the
        // bodies below.
        default:
            break;
        }
    }
    s.Answers().LoadFromReader(r);
    s.OpenTexts().LoadFromReader(r);
    s.NumericValues().LoadFromReader(r);
    s.Respondent().LoadFromReader(r);
    // Consumes the closing string, so that the reader stands at the star of the next status.
    r.ReadCodedString(); // no alerts
}

void EncodeTagByHand(TMemoryStream& stream) {
    TP_UTF8Writer values(stream, BufferSize);
    TAnsiEncodeWriter writer(values);
    for (const auto& status : Statuses()) {
        HandSave(*status, writer);
    }
    writer.FlushBuffer();
}

// The hand loop writes exactly the bytes of the tag form, so both do the same work.
bool HandLoopWritesTheTagForm() {
    // Compares the complete output for all the statuses, so a difference in a single entry is
    // enough to fail.
    TMemoryStream tag;
    EncodeTag(tag);
    TMemoryStream hand;
    EncodeTagByHand(hand);
    return tag.Bytes() == hand.Bytes();
}

// Takes the size of one pass over the set and scales it by the iterations: 7 iterations count as
// 70,000 statuses. The "bytes" counter stays unscaled, so the sizes of the forms can be compared
// directly.
void Report(benchmark::State& state, int64_t bytes) {
    state.SetItemsProcessed(state.iterations() * StatusCount);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EncodeStatusesBinary(benchmark::State& state) {
    // Builds the shared set before the clock starts; otherwise the first iteration would pay for
    // it.
    Statuses();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new stream on each iteration, so the cost of growing it from empty is part of the
        // figure.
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
        // Made anew after the rewind, because a buffered reader from the previous pass would not
        // start at the first byte.
        TP_UTF8Reader reader(source, BufferSize);
        for (int i = 0; i < StatusCount; ++i) {
            // A fresh object for each record, so nothing is left over from the one before; making
            // and destroying it is included in the time.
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

namespace {

void BM_EncodeStatusesTagByHand(benchmark::State& state) {
    // Runs both encoders once, untimed. This also builds the shared statuses, so no separate call
    // is needed before the loop.
    if (!HandLoopWritesTheTagForm()) {
        state.SkipWithError("the hand loop does not write the tag form");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        EncodeTagByHand(stream);
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    Report(state, bytes);
}
BENCHMARK(BM_EncodeStatusesTagByHand)->Unit(benchmark::kMillisecond);

void BM_DecodeStatusesTagByHand(benchmark::State& state) {
    TMemoryStream source;
    // The source comes from the regular tag encoder, so this benchmark and BM_DecodeStatusesTag
    // decode the same bytes.
    EncodeTag(source);
    for (auto _ : state) {
        source.SetPosition(0);
        TP_UTF8Reader values(source, BufferSize);
        TAnsiDecodeReader reader(values);
        for (int i = 0; i < StatusCount; ++i) {
            TRespondentStatus status;
            HandLoad(status, reader);
            benchmark::DoNotOptimize(status.GetID());
        }
    }
    Report(state, source.GetSize());
}
BENCHMARK(BM_DecodeStatusesTagByHand)->Unit(benchmark::kMillisecond);

} // namespace
