/*
 * Compiles script text into a tree and runs that tree. The lines of a script are joined into one
 * source, TLexer cuts it into tokens on demand, and TParser turns them into TExpr and TStmt nodes
 * whose variables are already resolved to frame slots. Invoke then walks the tree with a TExec
 * that carries the current frame, the globals and the counters. Texts and arrays live in
 * reference-counted blocks that are copied only when a shared one is changed, and a thread-local
 * budget counts them while a TRunScope is alive. A script must have compiled without error before
 * Execute or CallFunction will run it.
 */
#include "survey/ScriptLanguage.h"

#include "Commun/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "Commun/RunTimeText.h"
#include "survey/ScriptFunctions.h"

namespace oxbrow {

// ---- Storage of texts and arrays, and the run's budget -----------------------------------------

namespace script_detail {

// The common head of a counted block. There is no virtual destructor: IsArray tells FreeHeap which
// derived type to delete, so it must match the type that was built.
struct THeapValue {
    explicit THeapValue(bool isArray) : IsArray(isArray) {}
    // Starts at 1 for the creator; Wrap hands that reference to a value without counting it again.
    std::atomic<int32_t> Refs{1};
    bool IsArray;
    // Run ids start at 1, so 0 marks a block that no run has charged.
    uint64_t RunId = 0;  // the run whose budget holds Charged
    int64_t Charged = 0; // bytes counted against that run
};

struct TTextData : THeapValue {
    TTextData() : THeapValue(false) {}
    std::string Text;
};

// Items[0] is the item a script reaches with index Low, so an array declared 5..7 has Low 5 and
// three items.
struct TArrayData : THeapValue {
    TArrayData() : THeapValue(true) {}
    int64_t Low = 0;
    std::vector<TScriptValue> Items;
};

namespace {

// Null outside a run, and then charging, crediting and reserving do nothing. Being per thread, it
// lets runs on different threads count separately.
thread_local TRunBudget* currentRun = nullptr;
std::atomic<uint64_t> nextRunId{1};

[[noreturn]] void MemoryExceeded() {
    throw EScriptLimitError("Script memory limit exceeded");
}

// Counts more bytes of the storage against the current run.
void Charge(THeapValue& heap, int64_t bytes) {
    // A block first charged in an earlier run, or in none, starts again from zero here, so this
    // run pays only for what it adds. A 1000-byte text made before the run and grown by 50 bytes
    // counts 50, and freeing it later gives back those 50 and not 1050.
    TRunBudget* run = currentRun;
    if (!run || bytes <= 0)
        return;
    if (heap.RunId != run->Id) {
        heap.RunId = run->Id;
        heap.Charged = 0;
    }
    // Both counts move before the limits are tested. If one of the tests throws, the block's
    // Charged and the run's Live still agree, and freeing the block takes off exactly what was put
    // on.
    heap.Charged += bytes;
    run->Live += bytes;
    // An array of 1000 items is charged 16000 bytes and so 1000 units, one per item; a text
    // shorter than 16 bytes adds no work.
    run->Work += static_cast<uint64_t>(bytes) / 16;
    if (run->Live > MaxRunMemory)
        MemoryExceeded();
    if (run->Work > run->WorkLimit)
        throw EScriptLimitError("Script step limit exceeded");
}

// Gives memory back when a block dies, but only to the run that charged it; a block freed by a
// different run, or outside one, leaves the current count alone. Work is not given back, since it
// measures effort spent and not storage held.
void Credit(const THeapValue& heap) {
    TRunBudget* run = currentRun;
    if (run && heap.RunId == run->Id)
        run->Live -= heap.Charged;
}

} // namespace

// The outer budget is kept in fSaved before it is replaced, so scopes may nest as long as they end
// in reverse order. The budget must outlive the scope.
TRunScope::TRunScope(TRunBudget& budget) : fSaved(currentRun) {
    // A fresh id for each scope keeps blocks charged under an earlier one from being credited
    // here. Only uniqueness matters, so relaxed order is enough.
    budget.Id = nextRunId.fetch_add(1, std::memory_order_relaxed);
    currentRun = &budget;
}

TRunScope::~TRunScope() {
    currentRun = fSaved;
}

void ChargeWork(uint64_t units) {
    TRunBudget* run = currentRun;
    // The units are added before the test, so a run that passed its limit stays past it and the
    // next charge throws again. Reaching the limit exactly is still allowed.
    if (run && (run->Work += units) > run->WorkLimit)
        throw EScriptLimitError("Script step limit exceeded");
}

void ChargeTextWork(size_t bytes) {
    ChargeWork(bytes / 16);
}

// Only a test: nothing is counted here, and the block is charged when it is really made. Looking
// at bytes alone first keeps a huge request from overflowing the sum with Live.
void ReserveMemory(int64_t bytes) {
    TRunBudget* run = currentRun;
    if (run && (bytes > MaxRunMemory || run->Live + bytes > MaxRunMemory))
        MemoryExceeded();
}

// Frees storage whose last holder let go; the arrays inside are freed in the same loop, so
// arrays nested any depth are freed without deep recursion.
struct THeapAccess {
    // Detaches the block from the value without lowering its count, so the caller now owns that
    // reference. The value becomes Empty and will not release the block a second time. The test
    // relies on the kinds that hold a block being ordered from vkString upward.
    static THeapValue* Take(TScriptValue& v) {
        if (v.fKind < TScriptValue::vkString)
            return nullptr;
        THeapValue* heap = v.fHeap;
        v.fKind = TScriptValue::vkEmpty;
        v.fInt = 0;
        return heap;
    }
    static THeapValue* Heap(const TScriptValue& v) { return v.fHeap; }
    // The value takes over the reference the block was born with, which is why Retain is not
    // called. Wrapping the same block twice would leave two holders with a count of one.
    static TScriptValue Wrap(THeapValue* heap) {
        TScriptValue v;
        v.fKind = heap->IsArray ? TScriptValue::vkArray : TScriptValue::vkString;
        v.fHeap = heap;
        return v;
    }
};

namespace {

// Expects a block whose count has just reached zero. Inner blocks go on a list instead of being
// released by the vector's destructor, so an array nested 100000 deep needs a longer loop and not
// a deeper machine stack.
void FreeHeap(THeapValue* first) {
    std::vector<THeapValue*> pending{first};
    while (!pending.empty()) {
        THeapValue* heap = pending.back();
        pending.pop_back();
        Credit(*heap);
        if (heap->IsArray) {
            auto* array = static_cast<TArrayData*>(heap);
            for (TScriptValue& item : array->Items) {
                // Each item is emptied before the array is deleted, so destroying Items finds
                // nothing left to release.
                THeapValue* inner = THeapAccess::Take(item);
                // fetch_sub returns the count before the subtraction: 1 means this array was the
                // last holder. An inner block that another value still holds survives with a lower
                // count.
                if (inner && inner->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    pending.push_back(inner);
            }
            delete array;
        } else {
            delete static_cast<TTextData*>(heap);
        }
    }
}

TTextData& TextOf(const TScriptValue& v) {
    return *static_cast<TTextData*>(THeapAccess::Heap(v));
}
TArrayData& ArrayOf(const TScriptValue& v) {
    return *static_cast<TArrayData*>(THeapAccess::Heap(v));
}

TScriptValue NewText(std::string text) {
    auto* heap = new TTextData;
    heap->Text = std::move(text);
    // The block is wrapped before it is charged, so when Charge throws, v already owns it and it
    // does not leak.
    TScriptValue v = THeapAccess::Wrap(heap);
    Charge(*heap, static_cast<int64_t>(heap->Text.size()));
    return v;
}

TScriptValue NewArray(std::vector<TScriptValue> items, int64_t low) {
    auto* heap = new TArrayData;
    heap->Low = low;
    heap->Items = std::move(items);
    TScriptValue v = THeapAccess::Wrap(heap);
    // Only the array's own 16 bytes per item are counted here. Texts and arrays inside the items
    // carry their own charges from when they were made.
    Charge(*heap, static_cast<int64_t>(heap->Items.size()) * ItemBytes);
    return v;
}

} // namespace

// Counts growth of a text or an array made in place.
void ChargeGrowth(const TScriptValue& v, int64_t bytes) {
    // Needed after changing a text through MutableString, since the string grows without the
    // budget seeing it. Kinds without a block are ignored.
    if (v.Kind() >= TScriptValue::vkString)
        Charge(*THeapAccess::Heap(v), bytes);
}

} // namespace script_detail

using script_detail::ArrayOf;
using script_detail::TextOf;

// Reads fHeap without looking at the kind, so the caller must know the value is a text or an
// array. Relaxed order is enough because the caller already holds a reference that keeps the block
// alive.
void TScriptValue::Retain() const noexcept {
    fHeap->Refs.fetch_add(1, std::memory_order_relaxed);
}

// Has the same precondition as Retain. The acquire-release order makes another thread's last use
// of the block visible before the thread that drops the count to zero frees it.
void TScriptValue::Release() noexcept {
    if (fHeap->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        script_detail::FreeHeap(fHeap);
}

// ---- Values ------------------------------------------------------------------------------------

TScriptValue TScriptValue::Null() {
    // Null is a kind apart from Empty: it passes through arithmetic as Null and raises a cast
    // error in the As... conversions, while Empty converts to 0, False or an empty text.
    TScriptValue v;
    v.fKind = vkNull;
    return v;
}
TScriptValue TScriptValue::Boolean(bool value) {
    TScriptValue v;
    v.fKind = vkBoolean;
    v.fBool = value;
    return v;
}
TScriptValue TScriptValue::Integer(int64_t value) {
    TScriptValue v;
    v.fKind = vkInteger;
    v.fInt = value;
    return v;
}
TScriptValue TScriptValue::Double(double value) {
    TScriptValue v;
    v.fKind = vkDouble;
    v.fDouble = value;
    return v;
}
// Stored in fDouble just like Double. The kind alone makes AsString write it as a date and makes
// sums with it stay dates.
TScriptValue TScriptValue::Date(double value) {
    TScriptValue v;
    v.fKind = vkDate;
    v.fDouble = value;
    return v;
}
TScriptValue TScriptValue::String(std::string value) {
    return script_detail::NewText(std::move(value));
}
TScriptValue TScriptValue::Array(std::vector<TScriptValue> items, int64_t low) {
    return script_detail::NewArray(std::move(items), low);
}

// These words appear in cast error messages, which a script can read as its exception message.
std::string TScriptValue::TypeName() const {
    switch (fKind) {
    case vkEmpty:
        return "Empty";
    case vkNull:
        return "Null";
    case vkBoolean:
        return "Boolean";
    case vkInteger:
        return "Integer";
    case vkDouble:
        return "Double";
    case vkDate:
        return "Date";
    case vkString:
        return "String";
    case vkArray:
        return "Array Variant";
    }
    return "Unknown";
}

namespace {
[[noreturn]] void CastError(const TScriptValue& value, std::string_view to) {
    throw EVariantTypeCastError("Could not convert variant of type (" + value.TypeName() + ") into type (" +
                                std::string(to) + ")");
}
} // namespace

// A text counts as a Boolean when it is one of the two words or else a number, so "2.5" is true
// and "0" is false. Texts that are neither, Null and arrays raise the cast error.
bool TScriptValue::AsBoolean() const {
    switch (fKind) {
    case vkEmpty:
        return false;
    case vkBoolean:
        return fBool;
    case vkInteger:
        return fInt != 0;
    case vkDouble:
    case vkDate:
        return fDouble != 0;
    case vkString: {
        const std::string& s = StringRef();
        if (SameText(s, "True"))
            return true;
        if (SameText(s, "False"))
            return false;
        double d;
        if (TryStrToFloat(s, d))
            return d != 0;
        CastError(*this, "Boolean");
    }
    default:
        CastError(*this, "Boolean");
    }
}

double TScriptValue::AsDouble() const {
    switch (fKind) {
    case vkEmpty:
        return 0;
    case vkBoolean:
        // True is -1 as a number, here and in AsInteger, so True + 1 gives 0 and a bitwise
        // operation with True keeps all bits of the other operand.
        return fBool ? -1 : 0;
    case vkInteger:
        return static_cast<double>(fInt);
    case vkDouble:
    case vkDate:
        return fDouble;
    case vkString: {
        double d;
        if (TryStrToFloat(StringRef(), d))
            return d;
        CastError(*this, "Double");
    }
    default:
        CastError(*this, "Double");
    }
}

int64_t TScriptValue::AsInteger() const {
    switch (fKind) {
    case vkEmpty:
        return 0;
    case vkBoolean:
        return fBool ? -1 : 0;
    case vkInteger:
        return fInt;
    case vkDouble:
    case vkDate:
        return oxbrow::Round(fDouble);
    case vkString: {
        // Whole numbers are read as integers first so that long ones keep every digit:
        // 9007199254740993 has no exact double. Only what fails as an integer is read as a float
        // and rounded.
        int64_t i;
        if (TryStrToInt64(StringRef(), i))
            return i;
        double d;
        if (TryStrToFloat(StringRef(), d))
            return oxbrow::Round(d);
        CastError(*this, "Integer");
    }
    default:
        CastError(*this, "Integer");
    }
}

std::string TScriptValue::AsString() const {
    switch (fKind) {
    case vkEmpty:
        return {};
    case vkBoolean:
        return fBool ? "True" : "False";
    case vkInteger:
        return IntToStr(fInt);
    case vkDouble:
        return FloatToStr(fDouble);
    case vkDate:
        return script_detail::DateTimeToText(fDouble);
    case vkString:
        // A text is returned as a full copy, so its length is charged as work. StringRef gives the
        // same text without copying and without a charge.
        script_detail::ChargeTextWork(TextOf(*this).Text.size());
        return TextOf(*this).Text;
    default:
        CastError(*this, "String");
    }
}

// For any other kind the answer is a shared empty string, not a conversion. The reference lives no
// longer than the value's block, and assigning to the value may free that block.
const std::string& TScriptValue::StringRef() const {
    static const std::string none;
    return fKind == vkString ? TextOf(*this).Text : none;
}

// Makes the value a text held by nobody else and returns that text for changing. Another kind is
// converted first, and a shared text is copied, so the other holders keep the old one. Whoever
// lengthens the result has to report it with ChargeGrowth.
std::string& TScriptValue::MutableString() {
    if (fKind != vkString) {
        *this = String(AsString());
    } else if (!IsSoleOwner()) {
        *this = String(TextOf(*this).Text);
    }
    return TextOf(*this).Text;
}

const std::vector<TScriptValue>& TScriptValue::Items() const {
    static const std::vector<TScriptValue> none;
    return fKind == vkArray ? ArrayOf(*this).Items : none;
}

// A value that is not an array is replaced by an empty one and its old content is lost, so callers
// that must not lose it check the kind first, as WalkForChange does through ItemAt.
std::vector<TScriptValue>& TScriptValue::MutableItems() {
    if (fKind != vkArray) {
        *this = Array({});
    } else if (!IsSoleOwner()) {
        // The copy is one level deep: inner arrays gain a holder and are copied in turn only when
        // a change reaches them. The memory is tested before the vector is copied, and Low goes
        // along so that indexes keep their meaning.
        const script_detail::TArrayData& shared = ArrayOf(*this);
        script_detail::ReserveMemory(static_cast<int64_t>(shared.Items.size()) * script_detail::ItemBytes);
        *this = Array(shared.Items, shared.Low);
    }
    return ArrayOf(*this).Items;
}

int64_t TScriptValue::ArrayLow() const {
    return fKind == vkArray ? ArrayOf(*this).Low : 0;
}

// Only a count of 1 allows a change in place. Kinds without a block answer false.
bool TScriptValue::IsSoleOwner() const {
    return fKind >= vkString && fHeap->Refs.load(std::memory_order_acquire) == 1;
}

namespace script_detail {

namespace {

// Bounds the parser's own recursion. Each level of parentheses passes through ParseExpression,
// ParseSimple, ParseTerm and ParseFactor and takes four of the 200. In an assignment directly in
// the main block, where the block and the statement take two, a number may stand in 48 pairs (2 +
// 49 * 4 = 198); a 49th pair would need 202.
constexpr int MaxParseDepth = 200;
// Compared with the sum of the Nesting of all active calls, not with the number of calls.
constexpr int MaxRunDepth = 4000;
// A long chain such as 1 + 1 + 1 is parsed in a loop and does not trip the parse depth, yet it
// builds a tree that leans left and is as high as it has operands. Evaluating that tree recurses,
// so 1000 operands are accepted and 1001 are refused.
constexpr int MaxExprHeight = 1000;

// ---- Compile errors ----------------------------------------------------------------------------

struct TCompileError {
    // Not derived from std::exception. It is thrown by the lexer and the parser and turned into
    // the script's error text and position in TScript::Compile.
    std::string Text;
    int Line;
    int Column;
};

// ---- Lexer -------------------------------------------------------------------------------------

enum class TTok { End, Name, Keyword, Integer, Float, String, Symbol };

// Int is set only for Integer tokens and Float only for Float tokens. Pos is the offset of the
// first character in the source, and Line and Column point at the same place, counted from 1 with
// columns in bytes.
struct TToken {
    TTok Kind = TTok::End;
    std::string Text; // names and keywords in lower case; symbols as written; strings unquoted
    std::string Spelling;
    int64_t Int = 0;
    double Float = 0;
    size_t Pos = 0;
    int Line = 1;
    int Column = 1;
};

// These words cannot be used as names, because ExpectName takes only Name tokens. "et", "ou" and
// "non" are parsed like "and", "or" and "not". The conditional statement begins with "ifpascal"; a
// plain "if" is not in the list and comes out as a name.
const char* const Keywords[] = {
    "and",  "et",       "array",     "begin",   "break",  "case", "const",   "continue", "div",
    "do",   "downto",   "else",      "end",     "except", "exit", "finally", "for",      "function",
    "goto", "ifpascal", "in",        "is",      "label",  "mod",  "not",     "non",      "of",
    "or",   "ou",       "procedure", "program", "repeat", "shl",  "shr",     "then",     "to",
    "try",  "until",    "uses",      "var",     "while",  "with", "xor"};

bool IsKeyword(std::string_view lower) {
    for (const char* k : Keywords) {
        if (lower == k)
            return true;
    }
    return false;
}

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one token per call and keeps only a position, so a copy is an independent look ahead that
// leaves the original where it was.
class TLexer {
public:
    explicit TLexer(std::string source)
        : fText(std::make_shared<const std::string>(std::move(source))), fSrc(*fText) {}

    TToken Next() {
        SkipBlanks();
        TToken t;
        t.Pos = fPos;
        t.Line = fLine;
        t.Column = static_cast<int>(fPos - fLineStart) + 1;
        // At the end of the text the End token comes back for every further call, so the parser
        // may ask again without harm.
        if (fPos >= fSrc.size())
            return t;
        char c = fSrc[fPos];
        if (IsNameStart(c)) {
            size_t b = fPos;
            while (fPos < fSrc.size() && (IsNameStart(fSrc[fPos]) || IsDigit(fSrc[fPos])))
                ++fPos;
            t.Spelling = fSrc.substr(b, fPos - b);
            t.Text = LowerCase(t.Spelling);
            t.Kind = IsKeyword(t.Text) ? TTok::Keyword : TTok::Name;
            return t;
        }
        if (IsDigit(c))
            return Number(t);
        if (c == '$') {
            // Hexadecimal: in $FF the digits begin after the sign, Spelling keeps the sign and Int
            // becomes 255. A sign without digits, or digits the conversion refuses, is a compile
            // error.
            size_t b = ++fPos;
            while (fPos < fSrc.size() && std::isxdigit(static_cast<unsigned char>(fSrc[fPos])))
                ++fPos;
            if (b == fPos)
                throw TCompileError{"Expression expected", t.Line, t.Column};
            t.Spelling = fSrc.substr(b - 1, fPos - b + 1);
            int64_t v;
            if (!TryStrToInt64("$" + std::string(fSrc.substr(b, fPos - b)), v))
                throw TCompileError{"Expression expected", t.Line, t.Column};
            t.Kind = TTok::Integer;
            t.Int = v;
            return t;
        }
        if (c == '\'') {
            t.Kind = TTok::String;
            ++fPos;
            for (;;) {
                if (fPos >= fSrc.size() || fSrc[fPos] == '\n')
                    throw TCompileError{"Unterminated string", t.Line, t.Column};
                if (fSrc[fPos] == '\'') {
                    // Two quotes in a row stand for one, so 'l''eau' gives l'eau; a single quote
                    // ends the text. A text may not run over a line end, which keeps a forgotten
                    // quote from swallowing the rest of the script.
                    if (fPos + 1 < fSrc.size() && fSrc[fPos + 1] == '\'') {
                        t.Text += '\'';
                        fPos += 2;
                        continue;
                    }
                    ++fPos;
                    break;
                }
                t.Text += fSrc[fPos++];
            }
            return t;
        }
        // The pairs are tried before single characters, otherwise ":=" would arrive as ":" and
        // "=". Any other character becomes a symbol of its own, and the parser decides whether it
        // fits.
        static const char* const twoChar[] = {":=", ">=", "<=", "<>", ".."};
        t.Kind = TTok::Symbol;
        for (const char* s : twoChar) {
            if (fSrc.compare(fPos, 2, s) == 0) {
                t.Text = s;
                fPos += 2;
                return t;
            }
        }
        t.Text = std::string(1, c);
        ++fPos;
        return t;
    }

    // The raw text from pos up to the next ">" (which is consumed); false when there is none.
    bool RawUntilGreater(size_t pos, std::string& text) {
        // pos may lie before fPos, since the symbol that opened the text can have taken in more
        // than "<". For <=5> the token was "<=", pos points at "=", and the text is "=5".
        size_t end = fSrc.find('>', pos);
        if (end == std::string::npos)
            return false;
        // Counting starts at fPos because line ends before it are already in fLine.
        for (size_t i = fPos; i < end + 1 && i < fSrc.size(); ++i) {
            if (i >= pos && fSrc[i] == '\n') {
                ++fLine;
                fLineStart = i + 1;
            }
        }
        text = fSrc.substr(pos, end - pos);
        fPos = end + 1;
        return true;
    }

private:
    void SkipBlanks() {
        // Loops because blanks and comments can follow each other in any order; it stops at the
        // first character that begins a token or at the end. Every byte up to 32 counts as blank.
        for (;;) {
            while (fPos < fSrc.size() && static_cast<unsigned char>(fSrc[fPos]) <= 32) {
                if (fSrc[fPos] == '\n') {
                    ++fLine;
                    fLineStart = fPos + 1;
                }
                ++fPos;
            }
            if (fSrc.compare(fPos, 2, "//") == 0) {
                while (fPos < fSrc.size() && fSrc[fPos] != '\n')
                    ++fPos;
            } else if (fPos < fSrc.size() && fSrc[fPos] == '{') {
                SkipUntil("}", 1);
            } else if (fSrc.compare(fPos, 2, "(*") == 0) {
                SkipUntil("*)", 2);
            } else {
                return;
            }
        }
    }
    void SkipUntil(const char* close, size_t openLen) {
        // The search begins after the opening sign, so "(*)" opens a comment and does not also
        // close it. Comments do not nest: the first closing sign ends them. One that is never
        // closed runs to the end of the text.
        size_t end = fSrc.find(close, fPos + openLen);
        size_t stop = end == std::string::npos ? fSrc.size() : end + std::char_traits<char>::length(close);
        for (size_t i = fPos; i < stop; ++i) {
            if (fSrc[i] == '\n') {
                ++fLine;
                fLineStart = i + 1;
            }
        }
        fPos = stop;
    }
    // A point belongs to the number only when a digit follows, so 1..5 gives 1, ".." and 5. An "e"
    // is taken only with an exponent behind it. A whole number too large for 64 bits, such as
    // 9223372036854775808, falls through and becomes a Float.
    TToken Number(TToken& t) {
        size_t b = fPos;
        while (fPos < fSrc.size() && IsDigit(fSrc[fPos]))
            ++fPos;
        bool isFloat = false;
        if (fPos + 1 < fSrc.size() && fSrc[fPos] == '.' && IsDigit(fSrc[fPos + 1])) {
            isFloat = true;
            ++fPos;
            while (fPos < fSrc.size() && IsDigit(fSrc[fPos]))
                ++fPos;
        }
        if (fPos < fSrc.size() && (fSrc[fPos] == 'e' || fSrc[fPos] == 'E')) {
            // p runs ahead of fPos so that nothing is consumed until a digit proves the exponent:
            // "2e" stays the number 2 followed by the name e.
            size_t p = fPos + 1;
            if (p < fSrc.size() && (fSrc[p] == '+' || fSrc[p] == '-'))
                ++p;
            if (p < fSrc.size() && IsDigit(fSrc[p])) {
                isFloat = true;
                fPos = p;
                while (fPos < fSrc.size() && IsDigit(fSrc[fPos]))
                    ++fPos;
            }
        }
        t.Spelling = fSrc.substr(b, fPos - b);
        int64_t i;
        if (!isFloat && TryStrToInt64(t.Spelling, i)) {
            t.Kind = TTok::Integer;
            t.Int = i;
            return t;
        }
        // Number text is always read with "." here, whatever the process's decimal separator.
        std::string text = t.Spelling;
        char sep = FormatSettings().DecimalSeparator;
        for (char& ch : text) {
            if (ch == '.')
                ch = sep;
        }
        double d;
        if (!TryStrToFloat(text, d))
            throw TCompileError{"Expression expected", t.Line, t.Column};
        t.Kind = TTok::Float;
        t.Float = d;
        return t;
    }

    // The text is shared, so that a look ahead on a copy of the lexer costs the same for any text.
    std::shared_ptr<const std::string> fText;
    // A view into fText, so it has to be declared after it. Copies of the lexer share the same
    // string, and the view stays valid in each of them.
    std::string_view fSrc;
    size_t fPos = 0;
    int fLine = 1;
    size_t fLineStart = 0;
};

} // namespace

// ---- Tree --------------------------------------------------------------------------------------

enum class TFlow { Normal, Break, Continue, Exit };

struct TExec;
struct TFuncDecl;

// Where a variable's value lives: a base value (a slot of a frame, never moved while the frame
// lives) and the indexes that lead into it, all evaluated before anything is read or written.
struct TLocation {
    // An empty Path means the whole variable. With indexes, Base is the outermost array or text
    // and each entry leads one level further in.
    TScriptValue* Base = nullptr;
    std::vector<int64_t> Path;
};

// A node of an expression. Height, Size and Calls describe the subtree and are complete only once
// the parent has called Adopt for each child. The parser uses them to refuse trees that are too
// deep, to price steps and to decide whether an append in place is allowed.
struct TExpr {
    virtual ~TExpr() = default;
    virtual TScriptValue Eval(TExec& x) const = 0;
    // Variables: where the value lives; the index expressions are evaluated here.
    virtual void Locate(TExec&, TLocation&) const { throw Exception("Left side cannot be assigned to"); }
    virtual bool IsVariable() const { return false; }
    int Height = 1;     // the depth of the tree below and including this node
    int Size = 1;       // its number of nodes
    bool Calls = false; // a script function or a built-in with variable arguments is called below
    // Adopting a child of height 3 with 5 nodes and a leaf gives height 4 and size 7.
    void Adopt(const TExpr& child) {
        Height = std::max(Height, child.Height + 1);
        Size += child.Size;
        Calls = Calls || child.Calls;
    }
};
using PExpr = std::unique_ptr<TExpr>;

// A node of a statement. Run answers how the statement ended: anything but Normal stops the
// surrounding list and travels up to the loop, or for Exit to the routine, that it concerns.
struct TStmt {
    virtual ~TStmt() = default;
    virtual TFlow Run(TExec& x) const = 0;
    // The nodes the statement evaluates, loop bodies apart (each step of a loop counts its body).
    int Cost = 1;
    // How deep its statements and expressions nest, itself included.
    int Depth = 1;
};
using PStmt = std::unique_ptr<TStmt>;

// The expressions belong to TProgram::Shared; these are plain pointers, so several variables of
// one declaration can use the same bounds.
struct TDimension {
    const TExpr* Low = nullptr; // nullptr: 0
    const TExpr* High = nullptr;
};

// How one constant or variable starts out. Init wins when present, otherwise Dimensions build an
// array filled with Initial, otherwise Initial itself is stored.
struct TLocal {
    int Slot = 0;
    TScriptValue Initial;
    const TExpr* Init = nullptr; // constants and initialised variables
    std::vector<TDimension> Dimensions;
};

// A compiled routine, or the main block. Slots are handed out in the order of declaration: for a
// function with parameters a and b and a local c, a is 0, b is 1, the result is 2, c is 3 and
// SlotCount is 4. Binding arguments relies on parameter i having slot i.
struct TFuncDecl {
    std::string Name; // lower case
    bool IsFunction = false;
    int Level = 0; // 0 for the main block, 1 for its routines, ...
    std::vector<std::string> Params;
    std::vector<bool> ByRef;
    bool AnyByRef = false;
    int ResultSlot = -1;
    int SlotCount = 0; // parameters, the result, then the locals
    std::vector<TLocal> Locals;
    // Owned by pointer, so the addresses that names and call nodes keep stay valid while the list
    // grows.
    std::vector<std::unique_ptr<TFuncDecl>> Nested;
    PStmt Body;
    uint64_t Cost = 1; // nodes evaluated by a call, loop bodies apart
    int Nesting = 1;   // how deep its statements and expressions nest
};

// The slots of the frames of a run, in chunks that never move, reused from call to call.
class TValueStack {
public:
    struct TMark {
        size_t Chunk = 0;
        size_t Top = 0;
    };
    // Returns count slots in a row and writes into mark the state that Pop needs. When the current
    // chunk has too little room, the rest of it is skipped: with 4090 of 4096 slots used, a
    // request for 10 starts at the head of the next chunk.
    TScriptValue* Push(size_t count, TMark& mark) {
        mark = {fChunk, fTop};
        if (fChunks.empty() || fTop + count > fChunks[fChunk].Size) {
            size_t next = fChunks.empty() ? 0 : fChunk + 1;
            // A chunk beyond the current one holds no live frame, so it can be replaced when it is
            // too small for this frame.
            if (next == fChunks.size() || fChunks[next].Size < count) {
                TChunk chunk{std::make_unique<TScriptValue[]>(std::max<size_t>(count, 4096)),
                             std::max<size_t>(count, 4096)};
                if (next == fChunks.size())
                    fChunks.push_back(std::move(chunk));
                else
                    fChunks[next] = std::move(chunk);
            }
            fChunk = next;
            fTop = 0;
        }
        TScriptValue* slots = &fChunks[fChunk].Values[fTop];
        fTop += count;
        return slots;
    }
    // Frames must be popped in the reverse order of their pushes. Clearing the slots frees their
    // texts and arrays at once and leaves the next frame with fresh values.
    void Pop(TScriptValue* slots, size_t count, const TMark& mark) {
        for (size_t i = 0; i < count; ++i)
            slots[i] = TScriptValue();
        fChunk = mark.Chunk;
        fTop = mark.Top;
    }

private:
    struct TChunk {
        std::unique_ptr<TScriptValue[]> Values;
        size_t Size = 0;
    };
    // When this list grows, only the owning pointers move; the slots stay where they are, and the
    // frames and locations pointing at them stay valid.
    std::vector<TChunk> fChunks;
    size_t fChunk = 0;
    size_t fTop = 0;
};

// Owns everything the nodes point into. Stack is kept from run to run, so later runs use the
// chunks that earlier ones made.
struct TProgram {
    TFuncDecl Main;
    std::vector<PExpr> Shared;                         // initialisers and bounds several names share
    // Keyed by lower-case name and filled only with routines declared directly in the main block,
    // as these are the ones that can be called from outside.
    std::map<std::string, const TFuncDecl*> Functions; // the program's own routines
    TValueStack Stack;
};

// What an active call needs. Static follows the nesting in the text, not the order of calls: a
// routine that calls itself gets the same Static each time, though its caller differs. Refs may be
// null when the routine has no variable parameters.
struct TFrame {
    TScriptValue* Slots;
    const TLocation* Refs; // per parameter; the bound variable of each variable parameter
    TFrame* Static;        // the frame of the enclosing routine
};

// The state of a single run. A new one is made for each Execute or CallFunction, so step counts,
// work and exception texts do not carry over.
struct TExec {
    TExec(TValueStack& stack, int64_t stepLimit, uint64_t workLimit) : Stack(stack), StepLimit(stepLimit) {
        Budget.WorkLimit = workLimit;
    }
    TValueStack& Stack;
    TFrame* Frame = nullptr;
    TScriptValue* Globals = nullptr;
    int Depth = 0;
    int64_t Steps = 0;
    int64_t StepLimit;
    TRunBudget Budget;
    // The class name and the message of the last exception an except part caught, in that order.
    TScriptValue Specials[2] = {TScriptValue::String(""), TScriptValue::String("")};

    // One loop step or call, with the nodes it evaluates.
    void Step(uint64_t cost) {
        // Steps counts loop turns and calls; Work counts the nodes behind them, so a loop with a
        // large body uses up its budget in fewer turns. Exactly StepLimit steps are allowed.
        if (++Steps > StepLimit || (Budget.Work += cost) > Budget.WorkLimit)
            throw EScriptLimitError("Script step limit exceeded");
    }
};

// A call counts the evaluations its routine may nest (its statements' and expressions' depth, known
// when the script compiles) against the run's nesting limit, which bounds the machine stack.
struct TCallDepth {
    // With a nesting of 5, a routine can be active 800 times (4000) and the 801st call is refused.
    TCallDepth(TExec& x, int nesting) : fX(x), fNesting(nesting) {
        if ((fX.Depth += fNesting) > MaxRunDepth) {
            // The destructor does not run when the constructor throws, so the amount is taken off
            // here.
            fX.Depth -= fNesting;
            throw EScriptLimitError("Script nesting too deep");
        }
    }
    ~TCallDepth() { fX.Depth -= fNesting; }
    TExec& fX;
    int fNesting;
};

namespace {

// ---- Reading and writing through a location ----------------------------------------------------

[[noreturn]] void IndexError(int64_t index) {
    throw EListError("Index out of bounds (" + IntToStr(index) + ")");
}

// The position of an index in an array, or IndexError.
size_t ItemAt(const TScriptValue& array, int64_t index) {
    // An index counts from the array's Low: with Low 5, index 7 is position 2. A value that is not
    // an array and a difference that overflows end in the same error as an index out of range.
    int64_t at;
    if (array.Kind() != TScriptValue::vkArray || __builtin_sub_overflow(index, array.ArrayLow(), &at) ||
        at < 0 || at >= static_cast<int64_t>(array.Items().size()))
        IndexError(index);
    return static_cast<size_t>(at);
}

// The bytes of the index-th character (from 1) of a UTF-8 text; a byte that starts no well-formed
// sequence is one character.
std::string_view CharBytes(std::string_view s, int64_t index) {
    // A text never has more characters than bytes, so the byte count rules out wild indexes before
    // anything is walked.
    if (index < 1 || index > static_cast<int64_t>(s.size()))
        IndexError(index);
    // The length of the first index - 1 characters is the byte offset of the wanted one. In "été",
    // 5 bytes long, index 2 gives offset 2 and the single byte of "t". Index 4 passes the first
    // test but arrives at offset 5, the end, and is refused below. The walk is charged because it
    // grows with the index.
    const size_t at = Utf8Left(s, static_cast<size_t>(index - 1)).size();
    ChargeTextWork(at);
    if (at >= s.size())
        IndexError(index);
    const size_t length = Utf8SequenceLength(s, at);
    return s.substr(at, length == 0 ? 1 : length);
}

TScriptValue CharAt(const TScriptValue& text, int64_t index) {
    return TScriptValue::String(std::string(CharBytes(text.StringRef(), index)));
}

TScriptValue ReadAt(const TScriptValue& base, const int64_t* path, size_t count) {
    const TScriptValue* v = &base;
    TScriptValue character; // the character a text gave, indexed further in place
    for (size_t k = 0; k < count; ++k) {
        if (v->Kind() == TScriptValue::vkString) {
            // v may already point at character, so the new one is built completely before the old
            // one is overwritten.
            TScriptValue c = CharAt(*v, path[k]);
            character = std::move(c);
            v = &character;
            continue;
        }
        // ItemAt raises the index error for a value that is neither a text nor an array, so Items
        // is reached only with a valid position.
        v = &v->Items()[ItemAt(*v, path[k])];
    }
    return *v;
}

TScriptValue ReadAt(const TLocation& loc) {
    return ReadAt(*loc.Base, loc.Path.data(), loc.Path.size());
}

// The text of a value that is to replace one character. It must be exactly one character long: "a"
// and the integer 5 pass, while "ab" is refused.
std::string CharOf(const TScriptValue& value) {
    std::string s = value.AsString();
    if (s.empty() || Utf8Left(s, 1).size() != s.size())
        throw EVariantTypeCastError("Could not convert variant of type (" + value.TypeName() +
                                    ") into type (Char)");
    return s;
}

// The value the path ends at, its arrays made unshared on the way; nullptr when the path ends at
// a character of a text (then text and index say which).
TScriptValue* WalkForChange(const TLocation& loc, TScriptValue*& text, int64_t& index) {
    TScriptValue* v = loc.Base;
    const size_t count = loc.Path.size();
    for (size_t k = 0; k < count; ++k) {
        const int64_t i = loc.Path[k];
        // Only the last index may name a character. A text met earlier on the path goes on to
        // ItemAt, which refuses it, because a character inside a character cannot be changed in
        // place.
        if (v->Kind() == TScriptValue::vkString && k + 1 == count) {
            // Called for its range check alone; the bytes are looked up again by the caller.
            CharBytes(v->StringRef(), i);
            text = v;
            index = i;
            return nullptr;
        }
        // The index is checked before MutableItems is called. A wrong index therefore raises
        // without copying a shared array, and a value that is not an array is not turned into an
        // empty one.
        const size_t at = ItemAt(*v, i);
        v = &v->MutableItems()[at];
    }
    return v;
}

void WriteAt(const TLocation& loc, TScriptValue value) {
    TScriptValue* text = nullptr;
    int64_t index = 0;
    TScriptValue* v = WalkForChange(loc, text, index);
    if (v) {
        *v = std::move(value);
    } else {
        // Converted before the text is touched, so a value that is no single character leaves the
        // text unchanged.
        const std::string c = CharOf(value);
        std::string& s = text->MutableString();
        // Looked up after MutableString because that call may have moved the text into a new
        // block. The offset comes from the view's address inside s; the old and new character may
        // differ in byte length, so the text can grow or shrink.
        const std::string_view old = CharBytes(s, index);
        const size_t at = static_cast<size_t>(old.data() - s.data());
        CheckTextSize(s.size() - old.size() + c.size());
        s.replace(at, old.size(), c);
    }
}

// The value at the location, moved out of it (a character is copied).
TScriptValue TakeAt(const TLocation& loc) {
    // Moving instead of copying keeps the holder count as it was, so a text the variable alone
    // held can still be changed in place by the receiver. The variable is without its value until
    // something is written back.
    TScriptValue* text = nullptr;
    int64_t index = 0;
    TScriptValue* v = WalkForChange(loc, text, index);
    if (v)
        return std::move(*v);
    return CharAt(*text, index);
}

// ---- Arrays of declarations --------------------------------------------------------------------

TScriptValue MakeArray(const std::vector<std::pair<int64_t, int64_t>>& dims, size_t at,
                       const TScriptValue& initial) {
    // Past the last dimension the item itself is returned. Every item shares the block of initial,
    // and the first change to one of them separates it.
    if (at >= dims.size())
        return initial;
    // Each pair holds the low index and the count. For 2 by 3 the outer call makes two items, and
    // each is a separate array of three.
    const int64_t count = dims[at].second;
    std::vector<TScriptValue> items;
    items.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        items.push_back(MakeArray(dims, at + 1, initial));
    return TScriptValue::Array(std::move(items), dims[at].first);
}

TScriptValue MakeArray(TExec& x, const std::vector<TDimension>& dims, const TScriptValue& initial) {
    // Every dimension is evaluated first, so that the whole declaration is refused before any of it
    // is made when it would pass the run's memory.
    std::vector<std::pair<int64_t, int64_t>> sizes; // (low, count)
    // product is the number of items at the current dimension and total the sum over all of them,
    // since the outer arrays need storage too. For 10 by 20 the products are 10 and 200, total is
    // 210, and 3360 bytes are reserved.
    int64_t total = 0, product = 1;
    for (const TDimension& d : dims) {
        const int64_t low = d.Low ? d.Low->Eval(x).AsInteger() : 0;
        const int64_t high = d.High->Eval(x).AsInteger();
        int64_t count;
        // count is still high - low here, one less than the number of items, so ">=" admits
        // 1..1000000 (999999) and refuses one item more.
        if (__builtin_sub_overflow(high, low, &count) || count >= MaxArrayItems)
            throw EScriptLimitError("Array too large");
        // Bounds that cross give an array without items and no error: a declared size of 0 has
        // high -1, and -1 + 1 is 0.
        count = std::max<int64_t>(count + 1, 0);
        // Keeping product below the memory limit also keeps total * ItemBytes far from
        // overflowing, because the parser limits the number of dimensions.
        if (__builtin_mul_overflow(product, count, &product) || product > MaxRunMemory)
            MemoryExceeded();
        total += product;
        sizes.emplace_back(low, count);
    }
    ReserveMemory(total * ItemBytes);
    return MakeArray(sizes, 0, initial);
}

// ---- Operators ---------------------------------------------------------------------------------

enum class TOp { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In };

bool IsNull(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkNull;
}
// Boolean and Empty take part in integer arithmetic, as -1 or 0 and as 0, so mixing them with
// integers still gives an Integer.
bool IsInt(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkInteger || v.Kind() == TScriptValue::vkBoolean ||
           v.Kind() == TScriptValue::vkEmpty;
}
bool IsStr(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkString;
}

// Infinity and not-a-number raise here instead of being stored, so later operations do not compute
// with them unnoticed.
TScriptValue NumberResult(double d) {
    if (std::isinf(d))
        throw EOverflow();
    if (std::isnan(d))
        throw EInvalidOp();
    return TScriptValue::Double(d);
}

// An integer result that does not fit becomes a Double: the largest 64-bit integer plus 1 gives
// about 9.22E18 and no wrapped negative number.
TScriptValue IntOrDouble(bool ok, int64_t r, double d) {
    return ok ? TScriptValue::Integer(r) : NumberResult(d);
}

// Compares byte by byte, so case matters and "B" comes before "a". Only the shorter length is
// charged, since the comparison cannot go further than that.
int CompareTexts(const std::string& a, const std::string& b) {
    ChargeTextWork(std::min(a.size(), b.size()));
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Returns -1, 0 or 1. Two texts compare as texts and an Empty value beside a text counts as an
// empty text. Integers compare exactly, and every other pair compares as doubles, so the text "10"
// equals the number 10. Null raises a cast error in the conversion; callers that accept it handle
// it beforehand.
int CompareValues(const TScriptValue& a, const TScriptValue& b) {
    if (IsStr(a) && IsStr(b))
        return CompareTexts(a.StringRef(), b.StringRef());
    if ((IsStr(a) && b.Kind() == TScriptValue::vkEmpty) || (IsStr(b) && a.Kind() == TScriptValue::vkEmpty))
        return CompareTexts(a.StringRef(), b.StringRef());
    if (IsInt(a) && IsInt(b)) {
        int64_t x = a.AsInteger(), y = b.AsInteger();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

bool ValuesEqual(const TScriptValue& a, const TScriptValue& b) {
    // Null equals Null and nothing else.
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    return CompareValues(a, b) == 0;
}

TScriptValue Concatenate(const TScriptValue& a, const TScriptValue& b) {
    // Expects two texts: StringRef would read any other kind as empty. The size is checked before
    // the new text is allocated.
    const std::string& x = a.StringRef();
    const std::string& y = b.StringRef();
    CheckTextSize(x.size() + y.size());
    std::string s;
    s.reserve(x.size() + y.size());
    s.append(x).append(y);
    return TScriptValue::String(std::move(s));
}

// Applies an operator to any pair of kinds. The order of the tests is part of the meaning: In and
// the comparisons have answers for Null, and every operator after them gives Null as soon as one
// side is Null, even for a division by zero.
TScriptValue Apply(TOp op, const TScriptValue& a, const TScriptValue& b) {
    if (op == TOp::In) {
        // The full length is charged in advance, although the search stops at the first match. A
        // right side that is not an array has no items and gives False.
        ChargeWork(b.Items().size());
        for (const TScriptValue& item : b.Items()) {
            if (ValuesEqual(a, item))
                return TScriptValue::Boolean(true);
        }
        return TScriptValue::Boolean(false);
    }
    // Relies on the order of TOp: In has already been handled, so everything from Eq on is a
    // comparison.
    if (op >= TOp::Eq) {
        if (IsNull(a) || IsNull(b)) {
            bool both = IsNull(a) && IsNull(b);
            // With Null on one side or both, only "=" and "<>" can be true; the ordering
            // comparisons are all False.
            return TScriptValue::Boolean(op == TOp::Eq ? both : op == TOp::Ne ? !both : false);
        }
        int c = CompareValues(a, b);
        switch (op) {
        case TOp::Eq:
            return TScriptValue::Boolean(c == 0);
        case TOp::Ne:
            return TScriptValue::Boolean(c != 0);
        case TOp::Lt:
            return TScriptValue::Boolean(c < 0);
        case TOp::Le:
            return TScriptValue::Boolean(c <= 0);
        case TOp::Gt:
            return TScriptValue::Boolean(c > 0);
        default:
            return TScriptValue::Boolean(c >= 0);
        }
    }
    if (IsNull(a) || IsNull(b))
        return TScriptValue::Null();
    bool bothBool = a.Kind() == TScriptValue::vkBoolean && b.Kind() == TScriptValue::vkBoolean;
    switch (op) {
    case TOp::Add:
        // Only two texts are joined. A text beside a number is converted, so "2" + 3 is the Double
        // 5.
        if (IsStr(a) && IsStr(b))
            return Concatenate(a, b);
        [[fallthrough]];
    case TOp::Sub:
    case TOp::Mul: {
        // Two Empty values are left to the branch for doubles, so their sum is the Double 0 and
        // not an Integer.
        if (IsInt(a) && IsInt(b) &&
            !(a.Kind() == TScriptValue::vkEmpty && b.Kind() == TScriptValue::vkEmpty)) {
            int64_t x = a.AsInteger(), y = b.AsInteger(), r = 0;
            bool overflow = op == TOp::Add   ? __builtin_add_overflow(x, y, &r)
                            : op == TOp::Sub ? __builtin_sub_overflow(x, y, &r)
                                             : __builtin_mul_overflow(x, y, &r);
            double dx = static_cast<double>(x), dy = static_cast<double>(y);
            return IntOrDouble(!overflow, r, op == TOp::Add ? dx + dy : op == TOp::Sub ? dx - dy : dx * dy);
        }
        double x = a.AsDouble(), y = b.AsDouble();
        double r = op == TOp::Add ? x + y : op == TOp::Sub ? x - y : x * y;
        // A date plus or minus a number stays a date, and so does the difference of two dates; a
        // product is a plain Double.
        if ((a.Kind() == TScriptValue::vkDate || b.Kind() == TScriptValue::vkDate) && op != TOp::Mul)
            return TScriptValue::Date(NumberResult(r).AsDouble());
        return NumberResult(r);
    }
    case TOp::Div: {
        // This operator gives a Double even for whole results: 6 / 2 is 3 as a Double. Its zero
        // check raises a different class than the one for div and mod, and a script can tell them
        // apart by the exception's class name.
        double x = a.AsDouble(), y = b.AsDouble();
        if (y == 0)
            throw EZeroDivide();
        return NumberResult(x / y);
    }
    case TOp::IntDiv:
    case TOp::Mod: {
        int64_t x = a.AsInteger(), y = b.AsInteger();
        if (y == 0)
            throw EDivByZero();
        // The smallest 64-bit integer divided by -1 has no representable result, and the machine
        // division would trap on it. It is answered here: div gives the same smallest value back
        // and mod gives 0. Otherwise div truncates, so -7 div 2 is -3 and -7 mod 2 is -1.
        if (y == -1)
            return TScriptValue::Integer(op == TOp::Mod ? 0 : (x == INT64_MIN ? x : -x));
        return TScriptValue::Integer(op == TOp::IntDiv ? x / y : x % y);
    }
    case TOp::And:
    case TOp::Or:
    case TOp::Xor: {
        // Two Booleans combine logically; any other pair combines bit by bit, so 6 and 3 is 2, and
        // True and 6 is 6 because True is -1.
        if (bothBool) {
            bool x = a.AsBoolean(), y = b.AsBoolean();
            return TScriptValue::Boolean(op == TOp::And ? (x && y) : op == TOp::Or ? (x || y) : (x != y));
        }
        int64_t x = a.AsInteger(), y = b.AsInteger();
        return TScriptValue::Integer(op == TOp::And ? (x & y) : op == TOp::Or ? (x | y) : (x ^ y));
    }
    case TOp::Shl:
    case TOp::Shr: {
        // Shifts work on the unsigned pattern, so shr fills with zeros and -1 shr 63 is 1. The
        // count is cut to 0..63, since shifting by 64 or more is undefined in C++; a shift by 64
        // therefore leaves the value as it is.
        uint64_t x = static_cast<uint64_t>(a.AsInteger());
        int64_t n = b.AsInteger() & 63;
        return TScriptValue::Integer(static_cast<int64_t>(op == TOp::Shl ? x << n : x >> n));
    }
    default:
        return TScriptValue();
    }
}

// ---- Expression nodes --------------------------------------------------------------------------

struct TConstExpr : TExpr {
    TScriptValue Value;
    explicit TConstExpr(TScriptValue v) : Value(std::move(v)) {}
    TScriptValue Eval(TExec&) const override { return Value; }
};

// Both sides are evaluated, left first, for every operator. "and" and "or" do not stop early, so a
// test on the left does not keep a call or an index on the right from running.
struct TBinaryExpr : TExpr {
    TOp Op;
    PExpr Left, Right;
    TBinaryExpr(TOp op, PExpr l, PExpr r) : Op(op), Left(std::move(l)), Right(std::move(r)) {
        Adopt(*Left);
        Adopt(*Right);
    }
    TScriptValue Eval(TExec& x) const override {
        TScriptValue a = Left->Eval(x);
        TScriptValue b = Right->Eval(x);
        // A shortcut for two integers, the usual case in loops. It gives what Apply would give; on
        // overflow it breaks out, and Apply computes the Double.
        if (a.Kind() == TScriptValue::vkInteger && b.Kind() == TScriptValue::vkInteger) {
            const int64_t p = a.RawInteger(), q = b.RawInteger();
            int64_t r;
            switch (Op) {
            case TOp::Add:
                if (!__builtin_add_overflow(p, q, &r))
                    return TScriptValue::Integer(r);
                break;
            case TOp::Sub:
                if (!__builtin_sub_overflow(p, q, &r))
                    return TScriptValue::Integer(r);
                break;
            case TOp::Mul:
                if (!__builtin_mul_overflow(p, q, &r))
                    return TScriptValue::Integer(r);
                break;
            case TOp::Eq:
                return TScriptValue::Boolean(p == q);
            case TOp::Ne:
                return TScriptValue::Boolean(p != q);
            case TOp::Lt:
                return TScriptValue::Boolean(p < q);
            case TOp::Le:
                return TScriptValue::Boolean(p <= q);
            case TOp::Gt:
                return TScriptValue::Boolean(p > q);
            case TOp::Ge:
                return TScriptValue::Boolean(p >= q);
            default:
                break;
            }
        }
        return Apply(Op, a, b);
    }
};

struct TNegExpr : TExpr {
    PExpr Operand;
    explicit TNegExpr(PExpr e) : Operand(std::move(e)) { Adopt(*Operand); }
    TScriptValue Eval(TExec& x) const override {
        TScriptValue v = Operand->Eval(x);
        // Null stays Null. The smallest 64-bit integer has no positive counterpart and goes on to
        // the Double branch below.
        if (IsNull(v))
            return v;
        if (IsInt(v)) {
            int64_t i = v.AsInteger();
            if (i != INT64_MIN)
                return TScriptValue::Integer(-i);
        }
        if (v.Kind() == TScriptValue::vkDate)
            return TScriptValue::Date(-v.AsDouble());
        return TScriptValue::Double(-v.AsDouble());
    }
};

struct TNotExpr : TExpr {
    PExpr Operand;
    explicit TNotExpr(PExpr e) : Operand(std::move(e)) { Adopt(*Operand); }
    TScriptValue Eval(TExec& x) const override {
        TScriptValue v = Operand->Eval(x);
        if (IsNull(v))
            return v;
        // Booleans and texts are negated logically, everything else bit by bit: not 5 is -6, and
        // not of an Empty value is -1.
        if (v.Kind() == TScriptValue::vkBoolean || IsStr(v))
            return TScriptValue::Boolean(!v.AsBoolean());
        return TScriptValue::Integer(~v.AsInteger());
    }
};

// Builds an array from a bracketed list: [1, 3..5] gives 1, 3, 4, 5. A range whose end lies below
// its start adds nothing.
struct TSetExpr : TExpr {
    std::vector<std::pair<PExpr, PExpr>> Elements; // (value or low, high or nullptr)
    TScriptValue Eval(TExec& x) const override {
        std::vector<TScriptValue> items;
        for (const auto& [low, high] : Elements) {
            TScriptValue lo = low->Eval(x);
            if (!high) {
                items.push_back(std::move(lo));
                continue;
            }
            int64_t a = lo.AsInteger(), b = high->Eval(x).AsInteger();
            if (b >= a &&
                (b - a >= MaxArrayItems || static_cast<int64_t>(items.size()) + (b - a) >= MaxArrayItems))
                throw EScriptLimitError("Array too large");
            // The whole list so far is tested again for each range, because items is a plain
            // vector that no budget counts until the array is made at the end.
            if (b >= a)
                ReserveMemory((static_cast<int64_t>(items.size()) + (b - a) + 1) * ItemBytes);
            for (int64_t i = a; i <= b; ++i)
                items.push_back(TScriptValue::Integer(i));
        }
        return TScriptValue::Array(std::move(items));
    }
};

// A variable: where it lives is fixed when the script compiles.
struct TVarExpr : TExpr {
    // Local is the running routine's frame, Global the main block's slots, Outer a frame reached
    // by following Hops static links, and Special one of the two exception texts.
    enum TWhere : uint8_t { Local, Global, Outer, Special };
    TWhere Where = Local;
    int Hops = 0; // Outer: the static links to follow
    int Slot = 0;
    bool ByRef = false;    // a variable parameter: the slot's binding says where the value lives
    bool Constant = false; // a constant: read only
    std::vector<PExpr> Index;
    // Set once the designator is parsed: a plain variable of the running routine or of the main block.
    bool PlainLocal = false;
    bool PlainGlobal = false;
    // Index has to be complete when this runs. After indexes are added it must run again,
    // otherwise Eval would take the shortcut and return the whole array instead of the item.
    void Finish() {
        PlainLocal = Index.empty() && !ByRef && Where == Local;
        PlainGlobal = Index.empty() && !ByRef && Where == Global;
    }

    bool IsVariable() const override { return !Constant; }
    // True only for two plain variables with the same address rule. Two variable parameters bound
    // to the same variable still count as different.
    bool SameVariable(const TVarExpr& o) const {
        return Where == o.Where && Hops == o.Hops && Slot == o.Slot && ByRef == o.ByRef && Index.empty() &&
               o.Index.empty();
    }
    TFrame* FrameOf(TExec& x) const {
        TFrame* f = x.Frame;
        for (int h = 0; h < Hops; ++h)
            f = f->Static;
        return f;
    }
    // Appends to loc.Path, so the caller passes a fresh location. The indexes are evaluated in the
    // running routine, even when the variable lives in another frame.
    void Locate(TExec& x, TLocation& loc) const override {
        if (Where == Special) {
            loc.Base = &x.Specials[Slot];
        } else if (Where == Global) {
            loc.Base = &x.Globals[Slot];
        } else {
            TFrame* f = FrameOf(x);
            // The binding brings its own path, and this node's indexes follow it: when a variable
            // parameter v is bound to a[2], v[3] gives the path 2, 3 from the base of a.
            if (ByRef)
                loc = f->Refs[Slot];
            else
                loc.Base = &f->Slots[Slot];
        }
        for (const PExpr& e : Index)
            loc.Path.push_back(e->Eval(x).AsInteger());
    }
    TScriptValue Eval(TExec& x) const override {
        // The two plain cases skip building a location, which saves a vector for each variable
        // read.
        if (PlainLocal)
            return x.Frame->Slots[Slot];
        if (PlainGlobal)
            return x.Globals[Slot];
        TLocation loc;
        Locate(x, loc);
        return ReadAt(loc);
    }
};

// An item or character of a value that is not a variable (a function's result).
struct TIndexValueExpr : TExpr {
    PExpr Value;
    std::vector<PExpr> Index;
    TScriptValue Eval(TExec& x) const override {
        TScriptValue v = Value->Eval(x);
        std::vector<int64_t> path;
        for (const PExpr& e : Index)
            path.push_back(e->Eval(x).AsInteger());
        return ReadAt(v, path.data(), path.size());
    }
};

// Runs a routine: a frame from the run's stack, the arguments (values, or where the variables of
// variable parameters live), the locals, then the block.
template <class TArgs>
TScriptValue Invoke(TExec& x, const TFuncDecl& f, TFrame* staticLink, const TArgs& bindArgs) {
    // The limits are tested before any slot is taken, so a refused call leaves nothing to undo.
    TCallDepth depth(x, f.Nesting);
    x.Step(f.Cost);
    TValueStack::TMark mark;
    TScriptValue* slots = x.Stack.Push(static_cast<size_t>(f.SlotCount), mark);
    // Gives the slots back however the call ends. It is declared before TRestore and so destroyed
    // after it: the caller's frame is current again before these slots are cleared.
    struct TPop {
        TExec& X;
        TScriptValue* Slots;
        size_t Count;
        TValueStack::TMark Mark;
        ~TPop() { X.Stack.Pop(Slots, Count, Mark); }
    } pop{x, slots, static_cast<size_t>(f.SlotCount), mark};
    std::vector<TLocation> refs;
    if (f.AnyByRef)
        refs.resize(f.Params.size());
    // Runs while x.Frame is still the caller's, because the arguments are written in the caller's
    // terms. Switching the frame first would read the caller's local slots out of the new, still
    // unfilled frame.
    bindArgs(slots, refs);
    TFrame frame{slots, refs.data(), staticLink};
    TFrame* saved = x.Frame;
    TScriptValue* savedGlobals = x.Globals;
    x.Frame = &frame;
    // The main block's own slots are the globals. For every other routine Globals stays as it is.
    if (f.Level == 0)
        x.Globals = slots;
    struct TRestore {
        TExec& X;
        TFrame* Saved;
        TScriptValue* SavedGlobals;
        ~TRestore() {
            X.Frame = Saved;
            X.Globals = SavedGlobals;
        }
    } restore{x, saved, savedGlobals};
    // Runs at every call, in the order of declaration and inside the new frame, so an initialiser
    // can use the parameters and the locals above it.
    for (const TLocal& local : f.Locals) {
        slots[local.Slot] = local.Init                 ? local.Init->Eval(x)
                            : local.Dimensions.empty() ? local.Initial
                                                       : MakeArray(x, local.Dimensions, local.Initial);
    }
    // The flow is dropped: whatever ends the body ends only this call, and the caller's statements
    // go on normally.
    if (f.Body)
        f.Body->Run(x);
    // The result is moved out while the slots are still filled; the guards above clear them only
    // after the return value exists. A procedure returns a default value.
    return f.IsFunction ? std::move(slots[f.ResultSlot]) : TScriptValue();
}

struct TUserCallExpr : TExpr {
    const TFuncDecl* Func;
    int Hops = 0; // from the caller's frame to the frame enclosing the routine
    std::vector<PExpr> Args;
    TScriptValue Eval(TExec& x) const override {
        // The routine needs the frame of the routine it was declared in, which need not be the
        // caller's, so the link is found by walking outward from the caller.
        TFrame* link = x.Frame;
        for (int h = 0; h < Hops; ++h)
            link = link->Static;
        return Invoke(x, *Func, link, [&](TScriptValue* slots, std::vector<TLocation>& refs) {
            for (size_t i = 0; i < Args.size(); ++i) {
                // A variable parameter gets only a location; its own slot stays unused. The other
                // arguments are evaluated into slot i, from left to right.
                if (Func->AnyByRef && Func->ByRef[i])
                    Args[i]->Locate(x, refs[i]);
                else
                    slots[i] = Args[i]->Eval(x);
            }
        });
    }
};

struct TBuiltinCallExpr : TExpr {
    // Sizes the arrays on the machine stack, so a built-in may not be registered with more than 8
    // arguments. ByRefArgs has 8 bits as well.
    static constexpr size_t MaxArgs = 8;
    const TBuiltinFunction* Func;
    std::vector<PExpr> Args;
    TScriptValue Eval(TExec& x) const override {
        x.Step(1);
        const size_t n = Args.size();
        TScriptValue temps[MaxArgs];
        TScriptValue* pointers[MaxArgs];
        // Most of the protection below is needed only when variables are handed over; with values
        // alone the results go straight to the function.
        if (Func->ByRefArgs == 0) {
            for (size_t i = 0; i < n; ++i) {
                temps[i] = Args[i]->Eval(x);
                pointers[i] = &temps[i];
            }
            return Func->Proc(TBuiltinArgs{pointers, n});
        }
        // Variable arguments: every argument is evaluated first (for a variable, where it lives),
        // then the variables' values are taken out, given to the function, and put back, each
        // through its location again, so nothing points into storage a later argument changed.
        TLocation locs[MaxArgs];
        for (size_t i = 0; i < n; ++i) {
            pointers[i] = &temps[i];
            if ((Func->ByRefArgs >> i) & 1)
                Args[i]->Locate(x, locs[i]);
            else
                temps[i] = Args[i]->Eval(x);
        }
        // Tells how many arguments have been dealt with, so that after a failure only values
        // really taken out are put back and the remaining variables are not overwritten.
        size_t taken = 0;
        // In quiet mode a failing write is swallowed, so that the exception already under way is
        // the one that reaches the script.
        auto putBack = [&](bool quiet) {
            for (size_t i = 0; i < taken; ++i) {
                if (!((Func->ByRefArgs >> i) & 1))
                    continue;
                if (!quiet) {
                    WriteAt(locs[i], std::move(temps[i]));
                    continue;
                }
                try {
                    WriteAt(locs[i], std::move(temps[i]));
                } catch (const std::exception&) {
                }
            }
        };
        TScriptValue result;
        try {
            for (; taken < n; ++taken) {
                if ((Func->ByRefArgs >> taken) & 1)
                    temps[taken] = TakeAt(locs[taken]);
            }
            result = Func->Proc(TBuiltinArgs{pointers, n});
        } catch (...) {
            // The variables get their values back even when the function fails; a script that
            // catches the error would otherwise find them emptied.
            putBack(true);
            throw;
        }
        putBack(false);
        return result;
    }
};

// ---- Statement nodes ---------------------------------------------------------------------------

struct TEmptyStmt : TStmt {
    TFlow Run(TExec&) const override { return TFlow::Normal; }
};

struct TExprStmt : TStmt {
    PExpr Expr;
    TFlow Run(TExec& x) const override {
        Expr->Eval(x);
        return TFlow::Normal;
    }
};

struct TAssignStmt : TStmt {
    PExpr Target;
    PExpr Value;
    TFlow Run(TExec& x) const override {
        // The value comes first and the indexes of the target after it, so when a function called
        // on the right changes i, a[i] uses the new i.
        TScriptValue v = Value->Eval(x);
        TLocation loc;
        Target->Locate(x, loc);
        WriteAt(loc, std::move(v));
        return TFlow::Normal;
    }
};

// A local variable of the running routine gets a value.
struct TAssignSlotStmt : TStmt {
    int Slot = 0;
    PExpr Value;
    TFlow Run(TExec& x) const override {
        x.Frame->Slots[Slot] = Value->Eval(x);
        return TFlow::Normal;
    }
};

// v := v + e, where e changes no variable: a text that v alone holds grows in place.
struct TAppendStmt : TStmt {
    std::unique_ptr<TVarExpr> Target;
    PExpr Piece;
    // Adds two integers or two texts in place; false for every other pair.
    static bool AppendInPlace(TScriptValue& v, const TScriptValue& piece) {
        int64_t sum;
        // A sum that overflows returns false, and the general path then gives the Double.
        if (v.Kind() == TScriptValue::vkInteger && piece.Kind() == TScriptValue::vkInteger &&
            !__builtin_add_overflow(v.RawInteger(), piece.RawInteger(), &sum)) {
            v.SetInteger(sum);
            return true;
        }
        if (IsStr(v) && IsStr(piece)) {
            // In v := v + v the piece shares v's block. That makes v not the sole holder, so
            // MutableString gives v a copy, while the piece keeps the old text alive and this
            // reference valid.
            const std::string& add = piece.StringRef();
            CheckTextSize(v.StringRef().size() + add.size());
            v.MutableString().append(add);
            ChargeGrowth(v, static_cast<int64_t>(add.size()));
            return true;
        }
        return false;
    }
    TFlow Run(TExec& x) const override {
        TScriptValue piece = Piece->Eval(x);
        if (Target->PlainLocal && AppendInPlace(x.Frame->Slots[Target->Slot], piece))
            return TFlow::Normal;
        TLocation loc;
        Target->Locate(x, loc);
        // An empty path covers globals, variables of enclosing routines and parameters bound to a
        // whole variable. A parameter bound to an item or a character is read, added to and
        // written back.
        if (loc.Path.empty() && AppendInPlace(*loc.Base, piece))
            return TFlow::Normal;
        TScriptValue current = ReadAt(loc);
        WriteAt(loc, Apply(TOp::Add, current, piece));
        return TFlow::Normal;
    }
};

struct TFlowStmt : TStmt {
    TFlow Flow;
    explicit TFlowStmt(TFlow f) : Flow(f) {}
    TFlow Run(TExec&) const override { return Flow; }
};

// A Boolean is read directly; other kinds go through AsBoolean, so a condition that is Null raises
// a cast error and does not count as false.
bool Truth(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkBoolean ? v.RawBoolean() : v.AsBoolean();
}

// The first statement that ends with anything but Normal stops the list, and its flow is passed on
// for the caller to judge.
TFlow RunList(TExec& x, const std::vector<PStmt>& list) {
    for (const PStmt& s : list) {
        TFlow f = s->Run(x);
        if (f != TFlow::Normal)
            return f;
    }
    return TFlow::Normal;
}

int CostOf(const std::vector<PStmt>& list) {
    int cost = 0;
    for (const PStmt& s : list)
        cost += s->Cost;
    return cost;
}

int DepthOf(const std::vector<PStmt>& list) {
    int depth = 0;
    for (const PStmt& s : list)
        depth = std::max(depth, s->Depth);
    return depth;
}

struct TCompoundStmt : TStmt {
    std::vector<PStmt> List;
    TFlow Run(TExec& x) const override { return RunList(x, List); }
};

struct TIfStmt : TStmt {
    PExpr Cond;
    PStmt Then, Else;
    TFlow Run(TExec& x) const override {
        if (Truth(Cond->Eval(x)))
            return Then->Run(x);
        return Else ? Else->Run(x) : TFlow::Normal;
    }
};

struct TWhileStmt : TStmt {
    PExpr Cond;
    PStmt Body;
    uint64_t StepCost = 1;
    TFlow Run(TExec& x) const override {
        while (Truth(Cond->Eval(x))) {
            // Charged before the body, so a loop with an empty body also reaches the limit and
            // cannot run forever.
            x.Step(StepCost);
            TFlow f = Body->Run(x);
            // Break is consumed here, Exit is passed on to the routine, and Continue needs no
            // handling because the condition comes next anyway.
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        return TFlow::Normal;
    }
};

struct TRepeatStmt : TStmt {
    std::vector<PStmt> Body;
    PExpr Cond;
    uint64_t StepCost = 1;
    TFlow Run(TExec& x) const override {
        for (;;) {
            x.Step(StepCost);
            // Continue leaves the list of statements but still tests the condition, while Break
            // skips it; the flag keeps the two apart after the inner loop.
            bool broke = false;
            for (const PStmt& s : Body) {
                TFlow f = s->Run(x);
                if (f == TFlow::Exit)
                    return f;
                if (f == TFlow::Break)
                    broke = true;
                if (f != TFlow::Normal)
                    break;
            }
            if (broke || Truth(Cond->Eval(x)))
                return TFlow::Normal;
        }
    }
};

struct TForStmt : TStmt {
    std::unique_ptr<TVarExpr> Var;
    PExpr From, To;
    bool Down = false;
    PStmt Body;
    uint64_t StepCost = 1;
    TFlow Run(TExec& x) const override {
        // Both bounds are evaluated once, before the first turn. The count runs in i and the
        // script's variable only receives it, so assigning to the variable in the body does not
        // change the number of turns. If there are no turns, the variable is not touched.
        int64_t from = From->Eval(x).AsInteger();
        int64_t to = To->Eval(x).AsInteger();
        const bool local = Var->PlainLocal;
        for (int64_t i = from; Down ? i >= to : i <= to; Down ? --i : ++i) {
            x.Step(StepCost);
            if (local) {
                x.Frame->Slots[Var->Slot].SetInteger(i);
            } else {
                // Located again at every turn, since a variable parameter may be bound to an item
                // of an array that the body has changed.
                TLocation loc;
                Var->Locate(x, loc);
                WriteAt(loc, TScriptValue::Integer(i));
            }
            TFlow f = Body->Run(x);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
            // Without this stop, a loop up to the largest 64-bit integer would overflow on the
            // next increment, and its end test would always hold.
            if (i == (Down ? INT64_MIN : INT64_MAX))
                break;
        }
        return TFlow::Normal;
    }
};

struct TCaseStmt : TStmt {
    PExpr Selector;
    std::vector<std::pair<std::vector<std::pair<PExpr, PExpr>>, PStmt>> Branches;
    PStmt Else;
    TFlow Run(TExec& x) const override {
        // The selector is evaluated once; labels are evaluated in order and the first match wins.
        // For 5 with the labels 1..3 and 4..6, the first range fails at its upper end and the
        // second one is taken. The upper end is evaluated only when the lower one fits.
        TScriptValue v = Selector->Eval(x);
        for (const auto& [values, stmt] : Branches) {
            for (const auto& [low, high] : values) {
                TScriptValue lo = low->Eval(x);
                bool hit = high ? CompareValues(v, lo) >= 0 && CompareValues(v, high->Eval(x)) <= 0
                                : ValuesEqual(v, lo);
                if (hit)
                    return stmt->Run(x);
            }
        }
        return Else ? Else->Run(x) : TFlow::Normal;
    }
};

// The first test that fits gives the name, so a class derived from another one listed here has to
// be tested before its base. Everything unlisted is reported as "Exception".
std::string ClassNameOf(const std::exception& e) {
    if (dynamic_cast<const EDivByZero*>(&e))
        return "EDivByZero";
    if (dynamic_cast<const EZeroDivide*>(&e))
        return "EZeroDivide";
    if (dynamic_cast<const EVariantTypeCastError*>(&e))
        return "EVariantTypeCastError";
    if (dynamic_cast<const EConvertError*>(&e))
        return "EConvertError";
    if (dynamic_cast<const EInvalidOp*>(&e))
        return "EInvalidOp";
    if (dynamic_cast<const EOverflow*>(&e))
        return "EOverflow";
    if (dynamic_cast<const EIntOverflow*>(&e))
        return "EIntOverflow";
    if (dynamic_cast<const EListError*>(&e))
        return "EListError";
    return "Exception";
}

struct TTryStmt : TStmt {
    std::vector<PStmt> Body;
    std::vector<PStmt> Handler;
    bool Finally = false;
    TFlow Run(TExec& x) const override {
        // A limit error passes without running the finally part, because that part would keep on
        // using a run that is already over its limit. For any other exception the part runs and
        // the exception goes on, whatever flow the part ended with.
        if (Finally) {
            TFlow f;
            try {
                f = RunList(x, Body);
            } catch (const EScriptLimitError&) {
                throw;
            } catch (...) {
                RunList(x, Handler);
                throw;
            }
            TFlow g = RunList(x, Handler);
            // Without an exception, an exit, break or continue in the finally part replaces the
            // way the body ended.
            return g != TFlow::Normal ? g : f;
        }
        int depth = x.Depth;
        try {
            return RunList(x, Body);
        } catch (const EScriptLimitError&) {
            throw;
        } catch (const std::exception& e) {
            x.Depth = depth;
            // Stored before the handler starts, since the handler reads them under the names
            // exceptionclassname and exceptionmessage. They stay until the next exception is
            // caught.
            x.Specials[0] = TScriptValue::String(ClassNameOf(e));
            x.Specials[1] = TScriptValue::String(e.what());
        }
        return RunList(x, Handler);
    }
};

// ---- Parser ------------------------------------------------------------------------------------

enum class TNameKind { Variable, Constant, Function };

struct TName {
    TNameKind Kind = TNameKind::Variable;
    const TFuncDecl* Func = nullptr; // functions
    int Level = 0;                   // variables and constants: the level of the routine holding them
    int Slot = 0;
    bool ByRef = false;
};

// One entry per routine being compiled, the innermost last. It is dropped when the routine is
// finished, and with it the names of its locals.
struct TScope {
    TFuncDecl* Decl;
    std::map<std::string, TName> Names;
};

// Parses by recursive descent with one token at hand: fTok is the current token and fLex stands
// right behind it. Errors leave through TCompileError, after which neither the parser nor the
// half-built program is used again.
class TParser {
public:
    // Reads the first token, so the constructor can already throw a compile error.
    explicit TParser(std::string source) : fLex(std::move(source)) { Advance(); }

    void ParseProgram(TProgram& program) {
        fProgram = &program;
        fScopes.push_back({&program.Main, {}});
        if (IsKeyword("program")) {
            Advance();
            ExpectName();
            ExpectSymbol(";", "';' expected");
        }
        if (IsKeyword("uses")) {
            // Scripts are self-contained: no unit files are read from disk.
            Fail("Unit files are not supported");
        }
        ParseBlock(program.Main);
        // What follows the final point is not parsed, though the one token behind it is still
        // read.
        ExpectSymbol(".", "'.' expected");
        fScopes.pop_back();
    }

private:
    // -- tokens --
    void Advance() { fTok = fLex.Next(); }
    bool IsKeyword(std::string_view k) const { return fTok.Kind == TTok::Keyword && fTok.Text == k; }
    bool IsSymbol(std::string_view s) const { return fTok.Kind == TTok::Symbol && fTok.Text == s; }
    [[noreturn]] void Fail(std::string text) const {
        throw TCompileError{std::move(text), fTok.Line, fTok.Column};
    }
    void ExpectSymbol(std::string_view s, const char* error) {
        if (!IsSymbol(s))
            Fail(error);
        Advance();
    }
    void ExpectKeyword(std::string_view k, const char* error) {
        if (!IsKeyword(k))
            Fail(error);
        Advance();
    }
    std::string ExpectName() {
        if (fTok.Kind != TTok::Name)
            Fail("Identifier expected");
        std::string name = fTok.Text;
        Advance();
        return name;
    }
    // A type: a name, or "array of" a name.
    void ExpectTypeName() {
        // The type is only read and not recorded: parameters and results take values of any kind.
        if (IsKeyword("array")) {
            Advance();
            ExpectKeyword("of", "'OF' expected");
        }
        ExpectName();
    }

    // Counts one level of parser recursion while it lives. All parsing methods share fDepth, so
    // statements, routines and expressions add up to the same limit.
    struct TNest {
        explicit TNest(TParser& p) : P(p) {
            if (++P.fDepth > MaxParseDepth)
                P.Fail("Expression too deeply nested");
        }
        ~TNest() { --P.fDepth; }
        TParser& P;
    };

    // -- names --
    TFuncDecl& Current() { return *fScopes.back().Decl; }
    void Declare(const std::string& name, const TName& entry) {
        // Only the innermost scope is searched, so a routine may reuse a name from outside and
        // hide it, while the same name twice in one routine is refused.
        auto& names = fScopes.back().Names;
        if (names.count(name))
            Fail("Identifier redeclared: '" + name + "'");
        names[name] = entry;
    }
    // Declares a variable or constant in a new slot of the routine being compiled.
    int DeclareSlot(const std::string& name, TNameKind kind, bool byRef = false) {
        TFuncDecl& f = Current();
        const int slot = f.SlotCount++;
        Declare(name, TName{kind, nullptr, f.Level, slot, byRef});
        return slot;
    }
    const TName* Lookup(const std::string& name) const {
        // Searches from the innermost routine outward, so the nearest declaration wins. Names not
        // found here are tried as built-ins later, which means a script may hide a built-in with
        // its own name.
        for (auto it = fScopes.rbegin(); it != fScopes.rend(); ++it) {
            auto f = it->Names.find(name);
            if (f != it->Names.end())
                return &f->second;
        }
        return nullptr;
    }
    // A variable node for a slot of the routine at the level.
    std::unique_ptr<TVarExpr> VariableAt(int level, int slot, bool byRef, bool constant) {
        auto v = std::make_unique<TVarExpr>();
        // The address depends on where the name is used. Seen from level 2, a variable of level 1
        // is Outer with one hop, and one of the main block is Global without hops. A variable
        // parameter is never Global because its binding is found through a frame.
        const int here = Current().Level;
        v->Slot = slot;
        v->ByRef = byRef;
        v->Constant = constant;
        if (level == here) {
            v->Where = TVarExpr::Local;
        } else if (level == 0 && !byRef) {
            v->Where = TVarExpr::Global;
        } else {
            v->Where = TVarExpr::Outer;
            v->Hops = here - level;
        }
        v->Finish();
        return v;
    }
    // The returned address is that of the node, not of the list entry, so it stays valid while the
    // list grows.
    const TExpr* Share(PExpr e) {
        fProgram->Shared.push_back(std::move(e));
        return fProgram->Shared.back().get();
    }

    // -- declarations --
    void ParseBlock(TFuncDecl& decl) {
        // Constant, variable and routine sections may come in any order and repeat. A name is
        // known only after its declaration.
        for (;;) {
            if (IsKeyword("const")) {
                Advance();
                while (fTok.Kind == TTok::Name) {
                    std::string name = ExpectName();
                    ExpectSymbol("=", "'=' expected");
                    TLocal local;
                    // Parsed before the name is declared, so the name inside its own initialiser
                    // refers to an outer declaration, if there is one.
                    local.Init = Share(ParseExpression());
                    ExpectSymbol(";", "';' expected");
                    local.Slot = DeclareSlot(name, TNameKind::Constant);
                    decl.Locals.push_back(std::move(local));
                }
            } else if (IsKeyword("var")) {
                Advance();
                while (fTok.Kind == TTok::Name)
                    ParseVarDeclaration(decl);
            } else if (IsKeyword("procedure") || IsKeyword("function")) {
                ParseRoutine(decl);
            } else {
                break;
            }
        }
        if (!IsKeyword("begin"))
            Fail("'BEGIN' expected");
        decl.Body = ParseCompound();
        // A call is priced by its body plus the initialisers and bounds that every call evaluates.
        // Calls read this value at run time, so a routine that calls itself finds it complete
        // although its body was compiled before the price was known.
        decl.Cost += static_cast<uint64_t>(decl.Body->Cost);
        // One above the deepest statement or initialiser, for the call itself. TCallDepth counts
        // this against MaxRunDepth.
        decl.Nesting = decl.Body->Depth + 1;
        for (const TLocal& local : decl.Locals) {
            decl.Cost += local.Init ? static_cast<uint64_t>(local.Init->Size) : 1;
            decl.Nesting = std::max(decl.Nesting, (local.Init ? local.Init->Height : 1) + 1);
            for (const TDimension& d : local.Dimensions)
                decl.Cost += static_cast<uint64_t>(d.High->Size + (d.Low ? d.Low->Size : 0));
        }
    }

    void ParseVarDeclaration(TFuncDecl& decl) {
        std::vector<std::string> names{ExpectName()};
        while (IsSymbol(",")) {
            Advance();
            names.push_back(ExpectName());
        }
        ExpectSymbol(":", "':' expected");
        std::vector<TDimension> dims;
        bool isArray = false;
        if (IsKeyword("array")) {
            isArray = true;
            Advance();
            if (IsSymbol("[")) {
                Advance();
                for (;;) {
                    PExpr first = ParseExpression();
                    // array[1..10] gives its bounds directly, while array[10] becomes 0 to 10 - 1
                    // through a small subtraction node, because the size may be any expression.
                    if (IsSymbol("..")) {
                        Advance();
                        const TExpr* low = Share(std::move(first));
                        dims.push_back({low, Share(ParseExpression())});
                    } else {
                        // A single dimension n holds n items, 0 to n - 1.
                        dims.push_back(
                            {nullptr, Share(std::make_unique<TBinaryExpr>(
                                          TOp::Sub, std::move(first),
                                          std::make_unique<TConstExpr>(TScriptValue::Integer(1))))});
                    }
                    // Each dimension is one more level of arrays inside arrays.
                    if (dims.size() > static_cast<size_t>(MaxParseDepth))
                        Fail("Expression too deeply nested");
                    if (!IsSymbol(","))
                        break;
                    Advance();
                }
                ExpectSymbol("]", "']' expected");
            }
            ExpectKeyword("of", "'OF' expected");
        }
        std::string typeName = ExpectName();
        TScriptValue initial;
        FindTypeName(typeName, initial);
        // "array of" without bounds starts as an empty array; with bounds, initial stays the
        // starting value of each item.
        if (isArray && dims.empty())
            initial = TScriptValue::Array({});
        const TExpr* init = nullptr;
        if (IsSymbol("=")) {
            Advance();
            init = Share(ParseExpression());
        }
        ExpectSymbol(";", "';' expected");
        // The names share the initialiser's node but not its result: it is evaluated once per
        // name, so a function called in it runs for each of them.
        for (const std::string& name : names) {
            TLocal local;
            local.Initial = initial;
            local.Dimensions = dims;
            local.Init = init;
            local.Slot = DeclareSlot(name, TNameKind::Variable);
            decl.Locals.push_back(std::move(local));
        }
    }

    void ParseRoutine(TFuncDecl& parent) {
        // A routine declared inside another nests as deep as a statement would.
        TNest nest(*this);
        bool isFunction = IsKeyword("function");
        Advance();
        auto f = std::make_unique<TFuncDecl>();
        f->Name = ExpectName();
        f->IsFunction = isFunction;
        f->Level = parent.Level + 1;
        // Declared in the enclosing scope before its own body is parsed, so that the routine can
        // call itself and its later neighbours can call it.
        Declare(f->Name, TName{TNameKind::Function, f.get()});
        if (&parent == &fProgram->Main)
            fProgram->Functions[f->Name] = f.get();
        fScopes.push_back({f.get(), {}});
        if (IsSymbol("(")) {
            Advance();
            for (;;) {
                bool byRef = false;
                if (IsKeyword("var")) {
                    byRef = true;
                    Advance();
                } else if (IsKeyword("const")) {
                    Advance();
                }
                std::vector<std::string> names{ExpectName()};
                while (IsSymbol(",")) {
                    Advance();
                    names.push_back(ExpectName());
                }
                ExpectSymbol(":", "':' expected");
                ExpectTypeName();
                // Parameters are declared before anything else in the routine, which gives
                // parameter i slot i. Params, ByRef and the slots grow together and must stay in
                // step.
                for (std::string& n : names) {
                    DeclareSlot(n, TNameKind::Variable, byRef);
                    f->Params.push_back(std::move(n));
                    f->ByRef.push_back(byRef);
                    f->AnyByRef = f->AnyByRef || byRef;
                }
                if (!IsSymbol(";"))
                    break;
                Advance();
            }
            ExpectSymbol(")", "')' expected");
        }
        if (isFunction) {
            ExpectSymbol(":", "':' expected");
            ExpectTypeName();
            // The result is an ordinary variable named result, so a function can read and change
            // it as well as assign to it through its own name.
            f->ResultSlot = DeclareSlot("result", TNameKind::Variable);
        }
        ExpectSymbol(";", "';' expected");
        ParseBlock(*f);
        ExpectSymbol(";", "';' expected");
        fScopes.pop_back();
        parent.Nested.push_back(std::move(f));
    }

    // -- statements --
    PStmt ParseCompound() {
        TNest nest(*this);
        ExpectKeyword("begin", "'BEGIN' expected");
        auto c = std::make_unique<TCompoundStmt>();
        c->List = ParseStatementList();
        c->Cost = CostOf(c->List);
        c->Depth = DepthOf(c->List) + 1;
        ExpectKeyword("end", "'END' expected");
        return c;
    }

    std::vector<PStmt> ParseStatementList() {
        std::vector<PStmt> list;
        // The list has at least one statement, which may be an empty one: in "a; end" the
        // statement after the semicolon is empty, so a semicolon before the end is accepted.
        list.push_back(ParseStatement());
        while (IsSymbol(";")) {
            Advance();
            list.push_back(ParseStatement());
        }
        return list;
    }

    PStmt ParseStatement() {
        TNest nest(*this);
        if (fTok.Kind == TTok::Keyword) {
            const std::string k = fTok.Text;
            if (k == "begin")
                return ParseCompound();
            if (k == "ifpascal") {
                Advance();
                auto s = std::make_unique<TIfStmt>();
                s->Cond = ParseExpression();
                ExpectKeyword("then", "'THEN' expected");
                s->Then = ParseStatement();
                if (IsKeyword("else")) {
                    Advance();
                    s->Else = ParseStatement();
                }
                // Both branches are counted although only one runs, so the cost is an upper bound
                // known at compile time.
                s->Cost = s->Cond->Size + s->Then->Cost + (s->Else ? s->Else->Cost : 0);
                s->Depth = std::max({s->Cond->Height, s->Then->Depth, s->Else ? s->Else->Depth : 0}) + 1;
                return s;
            }
            if (k == "while") {
                Advance();
                auto s = std::make_unique<TWhileStmt>();
                s->Cond = ParseExpression();
                ExpectKeyword("do", "'DO' expected");
                s->Body = ParseStatement();
                // The statement itself is priced at the condition and one more; the body is
                // charged per turn. In while i < 10 do i := i + 1 the condition has 3 nodes and
                // the assignment costs 1 + 1 + 3 = 5, so each turn costs 8.
                s->Cost = s->Cond->Size + 1;
                s->StepCost = static_cast<uint64_t>(s->Cond->Size + s->Body->Cost);
                s->Depth = std::max(s->Cond->Height, s->Body->Depth) + 1;
                return s;
            }
            if (k == "repeat") {
                Advance();
                auto s = std::make_unique<TRepeatStmt>();
                s->Body = ParseStatementList();
                ExpectKeyword("until", "'UNTIL' expected");
                s->Cond = ParseExpression();
                // Cost stays at 1 because even the first pass is charged as a step when the loop
                // runs.
                s->StepCost = static_cast<uint64_t>(s->Cond->Size + CostOf(s->Body));
                s->Depth = std::max(s->Cond->Height, DepthOf(s->Body)) + 1;
                return s;
            }
            if (k == "for") {
                Advance();
                auto s = std::make_unique<TForStmt>();
                std::string name = ExpectName();
                const TName* found = Lookup(name);
                // The counter must be a variable declared in the script; constants and functions
                // are refused here.
                if (!found || found->Kind != TNameKind::Variable)
                    Fail("Undeclared identifier: '" + name + "'");
                s->Var = VariableAt(found->Level, found->Slot, found->ByRef, false);
                ExpectSymbol(":=", "':=' expected");
                s->From = ParseExpression();
                if (IsKeyword("to") || IsKeyword("downto")) {
                    s->Down = IsKeyword("downto");
                    Advance();
                } else {
                    Fail("'TO' or 'DOWNTO' expected");
                }
                s->To = ParseExpression();
                ExpectKeyword("do", "'DO' expected");
                s->Body = ParseStatement();
                s->Cost = s->From->Size + s->To->Size + 1;
                s->StepCost = static_cast<uint64_t>(s->Body->Cost) + 1;
                s->Depth = std::max({s->From->Height, s->To->Height, s->Body->Depth}) + 1;
                return s;
            }
            if (k == "case")
                return ParseCase();
            if (k == "try") {
                Advance();
                auto s = std::make_unique<TTryStmt>();
                s->Body = ParseStatementList();
                if (IsKeyword("finally")) {
                    s->Finally = true;
                } else if (!IsKeyword("except")) {
                    Fail("'FINALLY' or 'EXCEPT' expected");
                }
                Advance();
                s->Handler = ParseStatementList();
                ExpectKeyword("end", "'END' expected");
                s->Cost = CostOf(s->Body) + CostOf(s->Handler);
                s->Depth = std::max(DepthOf(s->Body), DepthOf(s->Handler)) + 1;
                return s;
            }
            // Only the flow is recorded; which loop or routine it ends is decided at run time as
            // it travels up.
            if (k == "break" || k == "continue" || k == "exit") {
                Advance();
                return std::make_unique<TFlowStmt>(k == "break"      ? TFlow::Break
                                                   : k == "continue" ? TFlow::Continue
                                                                     : TFlow::Exit);
            }
            if (k == "with")
                Fail("Objects are not supported");
            // A keyword that starts no statement, such as end, until or else, is left in place:
            // the statement is empty and the caller checks whether the word fits there.
            return std::make_unique<TEmptyStmt>();
        }
        if (fTok.Kind != TTok::Name) {
            if (IsSymbol(";") || fTok.Kind == TTok::End)
                return std::make_unique<TEmptyStmt>();
            Fail("Statement expected");
        }
        // Assignment or call.
        std::string name = fTok.Text;
        // A name at the start of a statement can be an assignment or a call. A variable must be
        // followed by ":="; everything else is parsed as an expression whose value is thrown away.
        const TName* found = Lookup(name);
        std::unique_ptr<TVarExpr> target = AssignTarget(found);
        if (target) {
            Advance();
            ParseIndexes(*target);
            if (!IsSymbol(":="))
                Fail("':=' expected");
            Advance();
            return MakeAssignment(std::move(target), ParseExpression());
        }
        auto s = std::make_unique<TExprStmt>();
        s->Expr = ParseDesignator();
        s->Cost = s->Expr->Size;
        s->Depth = s->Expr->Height + 1;
        // Reached by names that give no target, such as constants, so the message names the real
        // cause and not a missing semicolon.
        if (IsSymbol(":="))
            Fail("Left side cannot be assigned to");
        return s;
    }

    // The variable an assignment to the name sets: a variable, or the result of a function being
    // compiled (its own or an enclosing one) when the name is followed by ":="; else nullptr.
    std::unique_ptr<TVarExpr> AssignTarget(const TName* found) {
        if (!found)
            return nullptr;
        if (found->Kind == TNameKind::Variable)
            return VariableAt(found->Level, found->Slot, found->ByRef, false);
        if (found->Kind == TNameKind::Function && found->Func->IsFunction) {
            // Inside a function its name has two meanings: followed by ":=" it is the result,
            // otherwise a call. Once the function is compiled its scope is gone, and the name is
            // only a call.
            for (const TScope& s : fScopes) {
                if (s.Decl == found->Func && PeekAssign())
                    return VariableAt(found->Func->Level, found->Func->ResultSlot, false, false);
            }
        }
        return nullptr;
    }

    PStmt MakeAssignment(std::unique_ptr<TVarExpr> target, PExpr value) {
        // Taken before the parts are moved into the new statement, after which target and value
        // are empty.
        const int cost = 1 + target->Size + value->Size;
        const int depth = std::max(target->Height, value->Height) + 1;
        // v := v + e, e changing no variable: appended in place.
        if (target->Index.empty()) {
            // Only a top-level addition with the variable directly on its left fits. v + a + b is
            // parsed as (v + a) + b and goes the normal way, while v + (a + b) is appended. Calls
            // must be false, because a routine called in the piece could change v before it is
            // read.
            if (auto* add = dynamic_cast<TBinaryExpr*>(value.get());
                add && add->Op == TOp::Add && !add->Right->Calls) {
                if (auto* left = dynamic_cast<const TVarExpr*>(add->Left.get());
                    left && left->SameVariable(*target)) {
                    auto s = std::make_unique<TAppendStmt>();
                    s->Target = std::move(target);
                    s->Piece = std::move(add->Right);
                    s->Cost = cost;
                    s->Depth = depth;
                    return s;
                }
            }
        }
        if (target->Index.empty() && target->Where == TVarExpr::Local && !target->ByRef) {
            auto s = std::make_unique<TAssignSlotStmt>();
            s->Slot = target->Slot;
            s->Value = std::move(value);
            s->Cost = cost;
            s->Depth = depth;
            return s;
        }
        auto s = std::make_unique<TAssignStmt>();
        s->Target = std::move(target);
        s->Value = std::move(value);
        s->Cost = cost;
        s->Depth = depth;
        return s;
    }

    // Whether the token after the current one is ":=".
    bool PeekAssign() const {
        // A copy of the lexer reads ahead, so fLex and fTok do not move.
        TLexer probe = fLex;
        TToken next = probe.Next();
        return next.Kind == TTok::Symbol && next.Text == ":=";
    }

    void ParseIndexes(std::vector<PExpr>& index) {
        // a[1][2] and a[1, 2] give the same list of indexes.
        while (IsSymbol("[")) {
            Advance();
            index.push_back(ParseExpression());
            while (IsSymbol(",")) {
                Advance();
                index.push_back(ParseExpression());
            }
            ExpectSymbol("]", "']' expected");
        }
    }
    void ParseIndexes(TVarExpr& v) {
        ParseIndexes(v.Index);
        for (const PExpr& e : v.Index)
            v.Adopt(*e);
        // VariableAt already ran this with no indexes and marked the variable as plain; running it
        // again corrects that.
        v.Finish();
    }

    std::vector<std::pair<PExpr, PExpr>> ParseValueList(bool allowEmpty) {
        // Shared by set brackets and case labels. A single value has a null second part, and a
        // range has both.
        std::vector<std::pair<PExpr, PExpr>> values;
        if (allowEmpty && IsSymbol("]"))
            return values;
        for (;;) {
            PExpr low = ParseExpression();
            PExpr high;
            if (IsSymbol("..")) {
                Advance();
                high = ParseExpression();
            }
            values.emplace_back(std::move(low), std::move(high));
            if (!IsSymbol(","))
                break;
            Advance();
        }
        return values;
    }
    static int SizeOf(const std::vector<std::pair<PExpr, PExpr>>& values) {
        int size = 0;
        for (const auto& [a, b] : values)
            size += a->Size + (b ? b->Size : 0);
        return size;
    }

    PStmt ParseCase() {
        Advance();
        auto s = std::make_unique<TCaseStmt>();
        s->Selector = ParseExpression();
        s->Cost = s->Selector->Size;
        s->Depth = s->Selector->Height + 1;
        ExpectKeyword("of", "'OF' expected");
        while (!IsKeyword("else") && !IsKeyword("end")) {
            auto values = ParseValueList(false);
            ExpectSymbol(":", "':' expected");
            // Every label and every branch is counted, though a run stops at the first match, so
            // the price is again an upper bound.
            s->Cost += SizeOf(values);
            for (const auto& [low, high] : values)
                s->Depth = std::max({s->Depth, low->Height + 1, high ? high->Height + 1 : 0});
            s->Branches.emplace_back(std::move(values), ParseStatement());
            s->Cost += s->Branches.back().second->Cost;
            s->Depth = std::max(s->Depth, s->Branches.back().second->Depth + 1);
            if (!IsSymbol(";"))
                break;
            Advance();
        }
        if (IsKeyword("else")) {
            Advance();
            s->Else = ParseStatement();
            s->Cost += s->Else->Cost;
            s->Depth = std::max(s->Depth, s->Else->Depth + 1);
            if (IsSymbol(";"))
                Advance();
        }
        ExpectKeyword("end", "'END' expected");
        return s;
    }

    // -- expressions --
    // Expressions deeper than a run may walk are refused.
    PExpr Checked(PExpr e, const TExpr* node = nullptr) {
        // Given a node, only that node is checked and e is null, so a caller can test a tree while
        // it keeps the ownership. Calling this after each operator stops a long chain while it is
        // being built.
        const TExpr* n = node ? node : e.get();
        if (n->Height > MaxExprHeight)
            Fail("Expression too deeply nested");
        return e;
    }

    PExpr ParseExpression() {
        TNest nest(*this);
        // Comparisons bind weakest and group from the left. Since "and" binds tighter, a = 1 and b
        // = 2 is read as (a = (1 and b)) = 2, and a script has to put each comparison in
        // parentheses.
        PExpr left = ParseSimple();
        for (;;) {
            TOp op;
            if (IsSymbol(">="))
                op = TOp::Ge;
            else if (IsSymbol("<>"))
                op = TOp::Ne;
            else if (IsSymbol("<="))
                op = TOp::Le;
            else if (IsSymbol(">"))
                op = TOp::Gt;
            else if (IsSymbol("<"))
                op = TOp::Lt;
            else if (IsSymbol("="))
                op = TOp::Eq;
            else if (IsKeyword("in"))
                op = TOp::In;
            else if (IsKeyword("is"))
                Fail("Objects are not supported");
            else
                return Checked(std::move(left));
            Advance();
            left = std::make_unique<TBinaryExpr>(op, std::move(left), ParseSimple());
            Checked(nullptr, left.get());
        }
    }

    PExpr ParseSimple() {
        TNest nest(*this);
        PExpr left;
        // The sign covers the whole first term: -a * b is -(a * b), and -2 + 3 is 1. It is
        // accepted only at the start of a simple expression, so 2 * -3 needs parentheses.
        if (IsSymbol("-")) {
            Advance();
            left = std::make_unique<TNegExpr>(ParseTerm());
        } else {
            left = ParseTerm();
        }
        for (;;) {
            TOp op;
            if (IsSymbol("+"))
                op = TOp::Add;
            else if (IsSymbol("-"))
                op = TOp::Sub;
            else if (IsKeyword("or") || IsKeyword("ou"))
                op = TOp::Or;
            else if (IsKeyword("xor"))
                op = TOp::Xor;
            else
                return left;
            Advance();
            left = std::make_unique<TBinaryExpr>(op, std::move(left), ParseTerm());
            Checked(nullptr, left.get());
        }
    }

    PExpr ParseTerm() {
        TNest nest(*this);
        // "and" stands with multiplication here and "or" with addition in ParseSimple, so "and"
        // binds tighter than "or".
        PExpr left = ParseFactor();
        for (;;) {
            TOp op;
            if (IsSymbol("*"))
                op = TOp::Mul;
            else if (IsSymbol("/"))
                op = TOp::Div;
            else if (IsKeyword("div"))
                op = TOp::IntDiv;
            else if (IsKeyword("mod"))
                op = TOp::Mod;
            else if (IsKeyword("and") || IsKeyword("et"))
                op = TOp::And;
            else if (IsKeyword("shl"))
                op = TOp::Shl;
            else if (IsKeyword("shr"))
                op = TOp::Shr;
            else
                return left;
            Advance();
            left = std::make_unique<TBinaryExpr>(op, std::move(left), ParseFactor());
            Checked(nullptr, left.get());
        }
    }

    PExpr ParseFactor() {
        TNest nest(*this);
        switch (fTok.Kind) {
        case TTok::Integer: {
            auto e = std::make_unique<TConstExpr>(TScriptValue::Integer(fTok.Int));
            Advance();
            return e;
        }
        case TTok::Float: {
            auto e = std::make_unique<TConstExpr>(TScriptValue::Double(fTok.Float));
            Advance();
            return e;
        }
        case TTok::String: {
            auto e = std::make_unique<TConstExpr>(TScriptValue::String(fTok.Text));
            Advance();
            return e;
        }
        case TTok::Name:
            return ParseDesignator();
        case TTok::Keyword:
            if (IsKeyword("not") || IsKeyword("non")) {
                Advance();
                // Takes only the next factor, so not a = b is (not a) = b.
                return std::make_unique<TNotExpr>(ParseFactor());
            }
            break;
        case TTok::Symbol:
            if (IsSymbol("(")) {
                Advance();
                PExpr e = ParseExpression();
                ExpectSymbol(")", "')' expected");
                return e;
            }
            if (IsSymbol("[")) {
                Advance();
                auto e = std::make_unique<TSetExpr>();
                e->Elements = ParseValueList(true);
                for (const auto& [a, b] : e->Elements) {
                    e->Adopt(*a);
                    if (b)
                        e->Adopt(*b);
                }
                ExpectSymbol("]", "']' expected");
                return e;
            }
            // Where an operand is expected, "<" cannot be a comparison, so it opens a text. The
            // lexer may have read "<=" or "<>" as one symbol, so only the first character is
            // tested and the text is read again from just behind it.
            if (!fTok.Text.empty() && fTok.Text[0] == '<') {
                // Text between "<" and ">" is one string.
                std::string text;
                if (!fLex.RawUntilGreater(fTok.Pos + 1, text))
                    Fail("'>' expected");
                Advance();
                return std::make_unique<TConstExpr>(TScriptValue::String(text));
            }
            if (IsSymbol("@"))
                Fail("Objects are not supported");
            break;
        default:
            break;
        }
        Fail("Expression expected");
    }

    std::vector<PExpr> ParseArguments() {
        std::vector<PExpr> args;
        // Parentheses are optional for a call without arguments: F and F() mean the same.
        if (!IsSymbol("("))
            return args;
        Advance();
        if (IsSymbol(")")) {
            Advance();
            return args;
        }
        args.push_back(ParseExpression());
        while (IsSymbol(",")) {
            Advance();
            args.push_back(ParseExpression());
        }
        ExpectSymbol(")", "')' expected");
        return args;
    }

    // An index after a value that is not a variable (a call's result).
    PExpr WithIndexes(PExpr value) {
        if (!IsSymbol("["))
            return value;
        auto e = std::make_unique<TIndexValueExpr>();
        // Has to come before the next line moves value away.
        e->Adopt(*value);
        e->Value = std::move(value);
        ParseIndexes(e->Index);
        for (const PExpr& i : e->Index)
            e->Adopt(*i);
        return e;
    }

    PExpr ParseDesignator() {
        TNest nest(*this);
        std::string name = fTok.Text;
        std::string spelling = fTok.Spelling;
        int line = fTok.Line, column = fTok.Column;
        Advance();
        PExpr result;
        // The order of the tests decides what a name means: the script's own declarations first,
        // then built-in functions, then the two exception names and last the built-in constants.
        const TName* found = Lookup(name);
        if (found && found->Kind != TNameKind::Function) {
            auto v = VariableAt(found->Level, found->Slot, found->ByRef, found->Kind == TNameKind::Constant);
            ParseIndexes(*v);
            result = std::move(v);
        } else if (found) {
            auto call = std::make_unique<TUserCallExpr>();
            call->Func = found->Func;
            // Counts the static links from the running routine to the one enclosing the callee. A
            // level 1 routine calling itself gives 1 - 0 = 1, the main frame; calling a routine
            // declared directly inside it gives 0, its own frame.
            call->Hops = Current().Level - (found->Func->Level - 1);
            int argLine = fTok.Line, argColumn = fTok.Column;
            call->Args = ParseArguments();
            for (const PExpr& a : call->Args)
                call->Adopt(*a);
            // A script routine may change any variable it can see, so an expression with such a
            // call is kept out of the append in place.
            call->Calls = true;
            if (call->Args.size() != call->Func->Params.size())
                throw TCompileError{"Incompatible types", argLine, argColumn};
            for (size_t i = 0; i < call->Args.size(); ++i) {
                // An argument for a variable parameter must have a place to write to: constants,
                // literals, sums and call results are refused.
                if (call->Func->ByRef[i] && !call->Args[i]->IsVariable())
                    throw TCompileError{"Variable required", argLine, argColumn};
            }
            result = WithIndexes(std::move(call));
        } else if (const TBuiltinFunction* fn = FindBuiltinFunction(name)) {
            auto call = std::make_unique<TBuiltinCallExpr>();
            call->Func = fn;
            int argLine = fTok.Line, argColumn = fTok.Column;
            call->Args = ParseArguments();
            for (const PExpr& a : call->Args)
                call->Adopt(*a);
            // A built-in without variable arguments is taken to change no variable, so calling it
            // still allows an append in place.
            call->Calls = call->Calls || fn->ByRefArgs != 0;
            int n = static_cast<int>(call->Args.size());
            if (n < fn->MinArgs || n > fn->MaxArgs)
                throw TCompileError{n < fn->MinArgs ? "Not enough actual parameters"
                                                    : "Too many actual parameters",
                                    argLine, argColumn};
            for (int i = 0; i < n; ++i) {
                if (((fn->ByRefArgs >> i) & 1) && !call->Args[static_cast<size_t>(i)]->IsVariable())
                    throw TCompileError{"Variable required", argLine, argColumn};
            }
            result = WithIndexes(std::move(call));
        } else if (name == "exceptionclassname" || name == "exceptionmessage") {
            auto v = std::make_unique<TVarExpr>();
            // Built as a variable and not a constant, so each read gives the text of the exception
            // caught last at run time.
            v->Where = TVarExpr::Special;
            v->Slot = name == "exceptionclassname" ? 0 : 1;
            ParseIndexes(*v);
            result = std::move(v);
        } else {
            TScriptValue constant;
            // The message shows the name as the script spells it, while the search used lower
            // case.
            if (!FindBuiltinConstant(name, constant))
                throw TCompileError{"Undeclared identifier: '" + spelling + "'", line, column};
            result = std::make_unique<TConstExpr>(constant);
        }
        if (IsSymbol(".")) {
            // A "." after a designator would reach into an object; scripts have none.
            TLexer probe = fLex;
            TToken next = probe.Next();
            if (next.Kind == TTok::Name)
                Fail("Objects are not supported");
        }
        return result;
    }

    TLexer fLex;
    TToken fTok;
    TProgram* fProgram = nullptr;
    std::vector<TScope> fScopes;
    int fDepth = 0;
};

} // namespace

} // namespace script_detail

// ---- Script object -----------------------------------------------------------------------------

using namespace script_detail;

TScript::TScript() : fSyntaxType(KivoScriptSyntaxName) {}
TScript::~TScript() = default;

// Drops the text, the program and the error, but keeps the chosen syntax and the limits.
void TScript::Clear() {
    fProgram.reset();
    fLines.clear();
    fErrorText.clear();
    fErrorPos.clear();
}

bool TScript::Compile() {
    // The old program goes first, so after a failed compilation there is nothing to run and
    // Execute refuses, instead of running the earlier version.
    fProgram.reset();
    fErrorText.clear();
    fErrorPos.clear();
    if (!SameText(fSyntaxType, KivoScriptSyntaxName)) {
        fErrorText = "Unknown syntax: " + fSyntaxType;
        return false;
    }
    std::string source;
    for (const std::string& line : fLines) {
        source += line;
        // One line end per entry makes the line number of an error equal to the entry's position
        // in fLines, counted from 1.
        source += '\n';
    }
    auto program = std::make_unique<TProgram>();
    try {
        TParser parser(std::move(source));
        parser.ParseProgram(*program);
    } catch (const TCompileError& e) {
        fErrorText = e.Text;
        fErrorPos = IntToStr(e.Line) + ":" + IntToStr(e.Column);
        return false;
    }
    fProgram = std::move(program);
    return true;
}

void TScript::Execute() {
    if (!fProgram)
        throw Exception("Script is not compiled");
    // x comes before scope, so the scope ends first and the thread no longer points at the budget
    // when x is destroyed.
    TExec x(fProgram->Stack, fStepLimit, fWorkLimit);
    TRunScope scope(x.Budget);
    Invoke(x, fProgram->Main, nullptr, [](TScriptValue*, std::vector<TLocation>&) {});
}

TScriptValue TScript::CallFunction(std::string_view name, const std::vector<TScriptValue>& args) {
    if (!fProgram)
        throw Exception("Script is not compiled");
    // The keys are lower case, so the name matches in any case. Routines nested inside others are
    // not found.
    auto it = fProgram->Functions.find(LowerCase(name));
    if (it == fProgram->Functions.end())
        throw Exception("Undeclared identifier: '" + std::string(name) + "'");
    const TFuncDecl& f = *it->second;
    if (args.size() != f.Params.size())
        throw Exception("Incompatible types");
    // Every call has its full limits again and starts with new globals, so nothing that Execute or
    // an earlier call left in them is seen.
    TExec x(fProgram->Stack, fStepLimit, fWorkLimit);
    TRunScope scope(x.Budget);
    // The function's globals are those of the program's main block, set up without running it.
    const TFuncDecl& main = fProgram->Main;
    TValueStack::TMark mark;
    TScriptValue* globals = x.Stack.Push(static_cast<size_t>(main.SlotCount), mark);
    // Declared after scope and so destroyed before it: the globals are freed while the budget that
    // counted them is still current.
    struct TPop {
        TValueStack& Stack;
        TScriptValue* Slots;
        size_t Count;
        TValueStack::TMark Mark;
        ~TPop() { Stack.Pop(Slots, Count, Mark); }
    } pop{x.Stack, globals, static_cast<size_t>(main.SlotCount), mark};
    // The globals' initialisers may read other globals and call functions, so the frame and
    // Globals are set before the first of them is evaluated. Refs can be null because the main
    // block has no parameters.
    TFrame mainFrame{globals, nullptr, nullptr};
    x.Frame = &mainFrame;
    x.Globals = globals;
    for (const TLocal& local : main.Locals) {
        globals[local.Slot] = local.Init                 ? local.Init->Eval(x)
                              : local.Dimensions.empty() ? local.Initial
                                                         : MakeArray(x, local.Dimensions, local.Initial);
    }
    // Variable parameters of the called function get the arguments' own copies.
    std::vector<TScriptValue> values(args);
    // Only routines of level 1 are in Functions, so the main frame is the right static link for
    // each of them.
    return Invoke(x, f, &mainFrame, [&](TScriptValue* slots, std::vector<TLocation>& refs) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (f.ByRef[i])
                refs[i].Base = &values[i];
            else
                slots[i] = values[i];
        }
    });
}

} // namespace oxbrow
