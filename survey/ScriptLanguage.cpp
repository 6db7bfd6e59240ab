#include "survey/ScriptLanguage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "Commun/RunTimeText.h"
#include "survey/ScriptFunctions.h"

namespace oxbrow {

// ---- Values ------------------------------------------------------------------------------------

TScriptValue TScriptValue::Null() {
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
TScriptValue TScriptValue::Date(double value) {
    TScriptValue v;
    v.fKind = vkDate;
    v.fDouble = value;
    return v;
}
TScriptValue TScriptValue::String(std::string value) {
    TScriptValue v;
    v.fKind = vkString;
    v.fString = std::move(value);
    return v;
}
TScriptValue TScriptValue::Array(std::vector<TScriptValue> items) {
    TScriptValue v;
    v.fKind = vkArray;
    v.fArray = std::make_shared<std::vector<TScriptValue>>(std::move(items));
    return v;
}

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
        if (SameText(fString, "True"))
            return true;
        if (SameText(fString, "False"))
            return false;
        double d;
        if (TryStrToFloat(fString, d))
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
        return fBool ? -1 : 0;
    case vkInteger:
        return static_cast<double>(fInt);
    case vkDouble:
    case vkDate:
        return fDouble;
    case vkString: {
        double d;
        if (TryStrToFloat(fString, d))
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
        int64_t i;
        if (TryStrToInt64(fString, i))
            return i;
        double d;
        if (TryStrToFloat(fString, d))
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
        return fString;
    default:
        CastError(*this, "String");
    }
}

const std::vector<TScriptValue>& TScriptValue::Items() const {
    static const std::vector<TScriptValue> none;
    return fKind == vkArray && fArray ? *fArray : none;
}

std::vector<TScriptValue>& TScriptValue::MutableItems() {
    if (fKind != vkArray || !fArray) {
        *this = Array({});
    } else if (fArray.use_count() > 1) {
        fArray = std::make_shared<std::vector<TScriptValue>>(*fArray);
    }
    return *fArray;
}

namespace script_detail {

namespace {

constexpr int MaxParseDepth = 200;
constexpr int MaxRunDepth = 4000;
constexpr int MaxExprHeight = 1000;
constexpr int64_t MaxSteps = 1000000;
constexpr int64_t MaxArrayItems = 1000000;

// ---- Compile errors ----------------------------------------------------------------------------

struct TCompileError {
    std::string Text;
    int Line;
    int Column;
};

// ---- Lexer -------------------------------------------------------------------------------------

enum class TTok { End, Name, Keyword, Integer, Float, String, Symbol };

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

class TLexer {
public:
    explicit TLexer(std::string source) : fSrc(std::move(source)) {}

    TToken Next() {
        SkipBlanks();
        TToken t;
        t.Pos = fPos;
        t.Line = fLine;
        t.Column = static_cast<int>(fPos - fLineStart) + 1;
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
            size_t b = ++fPos;
            while (fPos < fSrc.size() && std::isxdigit(static_cast<unsigned char>(fSrc[fPos])))
                ++fPos;
            if (b == fPos)
                throw TCompileError{"Expression expected", t.Line, t.Column};
            t.Spelling = fSrc.substr(b - 1, fPos - b + 1);
            int64_t v;
            if (!TryStrToInt64("$" + fSrc.substr(b, fPos - b), v))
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
        size_t end = fSrc.find('>', pos);
        if (end == std::string::npos)
            return false;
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

    std::string fSrc;
    size_t fPos = 0;
    int fLine = 1;
    size_t fLineStart = 0;
};

} // namespace

// ---- Tree --------------------------------------------------------------------------------------

enum class TFlow { Normal, Break, Continue, Exit };

struct TExec;
struct TFuncDecl;

struct TExpr {
    virtual ~TExpr() = default;
    virtual TScriptValue Eval(TExec& x) const = 0;
    // The variable the expression stands for, or nullptr for a value that is not a variable.
    virtual TScriptValue* Ref(TExec&) const { return nullptr; }
    virtual bool IsVariable() const { return false; }
    int Height = 1; // the depth of the tree below and including this node
};
using PExpr = std::unique_ptr<TExpr>;

struct TStmt {
    virtual ~TStmt() = default;
    virtual TFlow Run(TExec& x) const = 0;
};
using PStmt = std::unique_ptr<TStmt>;

struct TLocal {
    std::string Name; // lower case
    TScriptValue Initial;
    PExpr Init;                                      // constants and initialised variables
    std::vector<std::pair<PExpr, PExpr>> Dimensions; // arrays: (low or nullptr, high)
};

struct TFuncDecl {
    std::string Name; // lower case
    bool IsFunction = false;
    const TFuncDecl* Parent = nullptr;
    std::vector<std::string> Params;
    std::vector<bool> ByRef;
    std::vector<TLocal> Locals;
    std::vector<std::unique_ptr<TFuncDecl>> Nested;
    PStmt Body;
};

struct TProgram {
    TFuncDecl Main;
    std::vector<std::vector<std::pair<PExpr, PExpr>>> Bounds; // array bounds the declarations share
    std::map<std::string, const TFuncDecl*> Functions;        // the program's own functions
};

struct TFrame {
    const TFuncDecl* Decl;
    TFrame* StaticLink;
    std::unordered_map<std::string, std::shared_ptr<TScriptValue>> Vars;
};

struct TExec {
    TFrame* Current = nullptr;
    int Depth = 0;
    int64_t Steps = 0;
    TScriptValue ExceptionClassName = TScriptValue::String("");
    TScriptValue ExceptionMessage = TScriptValue::String("");

