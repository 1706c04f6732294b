// The recorder's pane handed on in parts: what it hands on and keeps, and the
// lines it counts for a box, against a recorder that keeps its whole pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/recorder.h"

namespace velmaro {
namespace {

// Repeats whole lines until the size is reached, so the result may run past it: the default line
// has 16 bytes, and 300 gives 19 lines, 304 bytes. The line must not be empty, or the loop would
// not end.
std::string lines(std::size_t bytes, std::string_view line = "Asignación: x\r\n") {
  std::string text;
  while (text.size() < bytes) text += line;
  return text;
}

TEST(Recorder, PaneHandedOnInPartsIsTheWholePane) {
  const std::string big = lines(1 << 17);
  struct Case {
    const char* name;
    // One or two pieces each, as the loop below passes on no more than two.
    std::vector<std::vector<std::string>> appends;  // each one appendToPane
  };
  const Case cases[] = {
      {"small lines", {{"a\r\n"}, {"b", "\r\n"}, {lines(300)}}},
      {"big blocks", {{big}, {big}, {"x\r\n"}}},
      {"a big block after a cut line", {{"cut "}, {big}, {"\r\n"}}},
      {"a big block ending in a cut line", {{big + "cut"}, {" here\r\n"}, {big}}},
      {"a line end across two appends", {{"a\r"}, {"\n" + big}, {"\r"}, {"\n"}}},
      {"a big block of no line end", {{std::string(1 << 17, 'x')}, {"\r\n"}, {big}}},
      {"a big block in pieces", {{big, big}, {"\r", "\n"}}},
      {"bare CR and LF", {{"\r\r\n\n" + big + "\n\r"}, {"\n"}}},
  };
  for (const Case& c : cases) {
    // Without kept dialogs the boxes leave no entries, but the pane must come out the same.
    for (bool keepDialogs : {true, false}) {
      Recorder whole, parts;
      std::string handedOn;
      parts.keepDialogs(keepDialogs);
      parts.spillLines(
          [&](std::string_view text) {
            // A line still cut, or a CR whose LF comes with the next append, has to wait in the
            // pane.
            EXPECT_TRUE(text.ends_with("\r\n")) << c.name;
            handedOn += text;
          },
          100);
      for (const std::vector<std::string>& append : c.appends) {
        if (append.size() == 1) {
          whole.appendToPane({append[0]});
          parts.appendToPane({append[0]});
        } else {
          whole.appendToPane({append[0], append[1]});
          parts.appendToPane({append[0], append[1]});
        }
        // A box after each append records the line count at that moment.
        whole.showError("e");
        parts.showError("e");
        // Checked after each append, so text lost, doubled or out of order shows at the step that
        // caused it.
        EXPECT_EQ(handedOn + parts.pane(), whole.pane()) << c.name;
        EXPECT_FALSE(parts.paneIsEmpty()) << c.name;
      }
      ASSERT_EQ(parts.dialogs().size(), keepDialogs ? c.appends.size() : 0) << c.name;
      // Lines already handed on must still count for a box. With dialogs off this loop has nothing
      // to compare.
      for (std::size_t i = 0; i < parts.dialogs().size(); ++i)
        EXPECT_EQ(parts.dialogs()[i].paneLines, whole.dialogs()[i].paneLines)
            << c.name << ", box " << i;
      // Holds even when no dialog was kept.
      EXPECT_TRUE(parts.shownErrorBox());
    }
  }
}

}  // namespace
}  // namespace velmaro
