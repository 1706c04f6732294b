// A finding as data: what an analysis writes to the results pane, with its
// kind and the place of its subject in the analysed text. The pane line stays
// the analysis' own output; a record is made beside it only for a caller that
// asks (see FindingSink), so the pane-only paths pay nothing for it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmaro {

// One per kind of pane line. The numbering is stable: a kind that goes away
// keeps its id unused.
enum class FindingKind : std::uint8_t {
  ForeignCharacter,    // VM101 the lexical check's line for a character outside the alphabet
  BadName,             // VM201 "Nombre de identificador invalido"
  WrongType,           // VM202 "Tipo asignado incorrecto"
  WrongLength,         // VM203 "Longitud incorrecta (solo un caracter)"
  MissingApostrophes,  // VM204 "Debe de ir entre ' '  "
  MissingQuotes,       // VM205 "Debe de ir entre \" \"  "
  BadSyntax,           // VM206 "Error de sintaxis"
  RepeatedNames,       // VM301 " variables repetidas :"
  BadExpression,       // VM401 "Expresión Incorrecta:"
  BadEnd,              // VM402 "Expresión incorrecta..."
  Undeclared,          // VM403 "Asignación: Variable no declarada :"
  UndeclaredBefore,    // VM404 "Asignación: Variable no declarada "
};

enum class AnalysisName : std::uint8_t { Lexical, Syntactic };

// 1-based; columns count code points from the start of the line, a line
// starting right after a CR and the character that the CR takes with it.
struct Place {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

struct FindingRecord {
  FindingKind kind;
  Place start;
  Place end;                 // just past the subject; equal to start when it is empty
  std::string_view subject;  // the quoted token or character; for repeated names, the name
  std::string_view text;     // the pane line, without its CR LF
  Place first;               // repeated names: the first recorded name equal to `subject`
};

// What each kind is, for every output that names it: the id, a kebab-case
// name, the analysis that writes it, and the Spanish texts shown to a person.
struct KindInfo {
  FindingKind kind;
  std::string_view id;    // "VM101"
  std::string_view name;  // "foreign-character"
  AnalysisName analysis;
  std::string_view title;        // a short Spanish description
  std::string_view explanation;  // for a beginner: the rule, why the text broke it, how to fix it
};

std::span<const KindInfo> findingKinds();
const KindInfo& kindInfo(FindingKind kind);
const KindInfo* kindById(std::string_view id);         // nullptr when no kind has that id
std::string_view analysisName(AnalysisName analysis);  // "lexical", "syntactic"

// Receives the records of a run in the order of the pane lines; the views are
// valid only during the call.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void finding(AnalysisName analysis, const FindingRecord& record) = 0;
};

}  // namespace velmaro
