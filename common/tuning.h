// The sizes that trade speed against memory, latency or the cost of threads,
// each with the one line of what it trades: from which size a threaded driver
// takes over from the plain function, the parts it cuts, how far ahead a loop
// asks for memory, the blocks between the analyses and the outputs. None of
// them changes what any output holds (the part-size tests and the fuzz targets
// run the drivers with small sizes against the plain functions); change one
// with the benchmarks' figures (bench/) before and after.
#pragma once

#include <cstddef>

namespace velmaro::tuning {

inline constexpr std::size_t kKiB = std::size_t(1) << 10;
inline constexpr std::size_t kMiB = std::size_t(1) << 20;

// The most threads a pass uses, whatever the processors: each one costs its start.
inline constexpr std::size_t kMostThreads = 16;

// Lexical parts, checked at once from twice this size: fewer threads against an even share.
inline constexpr std::size_t kLexicalPartSize = 4 * kMiB;

// Tokens the cursor reads at once: fewer scanner calls, its state in registers, a bigger ring.
inline constexpr std::size_t kTokenReadAhead = 8;

// Declaration parts (on several processors only): a wrong guess loses at most a part's work.
inline constexpr std::size_t kDeclarationPartSize = 1 * kMiB;

// Names from which the index is built by the threaded driver, not in recording order.
inline constexpr std::size_t kNamesInPartsFrom = std::size_t(1) << 16;
// Names from which the index has a part per processor; below, threads cost more than they share.
inline constexpr std::size_t kNamesSeveralPartsFrom = std::size_t(1) << 18;
// The fewest names one thread hashes: fewer would not pay for its start.
inline constexpr std::size_t kNamesPerHashRun = 4096;
// Slots asked for before the first of them is filled: their misses overlap, for a small ring.
inline constexpr std::size_t kNamesPrefetchAhead = 16;

// Statement pieces, walked by several threads from this size: an even share against seam checks.
inline constexpr std::size_t kStatementPieceSize = std::size_t(1) << 18;
// The walk's ring: 3 tokens tested, 29 looked up ahead, which outlasts a miss on a busy memory.
inline constexpr std::size_t kStatementRing = 32;
// A piece's pane lines made by its walker; past them each finding is kept in eight bytes.
inline constexpr std::size_t kStatementLinesBytes = 1 * kMiB;

// Pane text gathered before it goes to the window: fewer calls against a bigger buffer.
inline constexpr std::size_t kPaneBatch = 64 * kKiB;
// A block of pane lines from this size on is handed on where it stands, not copied first.
inline constexpr std::size_t kHandOnAsItIsFrom = 64 * kKiB;

// The huge page: a buffer this big or bigger asks for them, one fault or walk per 2 MiB.
inline constexpr std::size_t kHugePage = 2 * kMiB;
// Regular files from this size on are read in parts on several threads, into huge pages.
inline constexpr std::size_t kBigFileFrom = 2 * kHugePage;
// The part of a big file one thread reads at a time: fewer hand-offs against an even share.
inline constexpr std::size_t kReadPart = 8 * kMiB;
// The most one read asks for: a cancel and the progress are seen between reads.
inline constexpr std::size_t kReadChunk = 1 * kMiB;
// Parts tested at once for UTF-8 and line ends: fewer threads against an even share.
inline constexpr std::size_t kDecodingPartSize = 4 * kMiB;
// Slices in which a text that is not UTF-8 is decoded: never a whole file as UTF-16 at once.
inline constexpr std::size_t kDecodingSlice = 1 * kMiB;

// The bytes a report gathers before it writes them: fewer writes against a bigger buffer.
inline constexpr std::size_t kReportBlock = 1 * kMiB;
// Pane lines a text or JSON report takes at a time: a pane of millions is never held whole.
inline constexpr std::size_t kPaneSpill = 1 * kMiB;
// The same for a pane that is not shown: any size does, this one keeps it small.
inline constexpr std::size_t kDroppedPaneSpill = 64 * kKiB;
// Steps in which the pane is made visible, in one buffer used again: fewer steps, more memory.
inline constexpr std::size_t kVisibleStep = 64 * kKiB;
// Pane text below this, none waiting, is printed on the caller's thread: a hand-off costs more.
inline constexpr std::size_t kPrintedAtOnceBelow = 64 * kKiB;
// The printer's blocks, made visible on the caller's thread and written on the printer's.
inline constexpr std::size_t kPrinterBlock = 256 * kKiB;
// The printer's blocks that wait at most: more overlap against more memory.
inline constexpr std::size_t kPrinterBlocksWaiting = 4;
// Threads that render finding records (gcc lines, JSON objects) beside the analyses.
inline constexpr std::size_t kRecordRenderers = 3;
// A batch goes to a renderer at this many records, or at this many bytes of their texts.
inline constexpr std::size_t kRecordBatch = 2048;
inline constexpr std::size_t kRecordBatchBytes = 256 * kKiB;
// A pane's text below this is escaped on the caller's thread: a hand-off costs more.
inline constexpr std::size_t kTransformedAtOnce = 16 * kKiB;
// Text between two marks of the terminal form's places: a shorter walk to a line against more marks.
inline constexpr std::size_t kPlaceMarkStep = 1 * kKiB;

}  // namespace velmaro::tuning
