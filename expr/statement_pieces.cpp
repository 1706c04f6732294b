#include "expr/statement_pieces.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/number.h"
#include "common/guessed_parts.h"
#include "common/parallel.h"
#include "common/place.h"
#include "expr/statement_rule.h"
#include "syntax/scanner.h"

namespace velmaro {

namespace {

using namespace statement_rule;

// One piece of a walk split across threads. The piece checks the tokens that
// have both neighbours inside it and keeps its first and last two tokens, so
// that the tokens at the seams are checked once the neighbours are known.
struct Piece {
  explicit Piece(std::string_view piece) : text(piece) {}

  std::string_view text;
  std::atomic<bool> walked{false};  // set by the walker when its findings are all kept
  std::size_t count = 0;
  std::string_view head[2];
  std::string_view tail[2];  // the next-to-last and the last token

  // The piece's findings. The first ones are written out as pane lines by
  // the walker, so that the writer only copies them; past kLinesCap bytes,
  // for the pieces whose every token is a finding, each further finding is
  // kept in eight bytes: its kind and where its quoted token starts, plus one
  // (zero for the empty text). The token's end is found again from the text:
  // a token is a delimiter of its own or runs to the next one.
  using Kept = std::uint64_t;
  // For a caller that asked for records, the walker keeps every finding this
  // way instead, and the writer writes its line beside its record: the
  // finding's kind, its quoted token, and its place, counted from 1:1 at the
  // piece.
  struct KeptRecord {
    Place start;
    std::uint64_t quoted;
    FindingKind kind;
  };
  static constexpr std::size_t kLinesCap = tuning::kStatementLinesBytes;
  struct Findings {
    // kLinesCap bytes, taken at the first line and never filled beforehand:
    // a line is copied in without a capacity check.
    std::unique_ptr<char[]> lines;
    std::size_t linesSize = 0;
    std::vector<Kept> kept;
    std::vector<KeptRecord> records;
    std::string_view written() const { return {lines.get(), linesSize}; }
  };
  Findings findings;
  // With records: the places of the head and tail tokens and of the piece's
  // end, counted from 1:1 at the piece.
  Place headPlace[2];
  Place tailPlace[2];
  Place end;

  // The pane line of a finding, when no records are asked for.
  void add(const Finding& f) {
    paneLine(
        f.kind,
        [&](auto... pieces) {
          const std::size_t size = (pieces.size() + ...);
          if (findings.kept.empty() && findings.linesSize + size <= kLinesCap) {
            if (!findings.lines) findings.lines = std::make_unique_for_overwrite<char[]>(kLinesCap);
            char* at = findings.lines.get() + findings.linesSize;
            const auto copy = [&](std::string_view piece) {
              if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
              at += piece.size();
            };
            (copy(pieces), ...);
            findings.linesSize += size;
          } else {
            findings.kept.push_back(keep(f));
          }
        },
        f.quoted);
  }

  std::uint64_t offsetOf(std::string_view quoted) const {
    return quoted.empty() ? 0 : std::uint64_t(quoted.data() - text.data()) + 1;
  }
  std::string_view quotedAt(std::uint64_t offset) const {
    return offset == 0 ? std::string_view() : tokenAt(text, offset - 1);
  }

  Kept keep(const Finding& f) const { return offsetOf(f.quoted) | std::uint64_t(f.kind) << 56; }

  Finding unpack(Kept kept) const {
    const auto kind = static_cast<FindingKind>(kept >> 56);
    return {kind, quotedAt(kept & ((std::uint64_t(1) << 56) - 1)), Side::After};
  }

  void walk(const DeclaredNames& names, bool records) {
    if (records)
      walk<true>(names);
    else
      walk<false>(names);
  }

