/*
 * Serves numbered texts, month names, operator labels and period names in the language the calling
 * thread has chosen. Each thread's state holds a language code and a pointer to a shared constant
 * table; a fill changes only those two, and the readers index whatever table the pointer names. A
 * switch stacks the pair before filling, and a restore pops it, so the two calls must be paired on
 * one thread. Language tables are built on first request and then kept.
 */
#include "Commun/ThreadTexts.h"

#include <unistd.h>

#include <array>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/ResourceTexts.h"
#include "Commun/ThreadTextTables.h"

namespace oxbrow {
namespace {

namespace data = thread_text_data;

// One language's texts, built once and shared by every thread that fills for it. Every text
// is kept in both forms, so that either reader serves any text without converting.
struct TThreadTextTable {
    std::array<std::u16string, ThreadTextCount> Wide;
    std::array<std::string, ThreadTextCount> Ansi;
    std::array<std::string, ThreadMonthCount> Months;
    std::array<std::string, ThreadOperatorLabelCount> Operators;
    std::array<std::string, ThreadPeriodCount> Periods;
};

enum class TColumn { English, French, German, Italian };

// Set by no fill: a thread keeps the value it started with.
constexpr int TextSetByNoFill = 58;

// A null entry becomes an empty string here, because constructing std::string from a null pointer
// is undefined.
std::string Pick(const data::TTextRow& row, TColumn column) {
    const char* text = nullptr;
    switch (column) {
    case TColumn::English:
        text = row.En;
        break;
    case TColumn::French:
        text = row.Fr;
        break;
    case TColumn::German:
        text = row.De;
        break;
    case TColumn::Italian:
        text = row.It;
        break;
    }
    return text != nullptr ? std::string(text) : std::string();
}

// The wide form is converted first, since the move on the next line gives the text away.
void SetText(TThreadTextTable& table, int index, std::string text) {
    table.Wide[index] = AnsiToWide(text);
    table.Ansi[index] = std::move(text);
}

TThreadTextTable BuildLanguageTable(TColumn column) {
    TThreadTextTable t;
    for (int i = 0; i < ThreadTextCount; ++i)
        SetText(t, i, Pick(data::Texts[i], column));
    for (int i = 0; i < ThreadMonthCount; ++i)
        t.Months[i] = Pick(data::MonthNames[i], column);
    for (int i = 0; i < ThreadOperatorLabelCount; ++i)
        t.Operators[i] = Pick(data::OperatorLabels[i], column);
    for (int i = 0; i < ThreadPeriodCount; ++i)
        t.Periods[i] = Pick(data::PeriodNames[i], column);
    return t;
}

// The main thread's starting texts: the interface language's resource texts; month names,
// operator labels and period names stay empty until the first fill.
TThreadTextTable BuildInitialTable() {
    TThreadTextTable t;
    const auto& texts = InterfaceResources().ThreadTexts;
    for (int i = 0; i < ThreadTextCount; ++i)
        SetText(t, i, texts[i]);
    return t;
}

// The match is exact, so "FR" or "fr-CH" gets the English table. Each static is built by the first
// caller to reach it, and threads arriving during that build wait for it.
const TThreadTextTable& LanguageTable(std::string_view code) {
    if (code == "fr") {
        static const TThreadTextTable french = BuildLanguageTable(TColumn::French);
        return french;
    }
    if (code == "de") {
        static const TThreadTextTable german = BuildLanguageTable(TColumn::German);
        return german;
    }
    if (code == "it") {
        static const TThreadTextTable italian = BuildLanguageTable(TColumn::Italian);
        return italian;
    }
    static const TThreadTextTable english = BuildLanguageTable(TColumn::English);
    return english;
}

const TThreadTextTable& InitialTable() {
    static const TThreadTextTable initial = BuildInitialTable();
    return initial;
}

const TThreadTextTable& EmptyTable() {
    static const TThreadTextTable empty;
    return empty;
}

// Out-of-range reads return this shared element, so callers get a lasting reference rather than
// one to a temporary.
const std::string& EmptyAnsi() {
    return EmptyTable().Ansi[0];
}

const std::u16string& EmptyWide() {
    return EmptyTable().Wide[0];
}

// On Linux the thread id equals the process id only in the process's first thread.
bool IsMainThread() {
    return gettid() == getpid();
}

// What a switch replaced, put back by the matching restore.
struct TSavedTexts {
    std::string Language;
    // Not owned: it points to one of the function-local static tables, so saving it copies no
    // texts.
    const TThreadTextTable* Texts;
};

struct TThreadTextState {
    std::string Language;                      // the code of the last fill
    const TThreadTextTable* Texts;             // the table in force
    // Kept apart from Texts so that text 58 can still be read after fills have redirected Texts.
    const TThreadTextTable* Initial = nullptr; // what the thread started with (main thread only)
    std::vector<TSavedTexts> Switches;         // one entry per pending switch

