"""VELMARO's windows on a real X server, used as a person uses them.

The program runs as its own process, started as a person starts it. Mouse
clicks and keys are real input events sent through the X server (xdotool) and
pass through the window manager; where to click and what the windows show is
read through the accessibility bus (AT-SPI), and the documents from the disk.
Run by run.sh, which provides the X server, the window manager and the buses.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BINARY = os.environ["VELMARO_BINARY"]
EDITOR = "INTRODUZCA  CADENAS A ANALIZAR"  # the editor's accessible name
PANE = "CADENAS ANALIZADAS"
PATIENCE = 10.0  # seconds for the screen to show what is waited for
# Big lists whose items are never looked for: the file dialog's folder views.
UNSEARCHED = {"tree", "table", "tree table", "list"}

# Every state read afresh: the program changes them as it goes.
Atspi.get_desktop(0).set_cache_mask(Atspi.Cache.NONE)


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True)


def wait_for(what, condition, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while True:
        try:
            result = condition()
        except GLib.Error:  # an object that went away while it was read
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {patience} s in vain for {what}")
        time.sleep(0.05)


def has(accessible, state):
    return accessible.get_state_set().contains(state)


def showing(accessible):
    return has(accessible, Atspi.StateType.SHOWING)


def children(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child


def find(root, role, name=None):
    """The first shown descendant of root with this role (and name)."""
    stack = list(reversed(list(children(root))))
    while stack:
        node = stack.pop()
        if not showing(node):
            continue
        if node.get_role_name() == role and (name is None or node.get_name() == name):
            return node
        if node.get_role_name() not in UNSEARCHED:
            stack.extend(reversed(list(children(node))))
    return None


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, -1)


def lines_of(accessible):
    """A text box's text with its line ends left out: the bus does not carry
    the editor's."""
    text = text_of(accessible)
    for line_end in ("\r", "\n", "\u2028", "\u2029"):
        text = text.replace(line_end, "")
    return text


def selection_of(accessible):
    if Atspi.Text.get_n_selections(accessible) == 0:
        return ""
    selected = Atspi.Text.get_selection(accessible, 0)
    return text_of(accessible)[selected.start_offset : selected.end_offset]


def click(accessible, scale=1):
    """A real click of the mouse in the middle of what the bus says it is.
    Qt tells places on the bus in its own pixels, `scale` screen pixels each."""
    place = accessible.get_extents(Atspi.CoordType.SCREEN)
    x, y = place.x + place.width / 2, place.y + place.height / 2
    xdotool("mousemove", "--sync", round(x * scale), round(y * scale))
    xdotool("click", 1)


def line_middle(accessible, line):
    """The middle of the start of line `line` (from 0) of a text box whose
    lines do not wrap, from the extents of its first character."""
    first = Atspi.Text.get_character_extents(accessible, 0, Atspi.CoordType.SCREEN)
    return first.x + 30, first.y + first.height * line + first.height // 2

def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True)
    width, height = map(int, out.stdout.split())
    return width, height


