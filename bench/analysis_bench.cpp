// Throughput of the two analyses on a generated program, against a window
// that only keeps the pane's size.
#include <benchmark/benchmark.h>

#include "analysis/analyses.h"
#include "program.h"

namespace {

class CountingWindow : public velmaro::Window {
 public:
  void revealPane() override {}
  void hidePane() override {}
  void clearPane() override { size_ = 0; }
  void appendToPane(std::initializer_list<std::string_view> pieces) override {
    for (std::string_view p : pieces) size_ += p.size();
  }
  bool paneIsEmpty() const override { return size_ == 0; }
  void showError(std::string_view) override {}
  bool askQuestion(std::string_view) override { return false; }
  void disableEditor() override {}
  void enableEditorWithFocus() override {}

 private:
  std::size_t size_ = 0;
};

const std::string& text(std::size_t megabytes) {
  static std::string cached;
  static std::size_t cachedSize = 0;
  if (cachedSize != megabytes) {
    cached = velmaro::bench::program(megabytes << 20);
    cachedSize = megabytes;
  }
  return cached;
}

void Lexical(benchmark::State& state) {
  const std::string& program = text(state.range(0));
  CountingWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::lexicalCheck(program, window));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

void Syntactic(benchmark::State& state) {
  const std::string& program = text(state.range(0));
  CountingWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(velmaro::syntacticAnalysis(program, window));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(program.size()));
}

BENCHMARK(Lexical)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(Syntactic)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
