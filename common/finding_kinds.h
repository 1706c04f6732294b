// The kinds of finding, and of note: what every output says about a kind,
// from the pane line that the analyses write to the explanation for a
// beginner. These texts
// live here alone: the analyses' pane lines, the checker's rules, its
// --explain and the manual page's list of kinds are made from them. The table
// is a header's constant, so that where an analysis writes a line of a known
// kind the line's texts are constants too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/window.h"

namespace velmaro {

// One per kind of pane line. The numbering is stable: a kind that goes away
// keeps its id unused.
enum class FindingKind : std::uint8_t {
  ForeignCharacter,    // VM101
  BadName,             // VM201
  WrongType,           // VM202
  WrongLength,         // VM203
  MissingApostrophes,  // VM204
  MissingQuotes,       // VM205
  BadSyntax,           // VM206
  RepeatedNames,       // VM301
  BadExpression,       // VM401
  BadEnd,              // VM402
  Undeclared,          // VM403
  UndeclaredBefore,    // VM404
};

enum class AnalysisName : std::uint8_t { Lexical, Syntactic };

// What each kind is, for every output that names it: the id, a kebab-case
// name, the analysis that writes it, and the Spanish texts shown to a person.
struct KindInfo {
  FindingKind kind;
  std::string_view id;    // "VM101"
  std::string_view name;  // "foreign-character"
  AnalysisName analysis;
  // The pane line without its CR LF: the analysis' own texts and, in braces,
  // the values it puts between them ("{line}" for the line number); the
  // values are the analysis' pieces, the texts are written here alone.
  std::string_view line;
  std::string_view title;        // a short Spanish description
  // For a beginner: the rule, why the text broke it, how to fix it. Where
  // the checker's words and those for a person in front of the window or the
  // page differ, the passage reads "[[for the checker|for the window]]":
  // read it through explanationFor().
  std::string_view explanation;
};

// Who reads an explanation: the checker's user, who has its options and
// outputs, or a person in front of the window, the page or an editor.
enum class Reader : std::uint8_t { Checker, Window };

namespace finding_kinds {
using enum FindingKind;
using enum AnalysisName;

inline constexpr std::array<KindInfo, 12> kFindingKinds{{
    {ForeignCharacter, "VM101", "foreign-character", Lexical,
     " error {number}: {character}..........Linea {line}", "Carácter fuera del alfabeto",
     "Regla: cada carácter del texto debe ser uno de los 80 símbolos del lenguaje:\n"
     "las letras a-z y A-Z sin acentos, los dígitos 0-9, * + , - . / = [ ] _ { } ( ) ;\n"
     "las comillas dobles, el espacio y el fin de línea.\n"
     "\n"
     "Por qué: la línea de error muestra el carácter que no está en el alfabeto y la\n"
     "línea donde aparece. Sorprende a menudo que tampoco estén el apóstrofo ', las\n"
     "vocales acentuadas, la ñ, ¿ ? ! # : y el tabulador.\n"
     "\n"
     "El apóstrofo es obligatorio en los valores char ('x'), así que un texto con un\n"
     "valor char nunca pasa el análisis léxico, y la ventana no habilita el análisis\n"
     "sintáctico tras él.[[ velmaro-check --syntactic o --all-analyses ejecuta el\n"
     "análisis sintáctico igualmente.|]]\n"
     "\n"
     "Cómo corregirlo: borre el carácter o cámbielo por uno del alfabeto: escriba sin\n"
     "acentos (anio en lugar de año) y use espacios en lugar de tabuladores."},
    {BadName, "VM201", "bad-name", Syntactic,
     "Error, Línea{line}Nombre de identificador invalido{token}", "Nombre de variable inválido",
     "Regla: tras el tipo (int, float, double, char, String) y tras cada coma viene el\n"
     "nombre de una variable. Empieza por una letra (a-z, A-Z) y sigue con letras,\n"
     "dígitos o _; sin acentos, sin ñ, sin espacios.\n"
     "\n"
     "Por qué: el elemento citado al final de la línea está donde debe ir un nombre y\n"
     "no sigue la regla, como 2x, _x o año. Si no se cita nada, el texto termina\n"
     "justo después del tipo o de una coma.\n"
     "\n"
     "Tras este error el análisis sigue con el elemento siguiente, que puede dar más\n"
     "errores o tomarse como el comienzo de las instrucciones.\n"
     "\n"
     "Cómo corregirlo: cambie el nombre, por ejemplo x2 en lugar de 2x."},
    {WrongType, "VM202", "wrong-type", Syntactic,
     "Error, Línea{line}Tipo asignado incorrecto{token}", "Valor de tipo incorrecto",
     "Regla: el valor inicial de int, float y double debe ser un número (5, 2.5); el de\n"
     "char y el de String no pueden ser números.\n"
     "\n"
     "Por qué: el valor citado no es un número en una declaración numérica (int a = x;)\n"
     "o es un número en una declaración char o String (char c = 5;). El mismo valor\n"
     "da además un \"Error de sintaxis\", y la variable no queda declarada: si la usa\n"
     "después, se informa como no declarada.\n"
     "\n"
     "Cómo corregirlo: dé un número a int, float y double; a char un carácter entre\n"
     "apóstrofos ('x') y a String un texto entre comillas (\"hola\")."},
    {WrongLength, "VM203", "wrong-length", Syntactic,
     "Error, Línea{line}Longitud incorrecta (solo un caracter){token}", "Valor char de longitud incorrecta",
     "Regla: el valor de un char tiene exactamente tres caracteres: un apóstrofo, un\n"
     "carácter y otro apóstrofo, como 'x'.\n"
     "\n"
     "Por qué: el valor citado tiene más o menos de tres caracteres, como 'xy' o x. La\n"
     "variable queda declarada igualmente.\n"
     "\n"
     "Cómo corregirlo: deje un solo carácter entre los apóstrofos: char c = 'x';"},
    {MissingApostrophes, "VM204", "missing-apostrophes", Syntactic,
     "Error, Línea{line}Debe de ir entre ' '  {token}", "Valor char sin apóstrofos",
     "Regla: el valor de un char empieza y termina con un apóstrofo, como 'x'.\n"
     "\n"
     "Por qué: el valor citado tiene tres caracteres, pero el primero o el último no es\n"
     "un apóstrofo, como xyz. La variable queda declarada igualmente.\n"
     "\n"
     "Cómo corregirlo: escriba el carácter entre apóstrofos: char d = 'x';\n"
     "Tenga en cuenta que el apóstrofo no está en el alfabeto: el análisis léxico lo\n"
     "informa siempre (VM101)."},
    {MissingQuotes, "VM205", "missing-quotes", Syntactic,
     "Error, Línea{line}Debe de ir entre \" \"  {token}", "Valor String sin comillas",
     "Regla: el valor de un String empieza y termina con comillas dobles, como \"hola\".\n"
     "\n"
     "Por qué: al valor citado le falta la comilla del principio o la del final. Un\n"
     "espacio dentro de las comillas parte el valor en dos: \"hola mundo\" se lee como\n"
     "\"hola (que da esta línea) y mundo\" (que da un \"Error de sintaxis\").\n"
     "\n"
     "Cómo corregirlo: escriba el texto entre comillas y sin espacios dentro:\n"
     "String s = \"hola\";"},
    {BadSyntax, "VM206", "bad-syntax", Syntactic,
     "Error, Línea{line}Error de sintaxis{token}", "Falta una coma o un punto y coma",
     "Regla: en una declaración, tras cada nombre (o tras su valor) viene una coma, si\n"
     "sigue otra variable, o un punto y coma, que cierra la declaración.\n"
     "\n"
     "Por qué: el elemento citado está donde debía ir la coma o el punto y coma, como\n"
     "la b de int a b; o un valor numérico incorrecto (ver VM202). Si no se cita nada,\n"
     "el texto termina antes del punto y coma, como en int a sin más. La variable no\n"
     "queda declarada.\n"
     "\n"
     "Cómo corregirlo: ponga la coma o el punto y coma que falta: int a, b;"},
    {RepeatedNames, "VM301", "repeated-names", Syntactic,
     "Error......{line} variables repetidas :", "Variable declarada más de una vez",
     "Regla: cada nombre se declara una sola vez, sea cual sea su tipo: int a; y\n"
     "float a; repiten a. Las mayúsculas cuentan: a y A son nombres distintos.\n"
     "\n"
     "Por qué: un nombre se declaró otra vez. La línea es una sola aunque se repitan\n"
     "varios nombres; su número es la línea de la primera repetición, y la línea no\n"
     "nombra la variable[[ (la salida JSON de velmaro-check sí: en \"subject\")|: al\n"
     "elegir la línea se marca la primera repetición en el texto]].\n"
     "Esta comprobación solo se hace en un texto que tiene solo declaraciones: si\n"
     "siguen instrucciones, los nombres repetidos no se buscan.\n"
     "\n"
     "Cómo corregirlo: borre la segunda declaración o dé otro nombre a la variable."},
    {BadExpression, "VM401", "bad-expression", Syntactic,
     "Expresión Incorrecta:{token}", "Paréntesis u operador mal colocado",
     "Regla: un ( va detrás de un operador (= + - * /); detrás de un ) va un operador;\n"
     "detrás de un operador no va un ; ni el final del texto. Se cita el elemento que\n"
     "sigue al paréntesis o al operador.\n"
     "\n"
     "Por qué: un paréntesis o un operador tiene un vecino que la regla no admite. Lo\n"
     "que más sorprende: un ) justo antes de ; se informa, como en a = (a + 2);, que\n"
     "da esta línea citando el ;. Y un ) seguido de un operador da VM404, así que con\n"
     "estas reglas todo ) da un error.\n"
     "\n"
     "Cómo corregirlo: revise el paréntesis o el operador y lo que le sigue. Para un\n"
     "texto sin errores, escriba la expresión sin paréntesis: a = a + 2;"},
    {BadEnd, "VM402", "bad-end", Syntactic,
     "Expresión incorrecta...{token}", "Operador justo antes del punto y coma",
     "Regla: un punto y coma no va detrás de un operador aritmético (+ - * /).\n"
     "\n"
     "Por qué: la expresión termina en un operador, como a = b + ;. La línea cita el\n"
     "elemento que sigue al punto y coma (a menudo el comienzo de la línea siguiente,\n"
     "o nada al final del texto), no el operador.\n"
     "\n"
     "Cómo corregirlo: complete la expresión o borre el operador: a = b + 1;"},
    {Undeclared, "VM403", "undeclared", Syntactic,
     "Asignación: Variable no declarada :{token}", "Operando no declarado",
     "Regla: junto a cada operador y paréntesis, un operando es una variable declarada\n"
     "antes de la primera instrucción o un número. Las mayúsculas cuentan.\n"
     "\n"
     "Por qué: el elemento citado no es un número ni una variable declarada: no se\n"
     "declaró, se declaró con otras mayúsculas, se declaró después de la primera\n"
     "instrucción (entonces no cuenta) o su declaración tenía un error (VM202, VM206).\n"
     "\n"
     "Lo que más sorprende: cuando el texto tiene instrucciones, también se revisan\n"
     "las declaraciones, y un valor char o String ('x', \"hola\") no es un número ni una\n"
     "variable: char c = 'x'; da esta línea citando 'x'. Un operador seguido de otro\n"
     "operador o de ; también la da.\n"
     "\n"
     "Cómo corregirlo: declare la variable al principio, con el mismo nombre exacto.\n"
     "En un programa con instrucciones, declare char y String sin valor: char c;"},
    {UndeclaredBefore, "VM404", "undeclared-before", Syntactic,
     "Asignación: Variable no declarada {token}",
     "Operando no declarado antes de un operador",
     "Regla: delante de cada operador (= + - * /) va una variable declarada antes de\n"
     "la primera instrucción o un número.\n"
     "\n"
     "Por qué: el elemento citado, delante de un operador, no es un número ni una\n"
     "variable declarada. Lo que más sorprende: un ) delante de un operador se informa\n"
     "aquí, porque un paréntesis no es un operando: (a + 2) * 3 da esta línea citando\n"
     "el ). También una instrucción que empieza por un operador, o una variable que\n"
     "se asigna sin haberla declarado (x = 5; sin int x;).\n"
     "\n"
     "Cómo corregirlo: declare la variable al principio; escriba la expresión sin\n"
     "paréntesis."},
}};

}  // namespace finding_kinds

using finding_kinds::kFindingKinds;

// One per kind of note: what a text that passes the analyses may still lack
// to be a program. Notes are no findings: the analyses never write them, the
// pane and the boxes never show them, and they never make a check fail.
// Numbered as the finding kinds are: a kind that goes away keeps its id
// unused.
enum class NoteKind : std::uint8_t {
  NoProgram,        // VM901
  TypeKeywordCase,  // VM902
  Comment,          // VM903
  NoOperator,       // VM904
  Binary,           // VM905
};

// What each kind of note is, as KindInfo says it of a finding's kind: the id,
// a kebab-case name, a short Spanish title and the explanation for a
// beginner, with the same "[[for the checker|for the window]]" passages.
struct NoteInfo {
  NoteKind kind;
  std::string_view id, name, title, explanation;
};

namespace note_kinds {
using enum NoteKind;

inline constexpr std::array<NoteInfo, 5> kNoteKinds{{
    {NoProgram, "VM901", "no-program", "El texto no tiene declaraciones ni instrucciones",
     "Regla: un programa tiene declaraciones (int a;) o instrucciones (a = a + 1;), y\n"
     "cada una termina en punto y coma.\n"
     "\n"
     "Por qué: el texto no empieza por un tipo (int, float, double, char, String) y no\n"
     "tiene ningún operador (= + - * /) ni ningún punto y coma: es prosa, como Profe no\n"
     "pude hacer la tarea, o solo líneas en blanco. Los análisis no encuentran nada que\n"
     "revisar y no informan nada, pero eso no quiere decir que el programa esté bien:\n"
     "no hay programa.[[ velmaro-check dice igualmente \"sin hallazgos\" y termina con\n"
     "el estado 0: una nota no cambia el resultado.|]]\n"
     "\n"
     "Cómo corregirlo: escriba el programa, primero las declaraciones y después las\n"
     "instrucciones: int a = 5; y en la línea siguiente a = a + 1;"},
    {TypeKeywordCase, "VM902", "type-keyword-case", "Tipo escrito con otras mayúsculas",
     "Regla: los tipos se escriben exactamente así: int, float, double y char en\n"
     "minúsculas, y String con la S mayúscula.\n"
     "\n"
     "Por qué: la palabra marcada es un tipo escrito con otras mayúsculas, como\n"
     "string, Int o FLOAT. Para los análisis no es un tipo: string nombre; no declara\n"
     "nombre, se lee como una instrucción, y desde ahí las declaraciones que siguen\n"
     "tampoco cuentan. Las variables que declaraba se informan después como no\n"
     "declaradas (VM403, VM404).\n"
     "\n"
     "Cómo corregirlo: escriba el tipo con sus mayúsculas exactas: String nombre;\n"
     "int edad;"},
    {Comment, "VM903", "comment", "El lenguaje no tiene comentarios",
     "Regla: el lenguaje no tiene comentarios: // y /* no empiezan un comentario, y\n"
     "todo el texto se analiza como programa.\n"
     "\n"
     "Por qué: aquí empieza lo que en C o en Java sería un comentario. Los análisis\n"
     "leen cada / como el operador de división y las palabras que siguen como parte\n"
     "del programa: pueden dar errores (VM403, VM404) o tomarse como el comienzo de\n"
     "las instrucciones, y entonces las declaraciones que siguen no cuentan. Los\n"
     "acentos, la ñ y signos como : ? ! de un comentario no están en el alfabeto\n"
     "(VM101).\n"
     "\n"
     "Cómo corregirlo: borre el comentario y escriba las explicaciones fuera del\n"
     "programa."},
    {NoOperator, "VM904", "no-operator", "Instrucción sin operador",
     "Regla: una instrucción es una asignación o una expresión con operadores (= + - *\n"
     "/), como a = a + 1;, y termina en punto y coma.\n"
     "\n"
     "Por qué: la instrucción marcada, hasta su punto y coma, no tiene ningún operador,\n"
     "como a; o x y z;. Los análisis no la informan, porque solo revisan los\n"
     "operadores, los paréntesis y los puntos y coma junto a lo que los rodea, pero la\n"
     "instrucción no hace nada: suele ser una asignación a medio escribir o palabras\n"
     "que no son código.\n"
     "\n"
     "Cómo corregirlo: complete la asignación (a = 5;) o borre la instrucción."},
    {Binary, "VM905", "binary-file",
     "parece un archivo binario (¿un documento de procesador de textos?): guárdelo como "
     "texto",
     "Regla: el programa se escribe en un archivo de texto plano, como el que guardan\n"
     "el Bloc de notas o un editor de código.\n"
     "\n"
     "Por qué: el archivo tiene bytes nulos al principio, como los documentos de un\n"
     "procesador de textos (.doc, .docx, .odt) o un PDF, y no es texto UTF-16. Se\n"
     "analiza igualmente como texto, y los bytes del formato del documento dan muchos\n"
     "errores (VM101) que no tienen que ver con el programa.\n"
     "\n"
     "Cómo corregirlo: abra el documento en su procesador de textos y guárdelo como\n"
     "texto sin formato (.txt), o copie el programa en un editor de texto plano."},
}};

}  // namespace note_kinds

using note_kinds::kNoteKinds;

constexpr std::span<const NoteInfo> noteKinds() {
  return kNoteKinds;
}
constexpr const NoteInfo& noteInfo(NoteKind kind) {
  return kNoteKinds[static_cast<std::size_t>(kind)];
}
const NoteInfo* noteById(std::string_view id);  // nullptr when no note has that id
std::string explanationFor(const NoteInfo& note, Reader reader);

constexpr std::span<const KindInfo> findingKinds() {
  return kFindingKinds;
}
constexpr const KindInfo& kindInfo(FindingKind kind) {
  return kFindingKinds[static_cast<std::size_t>(kind)];
}
const KindInfo* kindById(std::string_view id);         // nullptr when no kind has that id
std::string explanationFor(const KindInfo& kind, Reader reader);
std::string_view analysisName(AnalysisName analysis);  // "lexical", "syntactic"

// A kind's pane line cut around its values, as the analyses write it:
// texts[0], the first value, texts[1], the second value, and so on, and then
// end(): the text after the last value, often empty, with the line's CR LF.
// The end is held here, so that a line is written in as many pieces as the
// original's appends had.
struct LineTexts {
  static constexpr std::size_t kMostValues = 3;
  std::array<std::string_view, kMostValues> texts{};
  std::size_t values = 0;
  std::array<char, 32> endBytes{};
  std::size_t endSize = 0;
  constexpr std::string_view end() const { return {endBytes.data(), endSize}; }
};

// Answers false for a line whose braces do not pair, that holds more values
// than LineTexts keeps, or whose end is longer.
constexpr bool cutsWell(std::string_view line) {
  std::size_t values = 0;
  for (std::size_t open; (open = line.find('{')) != std::string_view::npos; ++values) {
    const std::size_t close = line.find('}', open);
    if (close == std::string_view::npos || line.substr(open + 1, close - open - 1).find('{') !=
                                               std::string_view::npos)
      return false;
    line.remove_prefix(close + 1);
  }
  return values <= LineTexts::kMostValues && line.find('}') == std::string_view::npos &&
         line.size() + kLineEnd.size() <= LineTexts{}.endBytes.size();
}

constexpr LineTexts cutAtValues(std::string_view line) {
  LineTexts cut;
  for (std::size_t open; (open = line.find('{')) != std::string_view::npos;) {
    cut.texts[cut.values++] = line.substr(0, open);
    line.remove_prefix(line.find('}', open) + 1);
  }
  for (const std::string_view end : {line, kLineEnd})
    for (const char c : end) cut.endBytes[cut.endSize++] = c;
  return cut;
}

// Answers false for an explanation whose "[[...|...]]" passages do not close
// or are nested.
constexpr bool passagesPair(std::string_view text) {
  for (std::size_t open; (open = text.find("[[")) != std::string_view::npos;) {
    const std::size_t bar = text.find('|', open), close = text.find("]]", open);
    if (bar > close || close == std::string_view::npos ||
        text.substr(open + 2, close - open - 2).find("[[") != std::string_view::npos)
      return false;
    text.remove_prefix(close + 2);
  }
  return text.find("]]") == std::string_view::npos;
}

constexpr bool wellMade() {
  for (std::size_t k = 0; k < kFindingKinds.size(); ++k)
    if (static_cast<std::size_t>(kFindingKinds[k].kind) != k || !cutsWell(kFindingKinds[k].line) ||
        !passagesPair(kFindingKinds[k].explanation))
      return false;
  for (std::size_t k = 0; k < kNoteKinds.size(); ++k)
    if (static_cast<std::size_t>(kNoteKinds[k].kind) != k ||
        !passagesPair(kNoteKinds[k].explanation))
      return false;
  return true;
}
static_assert(wellMade(),
              "one entry per kind and per note, in the order of FindingKind and NoteKind, each "
              "line cut as LineTexts keeps it, each explanation's passages paired");

inline constexpr auto kLineTexts = [] {
  std::array<LineTexts, kFindingKinds.size()> cut{};
  for (std::size_t k = 0; k < kFindingKinds.size(); ++k) cut[k] = cutAtValues(kFindingKinds[k].line);
  return cut;
}();

constexpr const LineTexts& lineTexts(FindingKind kind) {
  return kLineTexts[static_cast<std::size_t>(kind)];
}

}  // namespace velmaro
