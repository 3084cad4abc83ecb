#!/usr/bin/env python3
"""Checks that every include runs downward through Velmora's layers.

Each quoted include is mapped to the folder that holds the header; a file may include headers
of its own layer and of the layers below it, never of a layer above. A forward declaration
(`class X;`) counts as a use of the class: one defined only in a layer above is a fault too.
The Qt-free layers include no Qt header. Tests and tools (`tests/`, `tools/` below a layer) count as their layer and may
also use the shared test support in `testing/`, as may the benchmarks; production code never
does.

Usage: check-includes.py [ROOT]   (exit status 1 and one line per fault when a rule breaks)
       check-includes.py --self-test
"""

import os
import re
import sys
import tempfile

# Lowest first. True marks a Qt-free layer.
LAYERS = [
    ("tracking", True),
    ("links", False),
    ("platform", False),
    ("settings/core", True),
    ("settings", False),
    ("graphs/core", True),
    ("graphs", False),
    ("web/core", True),
    ("web", False),
    ("report", False),
    ("shell", False),
    ("bench", False),
]
TESTING = "testing"
TESTING_MAY_USE = "platform"  # the highest layer the shared test support builds on
SKIP_DIRS = {".git", "build"}
SOURCE = re.compile(r".*\.(h|hpp|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Namespaces are not indented, so a class at the start of a line is one of a namespace; an
# indented one is nested in a class, private to it.
FORWARD = re.compile(r"^(?:class|struct)\s+([A-Za-z_]\w*)\s*;")
DEFINITION = re.compile(r"^(?:template\s*<.*>\s*)?(?:class|struct)\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?::(?!:)[^;]*)?(?:\{|$)")


def layer_of(rel_dir):
    """The layer a folder belongs to, and whether it is test or tool code."""
    parts = rel_dir.split("/")
    support = any(p in ("tests", "tools") for p in parts) or parts[0] == "bench"
    parts = [p for p in parts if p not in ("tests", "tools")]
    path = "/".join(parts)
    if path == TESTING or path.startswith(TESTING + "/"):
        return TESTING, True
    best = None
    for name, _ in LAYERS:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best, support


def rank(layer):
    return [name for name, _ in LAYERS].index(layer)


def qt_free(layer):
    return dict(LAYERS).get(layer, False)


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for f in sorted(files):
            if SOURCE.match(f):
                yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def definitions(root, files):
    """The production layers that define each class of ours, by the class's name."""
    found = {}
    for f in files:
        layer, support = layer_of(os.path.dirname(f))
        if layer is None or support or layer == TESTING or not f.endswith((".h", ".hpp")):
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for line in text:
                m = DEFINITION.match(line)
                if m:
                    found.setdefault(m.group(1), set()).add(layer)
    return found


def check(root):
    files = list(sources(root))
    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)
    defined = definitions(root, files)

    faults = []
    for f in files:
        here = os.path.dirname(f)
        layer, support = layer_of(here)
        if layer is None:
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                declared = FORWARD.match(line)
                if declared and declared.group(1) in defined:
                    limit = TESTING_MAY_USE if layer == TESTING else layer
                    homes = defined[declared.group(1)]
                    if all(rank(home) > rank(limit) for home in homes):
                        name = declared.group(1)
                        faults.append(f"{f}:{number}: class {name} is declared here but defined in "
                                      f"{'/, '.join(sorted(homes))}/, a layer above {limit}/")
                    continue
                m = INCLUDE.match(line)
                if not m:
                    continue
                bracket, name = m.groups()
                where = f"{f}:{number}"
                if bracket == "<":
                    if qt_free(layer) and re.match(r"Q[A-Za-z]*(/|$)|Qt", name):
                        faults.append(f"{where}: Qt header <{name}> in the Qt-free layer {layer}/")
                    continue
                own = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
                if own in files:
                    target = own
                else:
                    found = [c for c in by_name.get(os.path.basename(name), []) if c.endswith("/" + name) or c == name]
                    if not found:
                        continue  # generated (moc, version) or not ours
                    if len(found) > 1:
                        faults.append(f'{where}: "{name}" is ambiguous: {", ".join(found)}')
                        continue
                    target = found[0]
                target_layer, target_support = layer_of(os.path.dirname(target))
                if target_layer is None:
                    continue
                if target_layer == TESTING:
                    if not support and layer != TESTING:
                        faults.append(f'{where}: "{name}" is test support ({target}); production code never includes it')
                    continue
                if target_support and os.path.dirname(target) != here:
                    faults.append(f'{where}: "{name}" belongs to another folder\'s tests ({target})')
                    continue
                limit = TESTING_MAY_USE if layer == TESTING else layer
                if rank(target_layer) > rank(limit):
                    faults.append(f'{where}: "{name}" is in {target_layer}/, a layer above {limit}/')
                elif qt_free(layer) and not qt_free(target_layer):
                    faults.append(f'{where}: "{name}" is in {target_layer}/, which the Qt-free {layer}/ may not use')
    return faults


def self_test():
    """The check finds each kind of fault in a small tree, and passes a sound one."""
    cases = {
        "upward": ({"settings/setup_dialog.cpp": '#include "main_window.h"', "shell/main_window.h": ""}, 1),
        "qt in core": ({"tracking/numbers.cpp": "#include <QString>"}, 1),
        "core uses windows": ({"graphs/core/figure.cpp": '#include "twips.h"', "platform/twips.h": ""}, 1),
        "test support in product": ({"shell/main.cpp": '#include "fakes.h"', "testing/fakes.h": ""}, 1),
        "forward declaration of an upper class": (
            {"platform/program.h": "class MainWindow;", "shell/main_window.h": "class MainWindow : public QWidget {"}, 1),
        "forward declaration within its layer or below": (
            {"shell/view.h": "class MainWindow;\nclass Program;\nclass QLabel;",
             "platform/player.h": "class Player {\n    struct Output;\n};",
             "web/core/connection.h": "class Connection {\n    struct Output {\n    };\n};",
             "shell/main_window.h": "class MainWindow : public QWidget {",
             "platform/program.h": "struct Program {"}, 0),
        "sound": ({"shell/main.cpp": '#include "setup_dialog.h"\n#include <QApplication>', "settings/setup_dialog.h": "",
                   "graphs/tests/t.cpp": '#include "fakes.h"\n#include "figure.h"', "testing/fakes.h": "",
                   "graphs/core/figure.h": '#include "numbers.h"', "tracking/numbers.h": ""}, 0),
    }
    failed = 0
    for name, (tree, expected) in cases.items():
        with tempfile.TemporaryDirectory() as root:
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as out:
                    out.write(text + "\n")
            found = check(root)
            if len(found) != expected:
                failed += 1
                print(f"self-test {name}: expected {expected} fault(s), found {found}")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