  // Most operands are tested twice, as the next token of one operator and as
  // the token before the next, and a lookup is a cache miss in a big index. So
  // each token's lookup is asked for kAhead tokens before it is tested, and
  // its answer is kept for its second test.
  // A function of its own, as the hot loop it is: inlined into its callers,
  // it would leave the rule's tests out of line.
  template <bool kRecords>
  [[gnu::noinline]] void walk(const DeclaredNames& names) {
    struct Placed {
      Place place;
      bool known = false;
    };
    struct Unplaced {};
    struct Ahead {
      std::string_view text;
      DeclaredNames::Lookup lookup;
      std::int8_t operand = -1;  // unknown yet
      [[no_unique_address]] std::conditional_t<kRecords, Placed, Unplaced> where;
    };
    // The ring holds the three tokens of a test and the ones scanned ahead.
    // A lookup's miss can outlast the walk of a dozen tokens, when the
    // memory is busy: 29 tokens ahead cover it, and more gained nothing.
    constexpr std::size_t kRing = tuning::kStatementRing;  // a power of two
    constexpr std::size_t kAhead = kRing - 3;
    Ahead ring[kRing];
    std::size_t scanned = 0;
    FilteredScanner scanner(text);
    // The slot is set field by field: a whole new Ahead, built on the stack
    // and copied, was read back before its bytes were all stored.
    const auto scan = [&] {
      Token token;
      if (!scanner.next(token)) return false;
      Ahead& a = ring[scanned++ % kRing];
      a.text = token.text;
      a.lookup = names.ask(a.text);
      a.operand = -1;
      if constexpr (kRecords) a.where = {};
      return true;
    };
    // Places are counted only for the tokens of a test that failed, and then
    // for all three of them in text order, so that the counting never goes
    // back: the tokens before have all been counted by then or never will.
    PlaceCounter places(text);
    [[maybe_unused]] const auto placeOf = [&](Ahead& a) {
      if constexpr (kRecords) {
        if (!a.where.known)
          a.where = {places.at(static_cast<std::size_t>(a.text.data() - text.data())), true};
        return a.where.place;
      } else {
        return Place{};
      }
    };
    bool ended = false;
    for (std::size_t i = 0; i < kAhead && !ended; ++i) ended = !scan();
    const auto isOperand = [&](Ahead& a) {
      if (a.operand < 0) a.operand = isNumber(a.text) || names.declarado(a.text, a.lookup);
      return a.operand == 1;
    };
    // The first two tokens are tested at the seam before the piece, once
    // the token before them is known.
    for (std::size_t k = 0; k < 2 && k < scanned; ++k) {
      head[k] = ring[k].text;
      if constexpr (kRecords) headPlace[k] = placeOf(ring[k]);
    }
    // Token k is the next token of the test; the counter stays in a register
    // until the end.
    std::size_t k = 2;
    for (; k < scanned; ++k) {
      if (!ended) ended = !scan();
      Ahead& p = ring[(k - 2) % kRing];
      Ahead& t = ring[(k - 1) % kRing];
      Ahead& n = ring[k % kRing];
      check(
          p.text, t.text, n.text,
          [&](Side side) { return isOperand(side == Side::Before ? p : n); },
          [&](const Finding& f) {
            if constexpr (kRecords) {
              const Place before = placeOf(p), at = placeOf(t), after = placeOf(n);
              const Place start = f.quoted.empty() ? at : f.side == Side::Before ? before : after;
              findings.records.push_back({start, offsetOf(f.quoted), f.kind});
            } else {
              add(f);
            }
          });
    }
    count = scanned;
    tail[0] = count >= 2 ? ring[(count - 2) % kRing].text : std::string_view();
    tail[1] = count >= 1 ? ring[(count - 1) % kRing].text : std::string_view();
    if constexpr (kRecords) {
      if (count >= 2) tailPlace[0] = placeOf(ring[(count - 2) % kRing]);
      if (count >= 1) tailPlace[1] = placeOf(ring[(count - 1) % kRing]);
      end = places.at(text.size());
    }
  }
};

// Where the text may be cut without changing its tokens: right after a
// delimiter that the scanner reads as a token or a space (not a CR, and not
// one that a CR takes along).
std::size_t seamAtOrAfter(std::string_view text, std::size_t pos) {
  for (pos = std::max<std::size_t>(pos, 1); pos < text.size(); ++pos)
    if (isDelimiter(text[pos - 1]) && text[pos - 1] != '\r' && mayCutAt(text, pos - 1)) return pos;
  return text.size();
}

// The text cut into pieces of about `pieceSize` bytes, at seams.
std::deque<Piece> cutIntoPieces(std::string_view text, std::size_t pieceSize) {
  const std::vector<std::size_t> cuts = cutIntoParts(
      text.size(), pieceSize, [&](std::size_t at) { return seamAtOrAfter(text, at); });
  std::deque<Piece> pieces;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    pieces.emplace_back(text.substr(cuts[k], cuts[k + 1] - cuts[k]));
  return pieces;
}

// The pieces walked on a pool of threads, for a writer that takes them in
// order. Walker threads take the pieces in order, while the writer's thread,
// rather than wait for a piece, takes the next one itself: so there is one
// walker fewer than processors, and none on one processor (nor when the
// system gives no thread), where each piece is walked on the writer's thread
// just before it is written. The walkers stay at most kAhead pieces ahead of
// the piece the writer waits for, so that the findings kept between walking
// and writing stay few.
class PieceWalk {
 public:
  PieceWalk(std::deque<Piece>& pieces, const DeclaredNames& names, bool records)
      : pieces_(pieces), names_(names), records_(records) {
    const std::size_t processors = workerCount();
    const std::size_t walkers =
        kThreaded && processors > 1 ? std::min(processors - 1, pieces.size() / 2) : 0;
    ahead_ = 2 * (walkers + 1);
    try {
      for (std::size_t t = 0; t < walkers; ++t) threads_.emplace_back([this] { walk(); });
    } catch (...) {  // the system gives fewer threads, or none: the walk goes on with those
    }
  }
  // Whichever way the writer leaves, the walkers are let go before they are
  // joined, also when the window throws.
  ~PieceWalk() { release(); }
  PieceWalk(const PieceWalk&) = delete;
  PieceWalk& operator=(const PieceWalk&) = delete;