class Program:
    """VELMARO started in a folder of its own, as from a terminal there."""

    def __init__(self, folder, scale=1):
        self.scale = scale
        env = dict(os.environ, LC_ALL="C.UTF-8")
        if scale != 1:
            env["QT_SCALE_FACTOR"] = str(scale)
        self.process = subprocess.Popen(
            [BINARY], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        try:
            self.app = wait_for("the program on the accessibility bus", self._application)
            self.main = self.window("VELMARO")
            wait_for("the main window active", lambda: has(self.main, Atspi.StateType.ACTIVE))
        except BaseException:
            self.quit()
            raise

    def _application(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.process.pid:
                return app
        return None

    def quit(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # Windows.
    def windows(self):
        """The names of the program's top-level windows on the screen."""
        return sorted(w.get_name() for w in children(self.app) if showing(w))

    def window(self, name):
        def shown():
            for window in children(self.app):
                if window.get_name() == name and showing(window):
                    return window
            return None

        return wait_for(f'the window "{name}"', shown)

    def gone(self, name):
        wait_for(f'the window "{name}" gone', lambda: name not in self.windows())

    def mapped_x_windows(self):
        """The program's windows that X shows, popups included."""
        out = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
            capture_output=True,
            text=True,
        )
        return out.stdout.split()

    # The main window's menus, with the mouse.
    def choose(self, menu, item):
        title = find(self.main, "menu item", menu)
        self.click(title)
        popup = wait_for(
            f'the menu "{menu}" open after one click',
            lambda: next((c for c in children(title) if showing(c)), None),
            patience=5.0,
        )
        entry = wait_for(f'"{item}" in the menu', lambda: find(popup, "menu item", item))
        self.click(entry)
        wait_for(f'the menu "{menu}" closed', lambda: not showing(popup))

    def click(self, accessible):
        click(accessible, self.scale)

    def control(self, role, name, window=None):
        return wait_for(f'{role} "{name}"', lambda: find(window or self.main, role, name))

    def editor(self):
        return self.control("text", EDITOR)

    def pane(self):
        return self.control("text", PANE)

    # Boxes and dialogs.
    def box(self, title, text):
        box = self.window(title)
        wait_for(f'"{text}" in the box "{title}"', lambda: find(box, "label", text))
        return box

    def answer(self, title, text, button):
        box = self.box(title, text)
        self.click(self.control("push button", button, box))
        self.gone(title)

    def file_dialog(self, title):
        """The dialog once its name box has the focus: what it holds and what of it is selected."""
        dialog = self.window(title)
        name = self.control("text", "Nombre de fichero:", dialog)
        wait_for("the name box focused", lambda: has(name, Atspi.StateType.FOCUSED))
        folder = find(dialog, "combo box").get_name()
        return dialog, folder, text_of(name), selection_of(name)

    def type_name_and_enter(self, title, name):
        """Types into the dialog, then Enter once the completion list of a
        name that matches a file has come up under it."""
        xdotool("type", "--delay", 30, name)
        time.sleep(0.5)
        xdotool("key", "Return")
        self.gone(title)


class DesktopTest(unittest.TestCase):
    def setUp(self):
        # As the dialogs show it, links resolved.
        self.folder = os.path.realpath(tempfile.mkdtemp(prefix="velmaro-desktop-"))
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self, scale=1):
        program = Program(self.folder, scale)
        self.addCleanup(program.quit)
        return program

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as file:
            return file.read()

    def test_a_lesson(self):
        """Nuevo, typing, both analyses answered Yes and No, Modificar."""
        program = self.start()
        self.assertFalse(find(program.main, "text", EDITOR))
        program.choose("Archivo", "Nuevo")
        editor = program.editor()
        program.click(editor)
        xdotool("type", "--delay", 20, "int a = 5;\na = a + b;")
        wait_for("the typed text", lambda: lines_of(editor) == "int a = 5;a = a + b;")

        program.choose("Compilar", "Análisis Léxico")
        wait_for("the clean check", lambda: text_of(program.pane()) == "Análisis de Léxico Correcto")
        self.assertFalse(has(editor, Atspi.StateType.SENSITIVE))

        program.choose("Compilar", "Análisis Sintáctico")
        program.box("Error", "Existen expresiones invalidas")
        xdotool("key", "Return")
        program.answer("Correccion", "¿Desea Corregirlos?", "No")
        self.assertEqual(lines_of(program.pane()), "Asignación: Variable no declarada :b")
        self.assertFalse(has(editor, Atspi.StateType.SENSITIVE))

        program.choose("Compilar", "Análisis Sintáctico")
        program.answer("Error", "Existen expresiones invalidas", "Aceptar")
        program.answer("Correccion", "¿Desea Corregirlos?", "Sí")
        wait_for("the editor back, with the focus", lambda: has(editor, Atspi.StateType.FOCUSED))
        xdotool("key", "ctrl+End", "BackSpace", "BackSpace")
        xdotool("type", "--delay", 20, "a;")
        wait_for("the correction", lambda: lines_of(editor) == "int a = 5;a = a + a;")

        program.choose("Compilar", "Análisis Léxico")
        wait_for("the editor disabled", lambda: not has(editor, Atspi.StateType.SENSITIVE))
        program.choose("Compilar", "Modificar")
        wait_for("the editor enabled, with the focus", lambda: has(editor, Atspi.StateType.FOCUSED))
        xdotool("type", "--delay", 20, "\nb")
        wait_for("typing after Modificar", lambda: lines_of(editor) == "int a = 5;a = a + a;b")

    def write(self, name, data):
        with open(self.path(name), "wb") as file:
            file.write(data)

    def choose_file_with_the_mouse(self, program, dialog, name):
        """A click on the file in the dialog's list, and one on its button."""
        files = wait_for("the list of files", lambda: find(dialog, "tree") or find(dialog, "list"))

        def item():
            for node in children(files):
                if node.get_name() == name and showing(node):
                    return node
            return None

        program.click(wait_for(f"{name} in the list", item))
        button = "Abrir" if dialog.get_name() == "Abrir" else "Guardar"
        program.click(program.control("push button", button, dialog))
        program.gone(dialog.get_name())

    def test_menus_after_file_dialogs(self):
        """Abrir, Guardar como, Abrir again, the menus with the mouse alone:
        every menu opens on the first click after a dialog, whether it was
        answered with Enter after a name or with the mouse."""
        self.write("p.txt", b"int a;")
        program = self.start()
        program.choose("Archivo", "Nuevo")
        program.choose("Archivo", "Abrir")
        _, folder, _, _ = program.file_dialog("Abrir")
        self.assertEqual(folder, self.folder)
        program.type_name_and_enter("Abrir", "p.txt")
        wait_for("the file in the editor", lambda: lines_of(program.editor()) == "int a;")

        program.choose("Archivo", "Guardar como...")
        program.file_dialog("Guardar como")
        xdotool("key", "ctrl+a")
        program.type_name_and_enter("Guardar como", "q.txt")
        wait_for("q.txt saved", lambda: os.path.exists(self.path("q.txt")))

        program.choose("Archivo", "Abrir")
        dialog, _, _, _ = program.file_dialog("Abrir")
        self.choose_file_with_the_mouse(program, dialog, "q.txt")
        wait_for("q.txt in the editor", lambda: lines_of(program.editor()) == "int a;")
        program.choose("Archivo", "Nuevo")
        wait_for("an empty editor", lambda: lines_of(program.editor()) == "")
        program.choose("Compilar", "Análisis Léxico")
        program.answer("Error", "No hay expresiones a evaluar", "Aceptar")

    def test_existing_name_and_enter(self):
        """An existing file's name typed, then Enter: the file opens and nothing
        of the dialog stays on the screen, its completion list neither."""
        self.write("p.txt", b"int a;")
        program = self.start()
        program.choose("Archivo", "Abrir")
        _, folder, name, _ = program.file_dialog("Abrir")
        self.assertEqual((folder, name), (self.folder, ""))
        program.type_name_and_enter("Abrir", "p.txt")
        wait_for("the file in the editor", lambda: lines_of(program.editor()) == "int a;")
        time.sleep(0.5)
        self.assertEqual(len(program.mapped_x_windows()), 1, "a window of the dialog stayed")

    def test_second_save_into_another_folder(self):
        """A save over an existing file, its name typed and Enter; then the
        second "Guardar como..." proposes that name, selected, and a whole path
        typed replaces it. "Abrir" then starts in that folder."""
        self.write("s1.txt", b"earlier")
        other = os.path.realpath(tempfile.mkdtemp(prefix="velmaro-other-"))
        self.addCleanup(shutil.rmtree, other, True)
        program = self.start()
        program.choose("Archivo", "Nuevo")
        program.click(program.editor())
        xdotool("type", "--delay", 20, "int b;")

        program.choose("Archivo", "Guardar como...")
        _, folder, name, _ = program.file_dialog("Guardar como")
        self.assertEqual((folder, name), (self.folder, ""))
        program.type_name_and_enter("Guardar como", "s1.txt")
        wait_for("s1.txt saved", lambda: self.read("s1.txt") == b"int b;\r\n")
        program.click(program.editor())
        xdotool("type", "--delay", 20, " int c;")

        program.choose("Archivo", "Guardar como...")
        _, folder, name, selected = program.file_dialog("Guardar como")
        self.assertEqual((folder, name, selected), (self.folder, "s1.txt", "s1.txt"))
        target = os.path.join(other, "x.txt")
        program.type_name_and_enter("Guardar como", target)
        time.sleep(0.5)
        self.assertEqual(program.windows(), ["VELMARO"])
        with open(target, "rb") as file:
            self.assertEqual(file.read(), b"int b; int c;\r\n")
        self.assertEqual(program.control("label", "x.txt").get_name(), "x.txt")

        program.choose("Archivo", "Abrir")
        _, folder, _, _ = program.file_dialog("Abrir")
        self.assertEqual(folder, other)
        xdotool("key", "Escape")
        program.gone("Abrir")

    def test_name_box_reaching_proc(self):
        """The name box typed into /proc, as far as the completion of its
        files: the dialog lists it and goes on taking keys (Escape closes the
        completion list, then the dialog), and the window its menus."""
        program = self.start()
        program.choose("Archivo", "Nuevo")
        program.choose("Archivo", "Guardar como...")
        program.file_dialog("Guardar como")
        xdotool("type", "--delay", 30, "/proc/k")
        time.sleep(1)
        for _ in range(3):
            if "Guardar como" not in program.windows():
                break
            xdotool("key", "Escape")
            time.sleep(0.3)
        program.gone("Guardar como")
        program.choose("Compilar", "Análisis Léxico")
        program.answer("Error", "No hay expresiones a evaluar", "Aceptar")

    def test_information_and_members_with_enter(self):
        """Enter on the focused button of each window presses it."""
        program = self.start()
        program.choose("Acerca de...", "Informacion")
        information = program.window("Informacion")
        back = program.control("push button", "Atras", information)
        wait_for("Atras focused", lambda: has(back, Atspi.StateType.FOCUSED))
        xdotool("key", "Return")
        program.gone("Informacion")

        program.choose("Acerca de...", "Integrantes")
        members = program.window("Equipo")
        program.gone("VELMARO")
        salir = program.control("push button", "SALIR", members)
        wait_for("SALIR focused", lambda: has(salir, Atspi.StateType.FOCUSED))
        xdotool("key", "Return")
        program.gone("Equipo")
        program.main = program.window("VELMARO")
        self.assertFalse(find(program.main, "text", EDITOR))
        program.choose("Archivo", "Nuevo")
        program.editor()

    def assert_frame_centred(self, program):
        """The window's frame, title bar included, in the middle of the screen."""
        window = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid), "--name", "^VELMARO$"],
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split()[0]
        extents = wait_for(
            "the frame's extents",
            lambda: subprocess.run(
                ["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True
            ).stdout.partition("=")[2],
        )
        left, right, top, bottom = map(int, extents.split(","))
        self.assertGreater(top, 0, "no title bar")
        # xwininfo, unlike xdotool, tells where the window is inside its frame.
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if line.count(":") == 1)
        x = int(values["Absolute upper-left X"]) - left
        y = int(values["Absolute upper-left Y"]) - top
        width = int(values["Width"]) + left + right
        height = int(values["Height"]) + top + bottom
        screen_width, screen_height = screen_size()
        self.assertLessEqual(abs(2 * x + width - screen_width), 2, (x, y, width, height))
        self.assertLessEqual(abs(2 * y + height - screen_height), 2, (x, y, width, height))
        return int(values["Width"]), int(values["Height"])

    def test_frame_centred(self):
        self.assert_frame_centred(self.start())

    def test_twice_the_pixels(self):
        """At a device pixel ratio of 2 the window keeps its shape, twice as big."""
        program = self.start(scale=2)
        size = self.assert_frame_centred(program)
        place = program.main.get_extents(Atspi.CoordType.SCREEN)
        self.assertEqual(size, (2 * place.width, 2 * place.height))
        program.choose("Archivo", "Nuevo")
        place = program.editor().get_extents(Atspi.CoordType.SCREEN)
        self.assertEqual((place.width, place.height), (353, 177))
        program.choose("Acerca de...", "Informacion")
        back = program.control("push button", "Atras", program.window("Informacion"))
        program.click(back)
        program.gone("Informacion")

    def question_box(self, program, text):
        """A box of the program's own name, beside the main window of that name."""

        def shown():
            for window in children(program.app):
                if window.get_name() == "VELMARO" and showing(window) and find(window, "label", text):
                    return window
            return None

        return wait_for(f'the box "{text}"', shown)

    def answer_question(self, program, text, button):
        box = self.question_box(program, text)
        program.click(program.control("push button", button, box))
        wait_for(f'the box "{text}" gone', lambda: not showing(box))

    def label_shown(self, program, text):
        return wait_for(f'the label "{text}"', lambda: find(program.main, "label", text))

    def test_findings_lead_to_their_places(self):
        """A long program with mistakes on lines 3 and 1500: a click on each
        pane line, and Enter on it, select the subject in the held editor
        and the line below the editor tells its place."""
        lines = ["int a;"] * 2000
        lines[2] = "a#b;"
        lines[1499] = "b = $;"
        self.write("largo.txt", "\r\n".join(lines).encode())
        program = self.start()
        program.choose("Archivo", "Nuevo")
        program.choose("Archivo", "Abrir")
        program.file_dialog("Abrir")
        program.type_name_and_enter("Abrir", "largo.txt")
        editor = program.editor()
        wait_for("the file in the editor", lambda: len(text_of(editor)) > 10000)
        program.choose("Compilar", "Análisis Léxico")
        program.answer("Error", "Existen caracteres invalidos en las expresiones", "Aceptar")
        program.answer("Correccion", "¿Desea depurarlos?", "No")
        pane = program.pane()
        wait_for("two findings", lambda: text_of(pane).count("Linea") == 2)

        xdotool("mousemove", "--sync", *line_middle(pane, 1))
        xdotool("click", 1)
        wait_for("the subject of line 1500 selected", lambda: selection_of(editor) == "$")
        self.label_shown(program, "Línea 1500, Columna 6")

        xdotool("key", "Up", "Return")
        wait_for("the subject of line 3 selected", lambda: selection_of(editor) == "#")
        self.label_shown(program, "Línea 3, Columna 3")
        self.assertFalse(has(editor, Atspi.StateType.SENSITIVE))

        # The kind's explanation: in a box at F1, which Escape closes, and
        # as the tooltip of the line under the mouse.
        xdotool("key", "F1")
        box = program.window("VM101: Carácter fuera del alfabeto")
        self.assertTrue(find(box, "label").get_name().startswith("Regla: cada carácter"))
        xdotool("key", "Escape")
        program.gone("VM101: Carácter fuera del alfabeto")
        x, y = line_middle(pane, 0)
        xdotool("mousemove", "--sync", x + 10, y)
        xdotool("mousemove", "--sync", x + 12, y)

        def tooltip():
            for window in children(program.app):
                if showing(window) and window.get_role_name() == "tool tip":
                    return window.get_name()
            return None

        self.assertTrue(wait_for("the explanation's tooltip", tooltip).startswith("VM101: Carácter"))

    def test_clean_syntactic_analysis_is_told(self):
        program = self.start()
        program.choose("Archivo", "Nuevo")
        xdotool("type", "--delay", 20, "int a;")
        wait_for("typing right after Nuevo", lambda: lines_of(program.editor()) == "int a;")
        self.label_shown(program, "Línea 1, Columna 7")
        xdotool("key", "F7")
        wait_for("the clean check", lambda: text_of(program.pane()) == "Análisis de Léxico Correcto")
        xdotool("key", "F8")
        self.label_shown(program, "Análisis sintáctico: sin hallazgos")
        self.assertEqual(text_of(program.pane()), "")

    def test_notes_of_a_clean_text(self):
        """A clean text with statements that do nothing: the line below the
        editor tells of its notes, a click on it shows them, a click on a
        place selects its subject; F1 shows them again and Escape closes."""
        program = self.start()
        program.choose("Archivo", "Nuevo")
        editor = program.editor()
        for line in ("int a;", "a;", "b c;"):
            xdotool("type", "--delay", 20, line)
            xdotool("key", "Return")
        wait_for("the typed text", lambda: lines_of(editor) == "int a;a;b c;")
        xdotool("key", "F7")
        wait_for("the clean check", lambda: text_of(program.pane()) == "Análisis de Léxico Correcto")
        xdotool("key", "F8")
        told = self.label_shown(program, "Análisis sintáctico: sin hallazgos, 2 notas (F1)")
        self.assertEqual(text_of(program.pane()), "")

        program.click(told)
        box = program.window("Notas")
        notes = program.control("label", "Notas", box)  # read-only text, as the bus says
        shown = text_of(notes)
        self.assertIn("VM904: Instrucción sin operador", shown)
        self.assertIn("Regla: una instrucción", shown)
        place = shown.index("Línea 3, columna 1") + 3
        extents = Atspi.Text.get_character_extents(notes, place, Atspi.CoordType.SCREEN)
        xdotool("mousemove", "--sync", extents.x + extents.width // 2, extents.y + extents.height // 2)
        xdotool("click", 1)
        program.gone("Notas")
        wait_for("the note's subject selected", lambda: selection_of(editor) == "b c;")
        self.assertFalse(has(editor, Atspi.StateType.SENSITIVE))

        xdotool("key", "F1")
        program.window("Notas")
        xdotool("key", "Escape")
        program.gone("Notas")

    def test_typing_right_after_abrir(self):
        self.write("p.txt", b"int a;")
        program = self.start()
        program.choose("Archivo", "Nuevo")
        program.choose("Archivo", "Abrir")
        program.file_dialog("Abrir")
        program.type_name_and_enter("Abrir", "p.txt")
        wait_for("the file in the editor", lambda: lines_of(program.editor()) == "int a;")
        xdotool("type", "--delay", 20, "x")
        wait_for("typing right after Abrir", lambda: lines_of(program.editor()) == "xint a;")

    def test_unsaved_text_is_asked_for(self):
        """Cancelar keeps the text (Nuevo, Salir, Integrantes), No drops it;
        Sí at the close button saves it and the program ends."""
        program = self.start()
        program.choose("Archivo", "Nuevo")
        xdotool("type", "--delay", 20, "int a;")
        program.choose("Archivo", "Nuevo")
        self.answer_question(program, "¿Desea guardar los cambios?", "Cancelar")
        self.assertEqual(lines_of(program.editor()), "int a;")
        program.choose("Archivo", "Nuevo")
        self.answer_question(program, "¿Desea guardar los cambios?", "No")
        wait_for("an empty editor", lambda: lines_of(program.editor()) == "")

        xdotool("type", "--delay", 20, "int b;")
        wait_for("the typed text", lambda: lines_of(program.editor()) == "int b;")
        for menu, item in (("Archivo", "Salir"), ("Acerca de...", "Integrantes")):
            program.choose(menu, item)
            self.answer_question(program, "¿Desea guardar los cambios?", "Cancelar")
            self.assertEqual(program.windows(), ["VELMARO"])
            self.assertEqual(lines_of(program.editor()), "int b;")
        xdotool("key", "alt+F4")
        self.answer_question(program, "¿Desea guardar los cambios?", "Sí")
        program.file_dialog("Guardar como")
        program.type_name_and_enter("Guardar como", "b.txt")
        wait_for("the program ended", lambda: program.process.poll() is not None)
        self.assertEqual(self.read("b.txt"), b"int b;\r\n")

    def test_abrir_asks_for_unsaved_text(self):
        """Abrir over a changed text asks first: Cancelar opens nothing, No
        opens into the held editor, which stays held, Sí saves and then
        opens; a text just opened goes unasked."""
        self.write("p.txt", b"int p;")
        program = self.start()
        program.choose("Archivo", "Nuevo")
        editor = program.editor()
        xdotool("type", "--delay", 20, "int a;")
        wait_for("the typed text", lambda: lines_of(editor) == "int a;")
        xdotool("key", "F7")
        wait_for("the editor held", lambda: not has(editor, Atspi.StateType.SENSITIVE))

        program.choose("Archivo", "Abrir")
        self.answer_question(program, "¿Desea guardar los cambios?", "Cancelar")
        time.sleep(0.5)
        self.assertEqual(program.windows(), ["VELMARO"])
        self.assertEqual(lines_of(editor), "int a;")

        program.choose("Archivo", "Abrir")
        self.answer_question(program, "¿Desea guardar los cambios?", "No")
        program.file_dialog("Abrir")
        program.type_name_and_enter("Abrir", "p.txt")
        wait_for("the file in the editor", lambda: lines_of(editor) == "int p;")
        self.label_shown(program, "p.txt")
        self.assertFalse(has(editor, Atspi.StateType.SENSITIVE))

        program.choose("Compilar", "Modificar")
        wait_for("the editor back, with the focus", lambda: has(editor, Atspi.StateType.FOCUSED))
        xdotool("type", "--delay", 20, "x")
        wait_for("the change", lambda: lines_of(editor) == "xint p;")
        xdotool("key", "ctrl+o")
        self.answer_question(program, "¿Desea guardar los cambios?", "Sí")
        program.file_dialog("Guardar como")
        xdotool("key", "ctrl+a")
        program.type_name_and_enter("Guardar como", "q.txt")
        program.file_dialog("Abrir")
        self.assertEqual(self.read("q.txt"), b"xint p;\r\n")
        program.type_name_and_enter("Abrir", "p.txt")
        wait_for("the file in the editor again", lambda: lines_of(editor) == "int p;")

        # Just opened: the dialog comes straight away.
        xdotool("key", "ctrl+o")
        program.file_dialog("Abrir")
        self.assertEqual(program.windows(), ["Abrir", "VELMARO"])
        xdotool("key", "Escape")
        program.gone("Abrir")
        self.assertEqual(lines_of(editor), "int p;")

    def test_enlarged_window(self):
        """Made larger, the window gives the editor and the pane the room."""
        program = self.start()
        program.choose("Archivo", "Nuevo")
        editor = program.editor()
        before = editor.get_extents(Atspi.CoordType.SCREEN)
        window = program.mapped_x_windows()[0]
        xdotool("windowsize", "--sync", window, 1200, 900)
        wait_for(
            "a larger editor",
            lambda: editor.get_extents(Atspi.CoordType.SCREEN).width > before.width
            and editor.get_extents(Atspi.CoordType.SCREEN).height > before.height,
        )

    def test_on_a_small_screen_at_scale_2(self):
        """On a 1280x800 screen at QT_SCALE_FACTOR=2 the window is larger than
        the screen: its frame starts inside it, title bar and menus in reach.
        A display and a window manager of its own, of that size."""
        with open(os.devnull, "wb") as quiet:
            reader, writer = os.pipe()
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                pass_fds=(writer,), stdout=quiet, stderr=quiet,
            )
            os.close(writer)
            self.addCleanup(xvfb.wait)
            self.addCleanup(xvfb.terminate)
            with os.fdopen(reader) as display_number:
                display = ":" + display_number.readline().strip()
            env = dict(os.environ, DISPLAY=display, QT_SCALE_FACTOR="2", LC_ALL="C.UTF-8")
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=quiet, stderr=quiet)
            self.addCleanup(wm.wait)
            self.addCleanup(wm.terminate)
            wait_for(
                "the window manager",
                lambda: "window id"
                in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                  capture_output=True, text=True).stdout,
            )
            program = subprocess.Popen([BINARY], cwd=self.folder, env=env, stdout=quiet, stderr=quiet)
            self.addCleanup(program.wait)
            self.addCleanup(program.terminate)

        def framed():
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "^VELMARO$"],
                env=env, capture_output=True, text=True,
            ).stdout.split()
            if not found:
                return None
            extents = subprocess.run(
                ["xprop", "-id", found[0], "_NET_FRAME_EXTENTS"], env=env, capture_output=True, text=True
            ).stdout.partition("=")[2]
            return (found[0], extents) if extents else None

        window, extents = wait_for("the window framed", framed)
        time.sleep(0.5)  # placed once the frame is known
        left, _, top, _ = map(int, extents.split(","))
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if line.count(":") == 1)
        x = int(values["Absolute upper-left X"]) - left
        y = int(values["Absolute upper-left Y"]) - top
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