    TThreadTextState() {
        if (IsMainThread())
            Initial = &InitialTable();
        // Texts is never null from here on, which lets the readers dereference it unchecked.
        Texts = Initial != nullptr ? Initial : &EmptyTable();
    }
};

// Constructed on a thread's first call, so the main-thread test runs once per thread, on that
// thread.
TThreadTextState& State() {
    thread_local TThreadTextState state;
    return state;
}

} // namespace

std::string FillThreadTexts(std::string_view languageCode) {
    TThreadTextState& s = State();
    std::string previous = std::move(s.Language);
    s.Language = std::string(languageCode);
    s.Texts = &LanguageTable(languageCode);
    return previous;
}

// The reference is to the live string, so its content changes with the thread's next fill, switch
// or restore; copy it to keep a value.
const std::string& CurrentThreadLanguage() {
    return State().Language;
}

void SwitchThreadLanguage(std::string_view languageCode) {
    TThreadTextState& s = State();
    // Pushed even when the language stays the same, so that every switch has an entry for its
    // restore. With "fr" in force, switching to "de" and again to "de" stacks "fr" then "de", and
    // two restores end at "fr". It must precede the fill, which overwrites both saved values.
    s.Switches.push_back({s.Language, s.Texts});
    if (languageCode != s.Language)
        FillThreadTexts(languageCode);
}

void RestoreThreadLanguage() {
    TThreadTextState& s = State();
    if (s.Switches.empty())
        return;
    // A reference into the stack, so both values are taken out before pop_back destroys the entry.
    TSavedTexts& saved = s.Switches.back();
    s.Language = std::move(saved.Language);
    s.Texts = saved.Texts;
    s.Switches.pop_back();
}

// Stacks an entry like any switch, so it needs its own RestoreThreadLanguage.
void UseInterfaceLanguageTexts() {
    SwitchThreadLanguage(InterfaceLanguageCode());
}

const std::u16string& ThreadText(int number) {
    if (number < 1 || number > ThreadTextCount)
        return EmptyWide();
    const TThreadTextState& s = State();
    // Bypasses the table in force: text 58 comes from entry 57 of the starting table, whatever
    // language was filled since.
    if (number == TextSetByNoFill)
        return s.Initial != nullptr ? s.Initial->Wide[number - 1] : EmptyWide();
    return s.Texts->Wide[number - 1];
}

const std::string& ThreadTextA(int number) {
    if (number < 1 || number > ThreadTextCount)
        return EmptyAnsi();
    const TThreadTextState& s = State();
    if (number == TextSetByNoFill)
        return s.Initial != nullptr ? s.Initial->Ansi[number - 1] : EmptyAnsi();
    return s.Texts->Ansi[number - 1];
}

const std::string& ThreadMonthName(int month) {
    if (month < 1 || month > ThreadMonthCount)
        return EmptyAnsi();
    return State().Texts->Months[month - 1];
}

const std::string& ThreadOperatorLabel(TComparisonOperator op) {
    const int index = static_cast<int>(op);
    if (index >= ThreadOperatorLabelCount)
        return EmptyAnsi();
    return State().Texts->Operators[index];
}

const std::string& ThreadPeriodName(int index) {
    if (index < 0 || index >= ThreadPeriodCount)
        return EmptyAnsi();
    return State().Texts->Periods[index];
}

} // namespace oxbrow
