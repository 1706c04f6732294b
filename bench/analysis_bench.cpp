// Throughput of the two analyses on a generated program, against a window
// that only keeps the pane's size.
#include <benchmark/benchmark.h>

#include "analysis/analyses.h"
#include "program.h"

namespace {

// Keeps a running length in place of the text, so a finding costs one addition per piece. After
// output, paneIsEmpty() answers false although paneText() still returns an empty string.
class CountingWindow : public velmaro::Window {
 public:
  void revealPane() override {}
  void hidePane() override {}
  void clearPane() override { size_ = 0; }
  void appendToPane(std::initializer_list<std::string_view> pieces) override {
    for (std::string_view p : pieces) size_ += p.size();
  }
  bool paneIsEmpty() const override { return size_ == 0; }
  std::string paneText() const override { return {}; }
  void showError(std::string_view) override {}
  bool askQuestion(std::string_view) override { return false; }
  void disableEditor() override {}
  void enableEditorWithFocus() override {}

 private:
  std::size_t size_ = 0;
};

// Holds one program at a time, so the repeated calls a benchmark gets while its iteration count
// settles don't generate it again. The reference is to the static string: a call with another size
// changes the text under references handed out earlier.
const std::string& text(std::size_t megabytes) {
  static std::string cached;
  static std::size_t cachedSize = 0;
  if (cachedSize != megabytes) {
    // The shift makes binary megabytes: 16 gives 16,777,216 bytes. The generator stops at the
    // first line that reaches this size, so the text can run slightly over.
    cached = velmaro::bench::program(megabytes << 20);
    cachedSize = megabytes;
  }
  return cached;
}

void Lexical(benchmark::State& state) {
  const std::string& program = text(state.range(0));
  CountingWindow window;
  // The text is ready before the loop, so generating it isn't timed. DoNotOptimize keeps the
  // compiler from dropping a call whose result is unused.
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::lexicalCheck(program, window));
  // Counts the text's real length, not the megabytes asked for.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

void Syntactic(benchmark::State& state) {
  const std::string& program = text(state.range(0));
  CountingWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::syntacticAnalysis(program, window));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

// A caller that asks for the records and only looks at them.
class CountingSink : public velmaro::FindingSink {
 public:
  void finding(velmaro::AnalysisName, const velmaro::FindingRecord& r) override {
    // Reads fields of the record without copying its text, so the sink adds little time of its
    // own.
    sum_ += r.text.size() + r.start.line + r.start.column + r.end.column;
    benchmark::DoNotOptimize(sum_);
  }

 private:
  std::size_t sum_ = 0;
};

// The program with a foreign character on every line, for the records of the
// lexical check.
const std::string& foreignText(std::size_t megabytes) {
  static std::string cached;
  static std::size_t cachedSize = 0;
  if (cachedSize != megabytes) {
    const std::string& program = text(megabytes);
    // The loop below only appends, so the text of an earlier size has to go first.
    cached.clear();
    // Each pass copies one line without its CR LF, then adds "#" and the line end: "int v0 = 0;"
    // becomes "int v0 = 0;#". Text after the last CR LF would be left out, but the generator ends
    // every line with one.
    for (std::size_t from = 0, p; (p = program.find("\r\n", from)) != std::string::npos;
         from = p + 2)
      cached.append(program, from, p - from).append("#\r\n");
    cachedSize = megabytes;
  }
  return cached;
}

void LexicalForeign(benchmark::State& state) {
  const std::string& program = foreignText(state.range(0));
  CountingWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::lexicalCheck(program, window));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

void LexicalForeignRecords(benchmark::State& state) {
  const std::string& program = foreignText(state.range(0));
  CountingWindow window;
  CountingSink sink;
  // Same text and window as LexicalForeign, so the difference between the two times is the cost of
  // handing over the records.
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::lexicalCheck(program, window, &sink));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

void SyntacticRecords(benchmark::State& state) {
  const std::string& program = text(state.range(0));
  CountingWindow window;
  CountingSink sink;
  // The null argument asks for no tables, which leaves the records as the only addition to
  // Syntactic.
  for (auto _ : state)
    benchmark::DoNotOptimize(velmaro::syntacticAnalysis(program, window, nullptr, &sink));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

BENCHMARK(Lexical)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(Syntactic)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
// This case and the next use the same size, so the second finds the foreign text already cached.
BENCHMARK(LexicalForeign)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(LexicalForeignRecords)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(SyntacticRecords)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
