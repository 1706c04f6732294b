// Finding records rendered on threads of their own: the thread that runs the
// analyses only copies each record into a batch, and a report's rendering of
// it (a gcc line, a JSON object) is made beside the analyses, a few batches
// at once. Batches, and the report's own bytes between them, reach the output
// in the order given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ordered_writer.h"
#include "cli/report.h"
#include "common/finding.h"

namespace velmaro::cli {

// A record as the renderer keeps it, its texts in its batch.
struct RecordCopy {
  FindingKind kind;
  bool first;  // the first of its analysis, or of the run: what the report said
  Place start, end, firstPlace;
  std::string_view subject, text;
};

class RecordRenderer {
 public:
  // `render` appends one record to `out`; `context` is what setContext last
  // gave, such as the file's name.
  using Render =
      std::function<void(const RecordCopy& record, std::string_view context, std::string& out)>;

  // `transform` turns a text given to transformed() into output.
  using Transform = std::function<void(std::string_view text, std::string& out)>;

  RecordRenderer(Output& out, Render render, Transform transform = {});
  ~RecordRenderer();  // writes what is left

  // For the records from here on.
  void setContext(std::string context);
  void add(const FindingRecord& record, bool first);
  // Bytes of the report's own, after the records so far.
  void bytes(std::string_view bytes);
  std::string& bytesToAppend();  // the same, appended to in place
  // A text that the renderer's threads transform, such as a big string to
  // escape, after the records and bytes so far; a small one is transformed
  // at once, where handing it on would cost more than the work.
  void transformed(std::string text);
  // Hands on everything so far and waits until it is written.
  //
  // When a renderer thread fails (out of memory), nothing more is written,
  // and the next handOn or drain on the report's thread throws its exception.
  void drain();

 private:
  // Records, and the report's own bytes before, between and after them: a
  // folder of small files fills a batch as one big file does, and is handed
  // on as seldom.
  struct Batch {
    struct Stored {
      FindingKind kind;
      bool first;
      Place start, end, firstPlace;
      std::size_t subjectAt, subjectSize, textAt, textSize;  // in `texts`
      std::size_t contextAt, contextSize;                    // in `contexts`
      std::size_t bytesBefore;  // how many of `after` come before the record
    };
    std::vector<Stored> records;
    std::string texts;
    std::string contexts;
    std::string after;  // the report's own bytes, around the records
    bool transformAfter = false;

    void clear() {
      records.clear();
      texts.clear();
      contexts.clear();
      after.clear();
      transformAfter = false;
    }
  };

  void handOn();
  std::string_view render(Batch& batch, std::string& out) const;

  Output& out_;
  Render render_;
  Transform transform_;
  Batch current_;
  std::string context_;
  bool contextInBatch_ = false;  // context_ is in current_.contexts, at its end
  OrderedWriter<Batch> writer_;  // last: its threads stop first
};

}  // namespace velmaro::cli