    TScriptValue* Find(const std::string& name) {
        for (TFrame* f = Current; f; f = f->StaticLink) {
            auto it = f->Vars.find(name);
            if (it != f->Vars.end())
                return it->second.get();
        }
        if (name == "exceptionclassname")
            return &ExceptionClassName;
        if (name == "exceptionmessage")
            return &ExceptionMessage;
        throw Exception("Undeclared identifier: '" + name + "'");
    }
    void Step() {
        if (++Steps > MaxSteps)
            throw EScriptLimitError("Script step limit exceeded");
    }
};

struct TDepthGuard {
    explicit TDepthGuard(TExec& x) : fX(x) {
        if (++fX.Depth > MaxRunDepth) {
            --fX.Depth;
            throw EScriptLimitError("Script nesting too deep");
        }
    }
    ~TDepthGuard() { --fX.Depth; }
    TExec& fX;
};

namespace {

TScriptValue MakeArray(TExec& x, const std::vector<std::pair<PExpr, PExpr>>& dims, size_t at,
                       const TScriptValue& initial) {
    if (at >= dims.size())
        return initial;
    int64_t high = dims[at].second->Eval(x).AsInteger();
    if (high < -1 || high >= MaxArrayItems)
        throw EScriptLimitError("Array too large");
    std::vector<TScriptValue> items;
    items.reserve(static_cast<size_t>(high + 1));
    for (int64_t i = 0; i <= high; ++i)
        items.push_back(MakeArray(x, dims, at + 1, initial));
    return TScriptValue::Array(std::move(items));
}

// Runs a function's block with the arguments already evaluated (by value or as references).
TScriptValue Invoke(TExec& x, const TFuncDecl& f, std::vector<std::shared_ptr<TScriptValue>> args) {
    TDepthGuard guard(x);
    x.Step();
    TFrame frame{&f, nullptr, {}};
    for (TFrame* p = x.Current; p; p = p->StaticLink) {
        if (p->Decl == f.Parent) {
            frame.StaticLink = p;
            break;
        }
    }
    for (size_t i = 0; i < f.Params.size(); ++i)
        frame.Vars[f.Params[i]] = std::move(args[i]);
    if (f.IsFunction)
        frame.Vars["result"] = std::make_shared<TScriptValue>();
    TFrame* saved = x.Current;
    x.Current = &frame;
    struct TRestore {
        TExec& X;
        TFrame* Saved;
        ~TRestore() { X.Current = Saved; }
    } restore{x, saved};
    for (const TLocal& local : f.Locals) {
        TScriptValue v = local.Init                 ? local.Init->Eval(x)
                         : local.Dimensions.empty() ? local.Initial
                                                    : MakeArray(x, local.Dimensions, 0, local.Initial);
        frame.Vars[local.Name] = std::make_shared<TScriptValue>(std::move(v));
    }
    if (f.Body)
        f.Body->Run(x);
    return f.IsFunction ? *frame.Vars["result"] : TScriptValue();
}

// ---- Operators ---------------------------------------------------------------------------------

enum class TOp { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In };

bool IsNull(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkNull;
}
bool IsInt(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkInteger || v.Kind() == TScriptValue::vkBoolean ||
           v.Kind() == TScriptValue::vkEmpty;
}
bool IsStr(const TScriptValue& v) {
    return v.Kind() == TScriptValue::vkString;
}

TScriptValue NumberResult(double d) {
    if (std::isinf(d))
        throw EOverflow();
    if (std::isnan(d))
        throw EInvalidOp();
    return TScriptValue::Double(d);
}

TScriptValue IntOrDouble(bool ok, int64_t r, double d) {
    return ok ? TScriptValue::Integer(r) : NumberResult(d);
}

int CompareValues(const TScriptValue& a, const TScriptValue& b) {
    if (IsStr(a) && IsStr(b)) {
        int c = a.AsString().compare(b.AsString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if ((IsStr(a) && b.Kind() == TScriptValue::vkEmpty) || (IsStr(b) && a.Kind() == TScriptValue::vkEmpty)) {
        int c = a.AsString().compare(b.AsString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (IsInt(a) && IsInt(b)) {
        int64_t x = a.AsInteger(), y = b.AsInteger();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

bool ValuesEqual(const TScriptValue& a, const TScriptValue& b) {
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    return CompareValues(a, b) == 0;
}

TScriptValue Apply(TOp op, const TScriptValue& a, const TScriptValue& b) {
    if (op == TOp::In) {
        for (const TScriptValue& item : b.Items()) {
            if (ValuesEqual(a, item))
                return TScriptValue::Boolean(true);
        }
        return TScriptValue::Boolean(false);
    }
    if (op >= TOp::Eq) {
        if (IsNull(a) || IsNull(b)) {
            bool both = IsNull(a) && IsNull(b);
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
        if (IsStr(a) && IsStr(b)) {
            CheckTextSize(a.AsString().size() + b.AsString().size());
            return TScriptValue::String(a.AsString() + b.AsString());
        }
        [[fallthrough]];
    case TOp::Sub:
    case TOp::Mul: {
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
        if ((a.Kind() == TScriptValue::vkDate || b.Kind() == TScriptValue::vkDate) && op != TOp::Mul)
            return TScriptValue::Date(NumberResult(r).AsDouble());
        return NumberResult(r);
    }
    case TOp::Div: {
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
        if (y == -1)
            return TScriptValue::Integer(op == TOp::Mod ? 0 : (x == INT64_MIN ? x : -x));
        return TScriptValue::Integer(op == TOp::IntDiv ? x / y : x % y);
    }
    case TOp::And:
    case TOp::Or:
    case TOp::Xor: {
        if (bothBool) {
            bool x = a.AsBoolean(), y = b.AsBoolean();
            return TScriptValue::Boolean(op == TOp::And ? (x && y) : op == TOp::Or ? (x || y) : (x != y));
        }
        int64_t x = a.AsInteger(), y = b.AsInteger();
        return TScriptValue::Integer(op == TOp::And ? (x & y) : op == TOp::Or ? (x | y) : (x ^ y));
    }
    case TOp::Shl:
    case TOp::Shr: {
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

struct TBinaryExpr : TExpr {
    TOp Op;
    PExpr Left, Right;
    TBinaryExpr(TOp op, PExpr l, PExpr r) : Op(op), Left(std::move(l)), Right(std::move(r)) {
        Height = std::max(Left->Height, Right->Height) + 1;
    }
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        TScriptValue a = Left->Eval(x);
        TScriptValue b = Right->Eval(x);
        return Apply(Op, a, b);
    }
};

struct TNegExpr : TExpr {
    PExpr Operand;
    explicit TNegExpr(PExpr e) : Operand(std::move(e)) { Height = Operand->Height + 1; }
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        TScriptValue v = Operand->Eval(x);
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
    explicit TNotExpr(PExpr e) : Operand(std::move(e)) { Height = Operand->Height + 1; }
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        TScriptValue v = Operand->Eval(x);
        if (IsNull(v))
            return v;
        if (v.Kind() == TScriptValue::vkBoolean || IsStr(v))
            return TScriptValue::Boolean(!v.AsBoolean());
        return TScriptValue::Integer(~v.AsInteger());
    }
};

struct TSetExpr : TExpr {
    std::vector<std::pair<PExpr, PExpr>> Elements; // (value or low, high or nullptr)
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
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
            for (int64_t i = a; i <= b; ++i)
                items.push_back(TScriptValue::Integer(i));
        }
        return TScriptValue::Array(std::move(items));
    }
};

struct TVarExpr : TExpr {
    std::string Name;
    std::vector<PExpr> Index;
    explicit TVarExpr(std::string name) : Name(std::move(name)) {}
    bool IsVariable() const override { return true; }
    TScriptValue* Ref(TExec& x) const override {
        TScriptValue* v = x.Find(Name);
        for (const PExpr& e : Index) {
            int64_t i = e->Eval(x).AsInteger();
            if (v->Kind() == TScriptValue::vkString && &e == &Index.back()) {
                return nullptr; // a character of a string is read, not referenced
            }
            std::vector<TScriptValue>& items = v->MutableItems();
            if (i < 0 || i >= static_cast<int64_t>(items.size()))
                throw EListError("Index out of bounds (" + IntToStr(i) + ")");
            v = &items[static_cast<size_t>(i)];
        }
        return v;
    }
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        if (Index.empty())
            return *x.Find(Name);
        const TScriptValue* v = x.Find(Name);
        for (const PExpr& e : Index) {
            int64_t i = e->Eval(x).AsInteger();
            if (v->Kind() == TScriptValue::vkString) {
                std::string s = v->AsString();
                if (i < 1 || i > static_cast<int64_t>(s.size()))
                    throw EListError("Index out of bounds (" + IntToStr(i) + ")");
                return TScriptValue::String(std::string(1, s[static_cast<size_t>(i - 1)]));
            }
            const std::vector<TScriptValue>& items = v->Items();
            if (i < 0 || i >= static_cast<int64_t>(items.size()))
                throw EListError("Index out of bounds (" + IntToStr(i) + ")");
            v = &items[static_cast<size_t>(i)];
        }
        return *v;
    }
};

struct TUserCallExpr : TExpr {
    const TFuncDecl* Func;
    std::vector<PExpr> Args;
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        std::vector<std::shared_ptr<TScriptValue>> args;
        for (size_t i = 0; i < Args.size(); ++i) {
            if (Func->ByRef[i]) {
                // The variable itself: share its storage with the callee.
                const auto* var = static_cast<const TVarExpr*>(Args[i].get());
                if (var->Index.empty()) {
                    bool found = false;
                    for (TFrame* f = x.Current; f && !found; f = f->StaticLink) {
                        auto it = f->Vars.find(var->Name);
                        if (it != f->Vars.end()) {
                            args.push_back(it->second);
                            found = true;
                        }
                    }
                    if (found)
                        continue;
                }
                args.push_back(std::make_shared<TScriptValue>(Args[i]->Eval(x)));
            } else {
                args.push_back(std::make_shared<TScriptValue>(Args[i]->Eval(x)));
            }
        }
        return Invoke(x, *Func, std::move(args));
    }
};

struct TBuiltinCallExpr : TExpr {
    const TBuiltinFunction* Func;
    std::vector<PExpr> Args;
    TScriptValue Eval(TExec& x) const override {
        TDepthGuard guard(x);
        x.Step();
        std::vector<TScriptValue> temps(Args.size());
        TBuiltinArgs args(Args.size());
        for (size_t i = 0; i < Args.size(); ++i) {
            TScriptValue* ref = (Func->ByRefArgs >> i) & 1 ? Args[i]->Ref(x) : nullptr;
            if (ref) {
                args[i] = ref;
            } else {
                temps[i] = Args[i]->Eval(x);
                args[i] = &temps[i];
            }
        }
        return Func->Proc(args);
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
        TScriptValue v = Value->Eval(x);
        TScriptValue* ref = Target->Ref(x);
        if (!ref)
            throw Exception("Left side cannot be assigned to");
        *ref = std::move(v);
        return TFlow::Normal;
    }
};

struct TFlowStmt : TStmt {
    TFlow Flow;
    explicit TFlowStmt(TFlow f) : Flow(f) {}
    TFlow Run(TExec&) const override { return Flow; }
};

struct TCompoundStmt : TStmt {
    std::vector<PStmt> List;
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
        for (const PStmt& s : List) {
            TFlow f = s->Run(x);
            if (f != TFlow::Normal)
                return f;
        }
        return TFlow::Normal;
    }
};

struct TIfStmt : TStmt {
    PExpr Cond;
    PStmt Then, Else;
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
        if (Cond->Eval(x).AsBoolean())
            return Then->Run(x);
        return Else ? Else->Run(x) : TFlow::Normal;
    }
};

struct TWhileStmt : TStmt {
    PExpr Cond;
    PStmt Body;
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
        while (Cond->Eval(x).AsBoolean()) {
            x.Step();
            TFlow f = Body->Run(x);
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
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
        for (;;) {
            x.Step();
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
            if (broke || Cond->Eval(x).AsBoolean())
                return TFlow::Normal;
        }
    }
};

struct TForStmt : TStmt {
    PExpr Var;
    PExpr From, To;
    bool Down = false;
    PStmt Body;
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
        int64_t from = From->Eval(x).AsInteger();
        int64_t to = To->Eval(x).AsInteger();
        for (int64_t i = from; Down ? i >= to : i <= to; Down ? --i : ++i) {
            x.Step();
            TScriptValue* ref = Var->Ref(x);
            if (!ref)
                throw Exception("Left side cannot be assigned to");
            *ref = TScriptValue::Integer(i);
            TFlow f = Body->Run(x);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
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
        TDepthGuard guard(x);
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
    if (dynamic_cast<const EListError*>(&e))
        return "EListError";
    return "Exception";
}

struct TTryStmt : TStmt {
    std::vector<PStmt> Body;
    std::vector<PStmt> Handler;
    bool Finally = false;
    static TFlow RunList(TExec& x, const std::vector<PStmt>& list) {
        for (const PStmt& s : list) {
            TFlow f = s->Run(x);
            if (f != TFlow::Normal)
                return f;
        }
        return TFlow::Normal;
    }
    TFlow Run(TExec& x) const override {
        TDepthGuard guard(x);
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
            return g != TFlow::Normal ? g : f;
        }
        int depth = x.Depth;
        try {
            return RunList(x, Body);
        } catch (const EScriptLimitError&) {
            throw;
        } catch (const std::exception& e) {
            x.Depth = depth;
            x.ExceptionClassName = TScriptValue::String(ClassNameOf(e));
            x.ExceptionMessage = TScriptValue::String(e.what());
        }
        return RunList(x, Handler);
    }
};

// ---- Parser ------------------------------------------------------------------------------------

enum class TNameKind { Variable, Constant, Function };

struct TScope {
    TFuncDecl* Decl;
    std::map<std::string, std::pair<TNameKind, const TFuncDecl*>> Names;
};

class TParser {
public:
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

    struct TNest {
        explicit TNest(TParser& p) : P(p) {
            if (++P.fDepth > MaxParseDepth)
                P.Fail("Expression too deeply nested");
        }
        ~TNest() { --P.fDepth; }
        TParser& P;
    };

    // -- names --
    void Declare(const std::string& name, TNameKind kind, const TFuncDecl* func = nullptr) {
        auto& names = fScopes.back().Names;
        if (names.count(name))
            Fail("Identifier redeclared: '" + name + "'");
        names[name] = {kind, func};
    }
    const std::pair<TNameKind, const TFuncDecl*>* Lookup(const std::string& name) const {
        for (auto it = fScopes.rbegin(); it != fScopes.rend(); ++it) {
            auto f = it->Names.find(name);
            if (f != it->Names.end())
                return &f->second;
        }
        return nullptr;
    }

    // -- declarations --
    void ParseBlock(TFuncDecl& decl) {
        for (;;) {
            if (IsKeyword("const")) {
                Advance();
                while (fTok.Kind == TTok::Name) {
                    TLocal local;
                    local.Name = ExpectName();
                    ExpectSymbol("=", "'=' expected");
                    local.Init = ParseExpression();
                    ExpectSymbol(";", "';' expected");
                    Declare(local.Name, TNameKind::Constant);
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
    }

    void ParseVarDeclaration(TFuncDecl& decl) {
        std::vector<std::string> names{ExpectName()};
        while (IsSymbol(",")) {
            Advance();
            names.push_back(ExpectName());
        }
        ExpectSymbol(":", "':' expected");
        std::vector<std::pair<PExpr, PExpr>> dims;
        bool isArray = false;
        if (IsKeyword("array")) {
            isArray = true;
            Advance();
            if (IsSymbol("[")) {
                Advance();
                for (;;) {
                    PExpr first = ParseExpression();
                    if (IsSymbol("..")) {
                        Advance();
                        dims.emplace_back(std::move(first), ParseExpression());
                    } else {
                        // A single dimension n holds n items, 0 to n - 1.
                        auto high = std::make_unique<TBinaryExpr>(
                            TOp::Sub, std::move(first),
                            std::make_unique<TConstExpr>(TScriptValue::Integer(1)));
                        dims.emplace_back(nullptr, std::move(high));
                    }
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
        if (isArray && dims.empty())
            initial = TScriptValue::Array({});
        PExpr init;
        if (IsSymbol("=")) {
            Advance();
            init = ParseExpression();
        }
        ExpectSymbol(";", "';' expected");
        for (size_t i = 0; i < names.size(); ++i) {
            TLocal local;
            local.Name = names[i];
            local.Initial = initial;
            for (const auto& [low, high] : dims) {
                (void)low;
                local.Dimensions.emplace_back(nullptr, CloneBound(high));
            }
            if (init && i + 1 == names.size())
                local.Init = std::move(init);
            Declare(local.Name, TNameKind::Variable);
            decl.Locals.push_back(std::move(local));
        }
        fBounds.push_back(std::move(dims));
    }
    // Bounds are shared by every name of one declaration: each gets a node that evaluates the
    // original bound, which lives as long as the program.
    struct TBoundRef : TExpr {
        const TExpr* Bound;
        explicit TBoundRef(const TExpr* b) : Bound(b) {}
        TScriptValue Eval(TExec& x) const override { return Bound->Eval(x); }
    };
    PExpr CloneBound(const PExpr& e) { return std::make_unique<TBoundRef>(e.get()); }

    void ParseRoutine(TFuncDecl& parent) {
        bool isFunction = IsKeyword("function");
        Advance();
        auto f = std::make_unique<TFuncDecl>();
        f->Name = ExpectName();
        f->IsFunction = isFunction;
        f->Parent = &parent;
        Declare(f->Name, TNameKind::Function, f.get());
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
                ExpectName();
                for (std::string& n : names) {
                    Declare(n, TNameKind::Variable);
                    f->Params.push_back(std::move(n));
                    f->ByRef.push_back(byRef);
                }
                if (!IsSymbol(";"))
                    break;
                Advance();
            }
            ExpectSymbol(")", "')' expected");
        }
        if (isFunction) {
            ExpectSymbol(":", "':' expected");
            ExpectName();
            Declare("result", TNameKind::Variable);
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
        ExpectKeyword("end", "'END' expected");
        return c;
    }

    std::vector<PStmt> ParseStatementList() {
        std::vector<PStmt> list;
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
                return s;
            }
            if (k == "while") {
                Advance();
                auto s = std::make_unique<TWhileStmt>();
                s->Cond = ParseExpression();
                ExpectKeyword("do", "'DO' expected");
                s->Body = ParseStatement();
                return s;
            }
            if (k == "repeat") {
                Advance();
                auto s = std::make_unique<TRepeatStmt>();
                s->Body = ParseStatementList();
                ExpectKeyword("until", "'UNTIL' expected");
                s->Cond = ParseExpression();
                return s;
            }
            if (k == "for") {
                Advance();
                auto s = std::make_unique<TForStmt>();
                std::string name = ExpectName();
                const auto* found = Lookup(name);
                if (!found || found->first != TNameKind::Variable)
                    Fail("Undeclared identifier: '" + name + "'");
                s->Var = std::make_unique<TVarExpr>(name);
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
                return s;
            }
            if (k == "break" || k == "continue" || k == "exit") {
                Advance();
                return std::make_unique<TFlowStmt>(k == "break"      ? TFlow::Break
                                                   : k == "continue" ? TFlow::Continue
                                                                     : TFlow::Exit);
            }
            if (k == "with")
                Fail("Objects are not supported");
            return std::make_unique<TEmptyStmt>();
        }
        if (fTok.Kind != TTok::Name) {
            if (IsSymbol(";") || fTok.Kind == TTok::End)
                return std::make_unique<TEmptyStmt>();
            Fail("Statement expected");
        }
        // Assignment or call.
        std::string name = fTok.Text;
        const auto* found = Lookup(name);
        if (IsAssignTarget(name, found)) {
            Advance();
            auto target = std::make_unique<TVarExpr>(ResultName(name, found));
            ParseIndexes(target->Index);
            if (!IsSymbol(":="))
                Fail("':=' expected");
            Advance();
            auto s = std::make_unique<TAssignStmt>();
            s->Target = std::move(target);
            s->Value = ParseExpression();
            return s;
        }
        auto s = std::make_unique<TExprStmt>();
        s->Expr = ParseDesignator();
        if (IsSymbol(":="))
            Fail("Left side cannot be assigned to");
        return s;
    }

    // A variable, or the name of the function being compiled (which stands for its result).
    bool IsAssignTarget(const std::string&, const std::pair<TNameKind, const TFuncDecl*>* found) {
        if (!found)
            return false;
        if (found->first == TNameKind::Variable)
            return true;
        if (found->first == TNameKind::Function && found->second->IsFunction) {
            // Only when it is followed by ":=" inside that function's own block.
            for (const TScope& s : fScopes) {
                if (s.Decl == found->second)
                    return PeekAssign();
            }
        }
        return false;
    }
    std::string ResultName(const std::string& name,
                           const std::pair<TNameKind, const TFuncDecl*>* found) const {
        return found->first == TNameKind::Function ? "result" : name;
    }
    // Whether the token after the current one is ":=".
    bool PeekAssign() const {
        TLexer probe = fLex;
        TToken next = probe.Next();
        return next.Kind == TTok::Symbol && next.Text == ":=";
    }

    void ParseIndexes(std::vector<PExpr>& index) {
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

    std::vector<std::pair<PExpr, PExpr>> ParseValueList(bool allowEmpty) {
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

    PStmt ParseCase() {
        Advance();
        auto s = std::make_unique<TCaseStmt>();
        s->Selector = ParseExpression();
        ExpectKeyword("of", "'OF' expected");
        while (!IsKeyword("else") && !IsKeyword("end")) {
            auto values = ParseValueList(false);
            ExpectSymbol(":", "':' expected");
            s->Branches.emplace_back(std::move(values), ParseStatement());
            if (!IsSymbol(";"))
                break;
            Advance();
        }
        if (IsKeyword("else")) {
            Advance();
            s->Else = ParseStatement();
            if (IsSymbol(";"))
                Advance();
        }
        ExpectKeyword("end", "'END' expected");
        return s;
    }

    // -- expressions --
    // Expressions deeper than a run may walk are refused.
    PExpr Checked(PExpr e, const TExpr* node = nullptr) {
        const TExpr* n = node ? node : e.get();
        if (n->Height > MaxExprHeight)
            Fail("Expression too deeply nested");
        return e;
    }
    static int HeightOf(const std::vector<PExpr>& list) {
        int h = 0;
        for (const PExpr& e : list)
            h = std::max(h, e->Height);
        return h + 1;
    }
    static int HeightOf(const std::vector<std::pair<PExpr, PExpr>>& list) {
        int h = 0;
        for (const auto& [a, b] : list)
            h = std::max({h, a->Height, b ? b->Height : 0});
        return h + 1;
    }

    PExpr ParseExpression() {
        TNest nest(*this);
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
                e->Height = HeightOf(e->Elements);
                ExpectSymbol("]", "']' expected");
                return e;
            }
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

    PExpr ParseDesignator() {
        TNest nest(*this);
        std::string name = fTok.Text;
        std::string spelling = fTok.Spelling;
        int line = fTok.Line, column = fTok.Column;
        Advance();
        PExpr result;
        const auto* found = Lookup(name);
        if (found && found->first != TNameKind::Function) {
            auto v = std::make_unique<TVarExpr>(name);
            ParseIndexes(v->Index);
            v->Height = HeightOf(v->Index);
            result = std::move(v);
        } else if (found) {
            auto call = std::make_unique<TUserCallExpr>();
            call->Func = found->second;
            int argLine = fTok.Line, argColumn = fTok.Column;
            call->Args = ParseArguments();
            call->Height = HeightOf(call->Args);
            if (call->Args.size() != call->Func->Params.size())
                throw TCompileError{"Incompatible types", argLine, argColumn};
            for (size_t i = 0; i < call->Args.size(); ++i) {
                if (call->Func->ByRef[i] && !call->Args[i]->IsVariable())
                    throw TCompileError{"Variable required", argLine, argColumn};
            }
            result = std::move(call);
        } else if (const TBuiltinFunction* fn = FindBuiltinFunction(name)) {
            auto call = std::make_unique<TBuiltinCallExpr>();
            call->Func = fn;
            int argLine = fTok.Line, argColumn = fTok.Column;
            call->Args = ParseArguments();
            call->Height = HeightOf(call->Args);
            int n = static_cast<int>(call->Args.size());
            if (n < fn->MinArgs || n > fn->MaxArgs)
                throw TCompileError{n < fn->MinArgs ? "Not enough actual parameters"
                                                    : "Too many actual parameters",
                                    argLine, argColumn};
            for (int i = 0; i < n; ++i) {
                if (((fn->ByRefArgs >> i) & 1) && !call->Args[static_cast<size_t>(i)]->IsVariable())
                    throw TCompileError{"Variable required", argLine, argColumn};
            }
            result = std::move(call);
        } else {
            TScriptValue constant;
            if (!FindBuiltinConstant(name, constant) && name != "exceptionclassname" &&
                name != "exceptionmessage")
                throw TCompileError{"Undeclared identifier: '" + spelling + "'", line, column};
            if (name == "exceptionclassname" || name == "exceptionmessage")
                result = std::make_unique<TVarExpr>(name);
            else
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
    std::vector<std::vector<std::pair<PExpr, PExpr>>> fBounds;
    int fDepth = 0;

public:
    // Keeps the array bounds of declarations alive with the program.
    std::vector<std::vector<std::pair<PExpr, PExpr>>> TakeBounds() { return std::move(fBounds); }
};

} // namespace

} // namespace script_detail

// ---- Script object -----------------------------------------------------------------------------

using namespace script_detail;

TScript::TScript() : fSyntaxType(KivoScriptSyntaxName) {}
TScript::~TScript() = default;

void TScript::Clear() {
    fProgram.reset();
    fLines.clear();
    fErrorText.clear();
    fErrorPos.clear();
}

bool TScript::Compile() {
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
        source += '\n';
    }
    auto program = std::make_unique<TProgram>();
    try {
        TParser parser(std::move(source));
        parser.ParseProgram(*program);
        program->Bounds = parser.TakeBounds();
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
    TExec x;
    Invoke(x, fProgram->Main, {});
}

TScriptValue TScript::CallFunction(std::string_view name, const std::vector<TScriptValue>& args) {
    if (!fProgram)
        throw Exception("Script is not compiled");
    auto it = fProgram->Functions.find(LowerCase(name));
    if (it == fProgram->Functions.end())
        throw Exception("Undeclared identifier: '" + std::string(name) + "'");
    const TFuncDecl& f = *it->second;
    if (args.size() != f.Params.size())
        throw Exception("Incompatible types");
    // The function's globals are those of the program's main block, set up without running it.
    TExec x;
    TFrame main{&fProgram->Main, nullptr, {}};
    x.Current = &main;
    for (const TLocal& local : fProgram->Main.Locals) {
        TScriptValue v = local.Init                 ? local.Init->Eval(x)
                         : local.Dimensions.empty() ? local.Initial
                                                    : MakeArray(x, local.Dimensions, 0, local.Initial);
        main.Vars[local.Name] = std::make_shared<TScriptValue>(std::move(v));
    }
    std::vector<std::shared_ptr<TScriptValue>> values;
    for (const TScriptValue& a : args)
        values.push_back(std::make_shared<TScriptValue>(a));
    return Invoke(x, f, std::move(values));
}

} // namespace oxbrow
