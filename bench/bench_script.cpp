// The script language beside Lua 5.4 on three small programs: a loop summing 1..1,000,000, fib(25)
// by plain recursion, and a text built from 100,000 pieces with s := s + piece. Each script is
// compiled once; a run calls its function. The Lua figures come from the Debian lua5.4 program,
// started once at the beginning, which times the same programs itself (best of several runs, CPU
// time). Each benchmark reports its best CPU time per run ("ms") beside Lua's ("lua_ms") and the
// ratio of the two ("ratio_to_lua", the project's time divided by Lua's); run it with
// --benchmark_repetitions for medians on a busy machine. Two more benchmarks time the longest runs
// the limits allow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "Commun/StringList.h"
#include "survey/ScriptLanguage.h"

namespace {

using namespace oxbrow;

const char* const LuaProgram = R"(
local function best(reps, f)
  local b = math.huge
  for _ = 1, reps do
    local t0 = os.clock()
    f()
    local t = os.clock() - t0
    if t < b then b = t end
  end
  return b
end
local function sum()
  local s = 0
  for i = 1, 1000000 do s = s + i end
  return s
end
local function fib(n)
  if n < 2 then return n else return fib(n - 1) + fib(n - 2) end
end
local function text()
  local s = ''
  for i = 1, 100000 do s = s .. 'x' end
  return #s
end
print('sum ' .. best(10, sum))
print('fib ' .. best(10, function() return fib(25) end))
print('text ' .. best(2, text))
)";

const char* const SumScript = R"(function Sum : Integer;
var i, s : Integer;
begin
  s := 0;
  for i := 1 to 1000000 do s := s + i;
  Result := s;
end;
begin
end.)";

const char* const FibScript = R"(function Fib(n : Integer) : Integer;
begin
  ifpascal n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
function Run : Integer;
begin
  Result := Fib(25);
end;
begin
end.)";

const char* const TextScript = R"(function Run : Integer;
var i : Integer; s : String;
begin
  s := '';
  for i := 1 to 100000 do s := s + 'x';
  Result := Length(s);
end;
begin
end.)";

// Lua's seconds per run for "sum", "fib" and "text", measured once.
const std::map<std::string, double>& LuaSeconds() {
    static const std::map<std::string, double> seconds = [] {
        char path[] = "/tmp/oxbrow_bench_luaXXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            throw std::runtime_error("cannot create the Lua program file");
        close(fd);
        std::ofstream(path) << LuaProgram;
        std::map<std::string, double> out;
        const std::string command = std::string("lua5.4 ") + path;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char name[16];
            double value = 0;
            while (std::fscanf(pipe, "%15s %lf", name, &value) == 2)
                out[name] = value;
            pclose(pipe);
        }
        std::remove(path);
        return out;
    }();
    return seconds;
}

// CPU time of the calling thread, as Lua's os.clock counts its own (single-threaded) process.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void RunScript(benchmark::State& state, const char* text, const char* function, const char* luaName,
               const char* expected) {
    TScript script;
    script.Lines() = SplitLines(text);
    if (!script.Compile()) {
        state.SkipWithError(("compile: " + script.ErrorText()).c_str());
        return;
    }
    script.SetStepLimit(2000000);
    double best = 1e300;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        TScriptValue result = script.CallFunction(function, {});
        best = std::min(best, ThreadSeconds() - start);
        if (result.AsString() != expected) {
            state.SkipWithError(("wrong result " + result.AsString()).c_str());
            return;
        }
    }
    const double ours = best;
    const auto lua = LuaSeconds().find(luaName);
    if (lua != LuaSeconds().end() && lua->second > 0) {
        state.counters["ms"] = ours * 1000;
        state.counters["lua_ms"] = lua->second * 1000;
        state.counters["ratio_to_lua"] = ours / lua->second;
    } else {
        state.SkipWithError("lua5.4 gave no figure");
    }
}

void BM_Script_Sum(benchmark::State& state) {
    RunScript(state, SumScript, "Sum", "sum", "500000500000");
}
void BM_Script_Fib25(benchmark::State& state) {
    RunScript(state, FibScript, "Run", "fib", "75025");
}
void BM_Script_Text100k(benchmark::State& state) {
    RunScript(state, TextScript, "Run", "text", "100000");
}

// The longest runs the limits allow: a loop whose steps evaluate many nodes until the work limit
// stops it, and a loop whose appends copy a shared text until the work limit stops it.
void RunToLimit(benchmark::State& state, const std::string& text) {
    TScript script;
    script.Lines() = SplitLines(text);
    if (!script.Compile()) {
        state.SkipWithError(("compile: " + script.ErrorText()).c_str());
        return;
    }
    for (auto _ : state) {
        try {
            script.CallFunction("F", {});
            state.SkipWithError("the run ended within the limits");
            return;
        } catch (const EScriptLimitError&) {
        }
    }
}

void BM_Script_WorstCaseNodes(benchmark::State& state) {
    std::string sum = "k";
    for (int i = 0; i < 40; ++i)
        sum += " + k";
    RunToLimit(state, "function F : Integer; var k : Integer; begin Result := 0; for k := 1 to 1000000 do "
                      "Result := " +
                          sum + "; end; begin end.");
}
void BM_Script_WorstCaseCopies(benchmark::State& state) {
    RunToLimit(state,
               "function F : Integer; var k : Integer; s, t : String; begin s := ''; "
               "for k := 1 to 999000 do begin t := s; s := s + '0123456789abcdef'; end; end; begin end.");
}

BENCHMARK(BM_Script_WorstCaseNodes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Script_WorstCaseCopies)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK(BM_Script_Sum)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Script_Fib25)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Script_Text100k)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
