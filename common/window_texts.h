// The windows' own texts, written once for the desktop window and for the
// browser page (which the engine hands them to). A "&" marks the letter after
// it as the access key, as the toolkit reads it.
#pragma once

#include <array>
#include <string_view>

namespace velmaro::texts {

inline constexpr std::string_view kProgram = "VELMARO";

// The main window (Form1): its menus and the captions above the editor and
// the results pane.
inline constexpr std::string_view kFileMenu = "&Archivo";
inline constexpr std::string_view kNew = "Nuevo";
inline constexpr std::string_view kOpen = "Abrir";
inline constexpr std::string_view kSaveAs = "Guardar como...";
inline constexpr std::string_view kExit = "Salir";
inline constexpr std::string_view kCompileMenu = "&Compilar";
inline constexpr std::string_view kLexical = "A&nálisis Léxico";
inline constexpr std::string_view kSyntactic = "Análisis &Sintáctico";
inline constexpr std::string_view kModify = "M&odificar";
inline constexpr std::string_view kAboutMenu = "A&cerca de...";
inline constexpr std::string_view kInformation = "Informacio&n";
inline constexpr std::string_view kMembers = "&Integrantes";
inline constexpr std::string_view kEditorCaption = "INTRODUZCA  CADENAS A ANALIZAR";
inline constexpr std::string_view kPaneCaption = "CADENAS ANALIZADAS";

// The information window (Form2). "%1" in kAbout stands for the version.
inline constexpr std::string_view kInformationTitle = "Informacion";
inline constexpr std::string_view kAbout =
    "VELMARO (versión %1) es un proyecto realizado por estudiantes del Instituto Técnico "
    "Imaginario de Valdeluna, orientado al análisis léxico y semántico de expresiones de un "
    "lenguaje cuyo alfabeto es muy similar al de un lenguaje de la familia C, para la "
    "asignatura de:";
inline constexpr std::string_view kCourse = "Compiladores Fantásticos I";
inline constexpr std::string_view kTeacherTitle = "Catedratico:";
inline constexpr std::string_view kTeacher = "Ing. Anselmo Brumaverde Quintanar";
inline constexpr std::string_view kBack = "&Atras";

// The members window (Form3).
inline constexpr std::string_view kMembersTitle = "Equipo";
inline constexpr std::string_view kMembersFrame = "INTEGRANTES DEL EQUIPO";
inline constexpr std::array<std::string_view, 5> kMemberNames{
    "ALBARRACÍN NUBLADO, ELVIRA",  "CASTROVIEJO LUNARES, TADEO", "FARALLÓN DEL PRADO, OTILIA",
    "MIRAVALLES ZORZAL, CRISANTO", "VENTISCA ORDOÑO, LEANDRA",
};
inline constexpr std::string_view kClose = "SALIR";

// The buttons of the boxes.
inline constexpr std::string_view kOk = "Aceptar";
inline constexpr std::string_view kYes = "&Sí";
inline constexpr std::string_view kNo = "&No";
inline constexpr std::string_view kCancel = "Cancelar";

// The question before a text with unsaved changes goes (Sí, No, Cancelar).
inline constexpr std::string_view kSaveChanges = "¿Desea guardar los cambios?";

}  // namespace velmaro::texts
