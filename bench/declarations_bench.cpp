// The declaration loop and the name index alone, on the declarations of the
// generated program (its first quarter), so that their time is seen apart
// from the lexical check and the statement walk. Run it under taskset to see
// one, two or all processors: both follow the processors the process may use.
#include <benchmark/benchmark.h>

#include "program.h"
#include "syntax/declarations.h"
#include "syntax/names.h"

namespace {

class QuietWindow : public velmaro::Window {
 public:
  void revealPane() override {}
  void hidePane() override {}
  void clearPane() override { written_ = false; }
  void appendToPane(std::initializer_list<std::string_view>) override { written_ = true; }
  bool paneIsEmpty() const override { return !written_; }
  void showError(std::string_view) override {}
  bool askQuestion(std::string_view) override { return false; }
  void disableEditor() override {}
  void enableEditorWithFocus() override {}

 private:
  bool written_ = false;
};

// The program of four times `megabytes`: its declarations take `megabytes`.
const std::string& program(std::size_t megabytes) {
  static std::string cached;
  static std::size_t cachedSize = 0;
  if (cachedSize != megabytes) {
    cached = velmaro::bench::program(4 * megabytes << 20);
    cachedSize = megabytes;
  }
  return cached;
}

void DeclarationLoop(benchmark::State& state) {
  const std::string& text = program(state.range(0));
  for (auto _ : state) {
    velmaro::DeclaredNames names(text);
    QuietWindow window;
    benchmark::DoNotOptimize(velmaro::declarationLoop(text, names, window));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0) << 20);
}

void NameIndex(benchmark::State& state) {
  const std::string& text = program(state.range(0));
  velmaro::DeclaredNames names(text);
  QuietWindow window;
  velmaro::declarationLoop(text, names, window);
  for (auto _ : state) {
    names.index();
    benchmark::DoNotOptimize(names.firstRepeatLine());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(names.merged().size()));
}

}  // namespace

BENCHMARK(DeclarationLoop)->Arg(2)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(NameIndex)->Arg(2)->Arg(25)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