  // Waits until piece k is walked; answers false when the walk failed.
  bool await(std::size_t k) {
    if (k > waitedFor_.load()) {
      waitedFor_.store(k);
      waitedFor_.notify_all();
    }
    // The next piece that no walker has taken is piece k itself or one
    // after it.
    while (!pieces_[k].walked.load()) {
      std::size_t j = next_.load();
      if (j < pieces_.size() && j < k + ahead_ && next_.compare_exchange_weak(j, j + 1))
        walkPiece(j);
      else if (j > k)
        pieces_[k].walked.wait(false);
    }
    return !failed_;
  }

  // A written piece's findings' buffers go to the next pieces walked, so
  // that their memory is not given back and faulted in again piece by piece.
  void giveBack(Piece& piece) {
    piece.findings.linesSize = 0;
    piece.findings.kept.clear();
    piece.findings.records.clear();
    std::lock_guard lock(spareMutex_);
    spare_.push_back(std::move(piece.findings));
  }

  // After a failed walk: the walkers stopped and joined, the walker's
  // exception thrown.
  [[noreturn]] void rethrow() {
    release();
    threads_.clear();
    std::rethrow_exception(failure_);
  }

 private:
  void walkPiece(std::size_t k) {
    {
      std::lock_guard lock(spareMutex_);
      if (!spare_.empty()) {
        pieces_[k].findings = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    pieces_[k].walk(names_, records_);
    pieces_[k].walked.store(true);
    pieces_[k].walked.notify_one();
  }

  // A walker that fails (out of memory) stops the walk: every piece then
  // counts as walked, so that the writer waits for none in vain, and the
  // writer throws the walker's exception. A writer that fails or stops lets
  // every walker go on to its end.
  void walk() {
    try {
      for (std::size_t k; !failed_ && (k = next_++) < pieces_.size();) {
        for (std::size_t w; k >= (w = waitedFor_.load()) + ahead_;) waitedFor_.wait(w);
        if (failed_) break;
        walkPiece(k);
      }
    } catch (...) {
      {
        std::lock_guard lock(spareMutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      failed_ = true;
      for (Piece& piece : pieces_) {
        piece.walked.store(true);
        piece.walked.notify_all();
      }
    }
  }

  void release() {
    failed_ = true;
    waitedFor_.store(pieces_.size());
    waitedFor_.notify_all();
  }

  std::deque<Piece>& pieces_;
  const DeclaredNames& names_;
  const bool records_;
  std::size_t ahead_ = 0;
  std::atomic<std::size_t> waitedFor_{0};
  std::atomic<std::size_t> next_{0};
  std::mutex spareMutex_;
  std::vector<Piece::Findings> spare_;
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
  std::vector<WorkerThread> threads_;  // last: joined before the rest goes
};

// Writes the walked pieces' findings in the order of one walk: at the seam
// before a piece, its first tokens' tests, once the token before is known;
// the piece's own findings; at the seam after it, its last tokens' tests,
// once the next token is known. Past either end of the text the neighbour is
// empty. With records, each finding's record has its place in the whole
// text: a piece's places are counted from 1:1 at the piece, and `start_` is
// where the piece starts.
class SeamWriter {
 public:
  SeamWriter(std::string_view text, const DeclaredNames& names, Window& window,
             FindingSink* findings)
      : names_(names),
        pane_(window),
        out_(pane_, findings, AnalysisName::Syntactic, text),
        records_(findings != nullptr) {}

  // A piece without tokens: only its places count.
  void skip(const Piece& piece) {
    if (records_) start_ = inWhole(start_, piece.end);
  }

  // Piece k, with tokens; piece n is the next one with tokens (or the end),
  // whose first token is the one after piece k's last.
  void write(const std::deque<Piece>& pieces, std::size_t k, std::size_t n) {
    const Piece& piece = pieces[k];
    const std::string_view after = n < pieces.size() ? pieces[n].head[0] : std::string_view();
    Place afterPlace;
    if (records_ && n < pieces.size()) {
      Place at = inWhole(start_, piece.end);
      for (std::size_t j = k + 1; j < n; ++j) at = inWhole(at, pieces[j].end);
      afterPlace = inWhole(at, pieces[n].headPlace[0]);
    }
    if (piece.count >= 2)
      seamCheck(before_, beforePlace_, piece.head[0], whole(piece.headPlace[0]), piece.head[1],
                whole(piece.headPlace[1]));
    else
      seamCheck(before_, beforePlace_, piece.head[0], whole(piece.headPlace[0]), after,
                afterPlace);
    placeFindings(piece);
    if (piece.count >= 2)
      seamCheck(piece.tail[0], whole(piece.tailPlace[0]), piece.tail[1],
                whole(piece.tailPlace[1]), after, afterPlace);
    before_ = piece.tail[1];
    if (records_) {
      beforePlace_ = whole(piece.tailPlace[1]);
      start_ = whole(piece.end);
    }
  }

  void flush() { pane_.flush(); }

 private:
  Place whole(Place relative) const { return inWhole(start_, relative); }

  // The tests at a seam; an empty quoted token stands at the tested one.
  void seamCheck(std::string_view p, Place pp, std::string_view t, Place tp, std::string_view n,
                 Place np) {
    const auto isOperand = [&](Side side) {
      const std::string_view x = side == Side::Before ? p : n;
      return isNumber(x) || names_.declarado(x);
    };
    check(p, t, n, isOperand, [&](const Finding& f) {
      const Place at = f.quoted.empty() ? tp : f.side == Side::Before ? pp : np;
      out_.writeAt(f.kind, Subject{f.quoted, at}, f.quoted);
    });
  }

  // The piece's own findings: its pane lines as written, those kept in eight
  // bytes, and the records with their places in the whole text.
  void placeFindings(const Piece& piece) {
    if (!piece.findings.written().empty()) pane_.add({piece.findings.written()});
    for (const Piece::Kept kept : piece.findings.kept) {
      const Finding f = piece.unpack(kept);
      paneLine(f.kind, [&](auto... line) { pane_.add({line...}); }, f.quoted);
    }
    for (const Piece::KeptRecord& r : piece.findings.records) {
      const std::string_view quoted = piece.quotedAt(r.quoted);
      out_.writeAt(r.kind, Subject{quoted, whole(r.start)}, quoted);
    }
  }

  const DeclaredNames& names_;
  PaneBatch pane_;
  FindingWriter<PaneBatch> out_;
  const bool records_;
  Place start_{1, 1};
  std::string_view before_;  // the last token of the pieces written so far
  Place beforePlace_;
};

}  // namespace

void walkInPieces(std::string_view text, const DeclaredNames& names, Window& window,
                  std::size_t pieceSize, FindingSink* findings) {
  std::deque<Piece> pieces = cutIntoPieces(text, pieceSize);
  PieceWalk walk(pieces, names, findings != nullptr);
  SeamWriter writer(text, names, window, findings);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (!walk.await(k)) walk.rethrow();
    if (pieces[k].count == 0) {
      writer.skip(pieces[k]);
      continue;
    }
    std::size_t n = k + 1;
    for (; n < pieces.size(); ++n) {
      if (!walk.await(n)) walk.rethrow();
      if (pieces[n].count != 0) break;
    }
    writer.write(pieces, k, n);
    walk.giveBack(pieces[k]);
  }
  writer.flush();
}

}  // namespace velmaro
