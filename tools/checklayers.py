#!/usr/bin/env python3
"""Checks the engine's includes and links against its floors.

Each top-level folder of the engine is one floor. A file may include its own
folder and the floors below it, never one above it, nor a sibling on its own
floor (core and backends, script, graphics and sound, game and minigames do not
include each other). tests/, bench/ and tools/ stand apart: they may include
any floor, and no floor includes them.

SDL, GL and POSIX headers belong to platform/ and backends/; OpenAL's to
platform/, backends/ and the sound backend in sound/openal/.

The libraries' links follow the same floors (the targets named in each
folder's bw_library DEPS), and core/, the foundations, links no window system
(SDL2, GL), not even through a library it links.

Usage: checklayers.py [ROOT]   (ROOT defaults to the tree this script is in)
Prints one line per offending include or link; exits 1 when there is any.
"""

import os
import re
import sys

# Lowest first; folders that share a number are siblings on one floor.
FLOORS = [
    ("platform", 0),
    ("backends", 1),
    ("core", 1),
    ("script", 2),
    ("graphics", 2),
    ("sound", 2),
    ("anim", 3),
    ("gui", 4),
    ("quest", 5),
    ("app", 6),
    ("bindings", 7),
    ("game", 8),
    ("minigames", 8),
]
APART = ("tests", "bench", "tools")
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")

# Operating system and device headers, by the start of the included name.
SYSTEM_HEADER_FAMILIES = {
    "SDL": ("SDL.h", "SDL2/", "SDL_"),
    "GL": ("GL/", "GLES", "EGL/", "KHR/"),
    "OpenAL": ("AL/", "al.h", "alc.h", "efx.h"),
    "POSIX": (
        "unistd.h", "strings.h", "fcntl.h", "sys/", "pthread.h", "dirent.h", "dlfcn.h",
        "sched.h", "poll.h", "termios.h", "semaphore.h", "netinet/", "arpa/",
        "netdb.h", "pwd.h", "grp.h", "glob.h", "fnmatch.h", "libgen.h",
        "spawn.h", "utime.h", "syslog.h", "aio.h", "mqueue.h", "ftw.h",
    ),
}
# Where each family may be included, by the start of the including path.
SYSTEM_HEADER_HOMES = {
    "SDL": ("platform/", "backends/"),
    "GL": ("platform/", "backends/"),
    "POSIX": ("platform/", "backends/"),
    "OpenAL": ("platform/", "backends/", "sound/openal/"),
}

# Floors that may not link a family's libraries, directly or through another.
WINDOW_SYSTEM_LIBRARIES = ("PkgConfig::SDL2", "OpenGL::GL", "OpenGL::OpenGL", "SDL2::SDL2")
UNLINKED = {"core": WINDOW_SYSTEM_LIBRARIES}

# Files elsewhere that may include such a header, and the families each may
# include. Remove an entry as soon as its file stops needing it: the check
# does not notice a stale one by itself.
SYSTEM_HEADER_EXCEPTIONS = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    """(folder, level) of a root-relative path, None for files on no floor."""
    top = path.split("/", 1)[0]
    return next(((folder, level) for folder, level in FLOORS if folder == top), None)


def apart(path):
    return path.split("/", 1)[0] in APART


def family_of(name):
    for family, starts in SYSTEM_HEADER_FAMILIES.items():
        if any(name.startswith(start) for start in starts):
            return family
    return None


def resolve_quoted(root, source, name):
    """Root-relative path of a quoted include: beside the file first."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name)


def layering_fault(source, target):
    here = floor_of(source)
    if apart(target):
        return "includes %s, which stands apart from the engine" % target.split("/", 1)[0]
    there = floor_of(target)
    if not there or there[0] == here[0]:
        return None
    if there[1] > here[1]:
        return "includes %s, a floor above %s" % (there[0], here[0])
    if there[1] == here[1]:
        return "includes %s, a sibling of %s on its floor" % (there[0], here[0])
    return None


def system_header_fault(source, name):
    family = family_of(name)
    homes = SYSTEM_HEADER_HOMES.get(family, ())
    if not family or source.startswith(homes):
        return None
    if family in SYSTEM_HEADER_EXCEPTIONS.get(source, ()):
        return None
    return "includes the %s header <%s> outside %s" % (family, name, " and ".join(homes))


def check_file(root, source):
    faults = []
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            if bracket == '"':
                fault = layering_fault(source, resolve_quoted(root, source, name))
            else:
                fault = system_header_fault(source, name)
            if fault:
                faults.append("%s:%d: %s" % (source, number, fault))
    return faults


def engine_files(root, accept):
    for folder, _ in FLOORS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if accept(name):
                    yield os.path.relpath(os.path.join(top, name), root)


LIBRARY = re.compile(r"\bbw_library\(\s*(\S+)((?:\s+[^)\s]+)*)\s*\)")


def libraries(root):
    """{target: (CMakeLists path, [deps])} of every bw_library of the engine."""
    found = {}
    for lists in engine_files(root, lambda name: name == "CMakeLists.txt"):
        with open(os.path.join(root, lists), encoding="utf-8", errors="replace") as text:
            body = re.sub(r"#.*", "", text.read())
        for target, rest in LIBRARY.findall(body):
            words = rest.split()
            found[target] = (lists, words[1:] if words[:1] == ["DEPS"] else [])
    return found


def closure(libs, target):
    """Every dependency reached from target: {dep: the direct dep it came through}."""
    reached, queue = {}, [(dep, dep) for dep in libs[target][1]]
    while queue:
        dep, through = queue.pop(0)
        if dep in reached or dep == target:
            continue
        reached[dep] = through
        queue.extend((further, through) for further in libs.get(dep, ("", []))[1])
    return reached


def link_faults(root):
    libs = libraries(root)
    faults = []
    for target, (lists, deps) in sorted(libs.items()):
        for dep in deps:
            if dep in libs:
                fault = layering_fault(lists, libs[dep][0])
                if fault:
                    faults.append("%s: %s links %s, which %s" % (lists, target, dep, fault.replace("includes ", "is in ", 1)))
        banned = UNLINKED.get(floor_of(lists)[0], ())
        for dep, through in closure(libs, target).items():
            if dep in banned:
                via = "" if dep == through else " (through %s)" % through
                faults.append("%s: %s links the window system's %s%s" % (lists, target, dep, via))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    sources = engine_files(root, lambda name: name.endswith(SOURCE_SUFFIXES))
    faults = [fault for source in sources for fault in check_file(root, source)] + link_faults(root)
    for fault in faults:
        print(fault)
    if faults:
        print("layering check: %d wrong include(s) or link(s)" % len(faults))
        return 1
    print("layering check: every include and link runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
