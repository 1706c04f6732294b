// The notes of a syntactic analysis, in a box of their own: what a text that
// passes the analyses may still lack to be a program. They never go into the
// results pane or its boxes; the window shows them when asked.
#pragma once

#include <span>

#include "common/finding.h"

class QWidget;

namespace velmaro::app {

// A note as the window keeps it until the text changes: the kind and the
// place of its subject.
struct KeptNote {
  NoteKind kind;
  Place start;
  Place end;
};

// Shows the notes, each kind once with its title and explanation (worded for
// the window) and the places of its notes as links, in text order; Escape or
// Enter closes the box. Returns the index in `notes` of the note whose place
// was chosen, or -1 when the box was closed without a choice.
int showNotesBox(QWidget* parent, std::span<const KeptNote> notes);

}  // namespace velmaro::app
