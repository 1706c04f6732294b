/*
 * Gathers records and the report's own bytes into one current batch, and hands it to the ordered
 * writer once it is big enough or a drain asks for it. Adding touches only that batch, so it takes
 * no lock; rendering works on a batch already handed on. Each record keeps how many bytes of
 * `after` precede it, which lets the rendering put records and bytes back in their order.
 */
#include "cli/record_renderer.h"

namespace velmaro::cli {

RecordRenderer::RecordRenderer(Output& out, Render render, Transform transform)
    : out_(out),
      render_(std::move(render)),
      transform_(std::move(transform)),
      writer_(
          2 * tuning::kRecordRenderers,
          [this](Batch& batch, std::string& out) { return this->render(batch, out); },
          [this](std::string_view bytes) { out_.bytes(bytes); }) {
  writer_.start(tuning::kRecordRenderers);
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
  // Offsets are stored, not views, because the batch's strings may move as they grow. The context
  // sits at the end of `contexts`: after "a.c" and then "bb.c", the second starts at 7 - 4 = 3.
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
  // A batch marked transformAfter has the whole of `after` transformed, so earlier records and
  // bytes must leave in a batch of their own, and this one leaves before anything can join it.
  if (!current_.records.empty() || !current_.after.empty()) handOn();
  current_.after = std::move(text);
  current_.transformAfter = true;
  handOn();
}

void RecordRenderer::handOn() {
  writer_.handOn(std::move(current_));
  current_ = writer_.spare();
  // The batch taken up holds no context yet, so the next add must copy it in again.
  contextInBatch_ = false;
}

void RecordRenderer::drain() {
  if (!current_.records.empty() || !current_.after.empty()) handOn();
  writer_.drain();
}

// On a writer thread: the batch's records rendered between the report's bytes.
std::string_view RecordRenderer::render(Batch& batch, std::string& out) const {
  const std::string_view texts = batch.texts, contexts = batch.contexts, after = batch.after;
  std::size_t written = 0;  // of `after`
  // With `after` = "[,]" and records at 1 and 2, the loop gives "[", record, ",", record, and the
  // "]" follows below.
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
  return out;
}

}  // namespace velmaro::cli
