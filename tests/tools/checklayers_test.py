#!/usr/bin/env python3
"""The layering check over scratch trees: each case adds one include to a
tree that passes, and the check must name it, or let it through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.environ.get("BW_CHECKLAYERS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "checklayers.py")

# A tree whose includes all run downward.
CLEAN_TREE = {
    "platform/win32/utf8.h": "#include <unistd.h>\n#include <SDL2/SDL.h>\n",
    "platform/window/window.cpp": '#include "platform/win32/utf8.h"\n#include <GL/glcorearb.h>\n',
    "core/log.h": '#include "platform/win32/utf8.h"\n#include <string>\n',
    "core/mappedfile.cpp": '#include "core/log.h"\n',
    "graphics/image.h": '#include "core/log.h"\n',
    "sound/openal/openalpool.h": "",
    "sound/openal/openaloutput.cpp": "#include <AL/al.h>\n",
    "sound/sound.cpp": '#include "sound/openal/openalpool.h"\n',
    "anim/clip.h": '#include "graphics/image.h"\n#include "sound/sound.h"\n',
    "gui/widget.cpp": '#include "widget.h"\n#include "anim/clip.h"\n',
    "gui/widget.h": "",
    "quest/quest.cpp": '#include "gui/widget.h"\n',
    "backends/d3d9/device.cpp": '#include "platform/win32/utf8.h"\n#include <GL/glcorearb.h>\n#include <SDL2/SDL.h>\n',
    "app/application.cpp": '#include "quest/quest.h"\n',
    "bindings/bindcore.cpp": '#include "app/application.h"\n',
    "game/entry/main.cpp": '#include "bindings/bindings.h"\n',
    "minigames/puzzle.cpp": '#include "bindings/bindings.h"\n',
    "tests/gui/widget_test.cpp": '#include "gui/widget.h"\n#include "tests/support/tempdir.h"\n#include <unistd.h>\n',
    "bench/core/log.cpp": '#include "game/entry/main.h"\n#include <SDL.h>\n',
    "tools/fontgen/fontgen.cpp": '#include "minigames/puzzle.h"\n#include <sys/stat.h>\n',
}

# (file, the line added to it, the words the check must print or None).
CASES = [
    ("core/log.h", '#include "gui/widget.h"', "includes gui, a floor above core"),
    ("core/fsutils.cpp", '#include "app/application.h"', "includes app, a floor above core"),
    ("app/application.cpp", '#include "bindings/bindings.h"', "includes bindings, a floor above app"),
    ("core/log.h", '#include "backends/d3d9/device.h"', "includes backends, a sibling of core"),
    ("backends/video/clip.cpp", '#include "core/log.h"', "includes core, a sibling of backends"),
    ("graphics/image.h", '#include "backends/d3d9/device.h"', None),
    ("gui/widget.cpp", "#include <strings.h>", "the POSIX header <strings.h> outside platform/"),
    ("sound/openal/openaloutput.cpp", "#include <unistd.h>", "the POSIX header <unistd.h> outside platform/"),
    ("platform/window/window.cpp", '#include "core/log.h"', "includes core, a floor above platform"),
    ("graphics/image.h", '#include "sound/openal/openalpool.h"', "includes sound, a sibling of graphics"),
    ("script/host.cpp", '#include "graphics/image.h"', "includes graphics, a sibling of script"),
    ("game/entry/main.cpp", '#include "minigames/puzzle.h"', "includes minigames, a sibling of game"),
    ("anim/clip.h", '#include "quest/quest.h"', "includes quest, a floor above anim"),
    ("gui/widget.cpp", '#include "tests/support/tempdir.h"', "includes tests, which stands apart"),
    ("quest/quest.cpp", '  #  include "bench/graphics/benchsupport.h"', "includes bench, which stands apart"),
    ("core/log.h", "#include <unistd.h>", "the POSIX header <unistd.h> outside platform/"),
    ("core/mappedfile.cpp", "#include <SDL.h>", "the SDL header <SDL.h> outside platform/"),
    ("graphics/image.h", "#include <GL/gl.h>", "the GL header <GL/gl.h> outside platform/"),
    ("sound/sound.cpp", "#include <AL/alc.h>", "the OpenAL header <AL/alc.h> outside platform/"),
    ("gui/widget.h", "#include <pthread.h>", "the POSIX header <pthread.h> outside platform/"),
    # Downward, beside the file, or from a folder that stands apart: no fault.
    ("minigames/puzzle.cpp", '#include "core/log.h"', None),
    ("gui/widget.cpp", '#include "widget.h"', None),
    ("sound/openal/openalpool.h", "#include <AL/al.h>", None),
    ("sound/audiomanager.h", "#include <AL/al.h>", "the OpenAL header <AL/al.h> outside platform/"),
    ("core/atomicfile.cpp", "#include <fcntl.h>", "the POSIX header <fcntl.h> outside platform/"),
    ("sound/openal/openaloutput.cpp", "#include <AL/alext.h>", None),
    ("backends/d3d9/device.cpp", "#include <EGL/egl.h>", None),
    ("tests/core/log_test.cpp", '#include "game/entry/main.h"', None),
    ("graphics/image.h", "#include <cstdio>", None),
]


# Libraries whose links all run downward, and no window system below platform.
CLEAN_LINKS = {
    "platform/window/CMakeLists.txt": "bw_library(bw_platform_window DEPS PkgConfig::SDL2)\n",
    "platform/system/CMakeLists.txt": "bw_library(bw_platform_system)\n",
    "core/CMakeLists.txt": "# The foundations.\nbw_library(bw_core DEPS bw_platform_system ZLIB::ZLIB)\n",
    "gui/CMakeLists.txt": "bw_library(bw_gui DEPS bw_core bw_platform_window)\n",
    "app/CMakeLists.txt": "bw_library(bw_core_app DEPS bw_gui\n    bw_core)\n",
}

# (CMakeLists, text appended to it, the words the check must print or None).
LINK_CASES = [
    ("core/CMakeLists.txt", "bw_library(bw_core_extra DEPS bw_core_app)\n",
     "bw_core_extra links bw_core_app, which is in app, a floor above core"),
    ("core/CMakeLists.txt", "bw_library(bw_core_box DEPS bw_platform_window)\n",
     "bw_core_box links the window system's PkgConfig::SDL2 (through bw_platform_window)"),
    ("core/CMakeLists.txt", "bw_library(bw_core_gl DEPS OpenGL::GL)\n", "bw_core_gl links the window system's OpenGL::GL"),
    ("gui/CMakeLists.txt", "bw_library(bw_gui_sdl DEPS PkgConfig::SDL2)\n", None),
    ("core/CMakeLists.txt", "# bw_library(bw_core_old DEPS bw_platform_window)\n", None),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a", encoding="utf-8") as out:
            out.write(text)


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


class ScratchTrees(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            code, out = run_check(root)
            self.assertEqual(code, 0, out)
            self.assertIn("every include and link runs downward", out)

    def test_each_include(self):
        for path, line, fault in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                write_tree(root, CLEAN_TREE)
                write_tree(root, {path: "// before\n" + line + "\n"})
                code, out = run_check(root)
                if fault is None:
                    self.assertEqual(code, 0, out)
                    continue
                self.assertEqual(code, 1, out)
                lines = out.splitlines()
                self.assertEqual(len(lines), 2, out)
                self.assertTrue(lines[0].startswith(path + ":"), out)
                self.assertIn(fault, lines[0])
                self.assertEqual(lines[1], "layering check: 1 wrong include(s) or link(s)")

    def test_every_wrong_include_is_listed(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            write_tree(root, {"core/log.h": '#include "gui/widget.h"\n', "sound/sound.cpp": "#include <GL/gl.h>\n"})
            code, out = run_check(root)
            self.assertEqual(code, 1, out)
            self.assertIn("core/log.h:3: includes gui", out)
            self.assertIn("sound/sound.cpp:2: includes the GL header", out)
            self.assertIn("2 wrong include(s) or link(s)", out)

    def test_each_link(self):
        for lists, text, fault in LINK_CASES:
            with self.subTest(lists=lists, text=text), tempfile.TemporaryDirectory() as root:
                write_tree(root, CLEAN_TREE)
                write_tree(root, CLEAN_LINKS)
                write_tree(root, {lists: text})
                code, out = run_check(root)
                if fault is None:
                    self.assertEqual(code, 0, out)
                    continue
                self.assertEqual(code, 1, out)
                self.assertIn(lists + ": " + fault, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
