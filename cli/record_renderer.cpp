#include "cli/record_renderer.h"

namespace velmaro::cli {

namespace {

constexpr std::size_t kWaiting = 2 * tuning::kRecordRenderers;

}  // namespace

RecordRenderer::RecordRenderer(Output& out, Render render, Transform transform)
    : out_(out), render_(std::move(render)), transform_(std::move(transform)) {
  // Room for every batch there can be, so that a renderer thread giving one
  // back never allocates: a new one is made only when none is spare.
  spare_.reserve(kWaiting + tuning::kRecordRenderers + 2);
  for (std::size_t i = 0; i < tuning::kRecordRenderers; ++i)
    threads_.emplace_back([this](std::stop_token stop) { run(stop); });
}

RecordRenderer::~RecordRenderer() {
  try {
    drain();
  } catch (...) {  // a failure already said, or one that nothing could write
  }
}

void RecordRenderer::setContext(std::string context) {
  context_ = std::move(context);
  contextInBatch_ = false;
}

void RecordRenderer::add(const FindingRecord& r, bool first) {
  Batch& b = current_;
  if (!contextInBatch_) {
    b.contexts += context_;
    contextInBatch_ = true;
  }
  const auto at = [&](std::string_view s) {
    const std::size_t offset = b.texts.size();
    b.texts.append(s);
    return offset;
  };
  const std::size_t subjectAt = at(r.subject);
  const std::size_t textAt = at(r.text);
  b.records.push_back({r.kind, first, r.start, r.end, r.first, subjectAt, r.subject.size(), textAt,
                       r.text.size(), b.contexts.size() - context_.size(), context_.size(),
                       b.after.size()});
  if (b.records.size() >= tuning::kRecordBatch || b.texts.size() >= tuning::kRecordBatchBytes)
    handOn();
}

void RecordRenderer::bytes(std::string_view bytes) {
  bytesToAppend().append(bytes);
}

std::string& RecordRenderer::bytesToAppend() {
  if (current_.after.size() >= tuning::kRecordBatchBytes) handOn();
  return current_.after;
}

void RecordRenderer::transformed(std::string text) {
  if (text.size() < tuning::kTransformedAtOnce) {
    transform_(text, bytesToAppend());
    return;
  }
  if (!current_.records.empty() || !current_.after.empty()) handOn();
  current_.after = std::move(text);
  current_.transformAfter = true;
  handOn();
}

void RecordRenderer::handOn() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.size() < kWaiting; });
  if (failure_) std::rethrow_exception(failure_);
  waiting_.push_back(std::move(current_));
  ++handedOn_;
  // A written batch's buffers, used again rather than given back and faulted
  // in anew: with many threads, each unmapping costs every processor a pause.
  if (spare_.empty()) {
    current_ = Batch{};
  } else {
    current_ = std::move(spare_.back());
    spare_.pop_back();
  }
  contextInBatch_ = false;
  changed_.notify_all();
}

void RecordRenderer::drain() {
  if (!current_.records.empty() || !current_.after.empty()) handOn();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_ == handedOn_; });
  if (failure_) std::rethrow_exception(failure_);
}

// Each thread renders the batch it takes, then waits for its turn to write.
void RecordRenderer::run(std::stop_token stop) {
  std::string out;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!changed_.wait(lock, stop, [&] { return !waiting_.empty(); })) return;
    Batch batch = std::move(waiting_.front());
    waiting_.pop_front();
    const std::uint64_t number = taken_++;
    changed_.notify_all();
    lock.unlock();
    out.clear();
    std::exception_ptr failure;
    try {
      const std::string_view texts = batch.texts, contexts = batch.contexts, after = batch.after;
      std::size_t written = 0;  // of `after`
      for (const Batch::Stored& s : batch.records) {
        out.append(after.substr(written, s.bytesBefore - written));
        written = s.bytesBefore;
        render_({s.kind, s.first, s.start, s.end, s.firstPlace,
                 texts.substr(s.subjectAt, s.subjectSize), texts.substr(s.textAt, s.textSize)},
                contexts.substr(s.contextAt, s.contextSize), out);
      }
      if (batch.transformAfter)
        transform_(after, out);
      else
        out.append(after.substr(written));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    changed_.wait(lock, [&] { return written_ == number; });
    if (failure && !failure_) failure_ = failure;
    // After a failure the output would lack a batch: nothing more is written.
    const bool write = !failure_;
    lock.unlock();
    try {
      if (write && !out.empty()) out_.bytes(out);
    } catch (...) {
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      lock.unlock();
    }
    batch.records.clear();
    batch.texts.clear();
    batch.contexts.clear();
    batch.after.clear();
    batch.transformAfter = false;
    lock.lock();
    spare_.push_back(std::move(batch));
    ++written_;
    changed_.notify_all();
  }
}

}  // namespace velmaro::cli
