#!/usr/bin/env python3
"""Checks the engine's includes against its floors.

A file may include its own floor's folder and the floors below it, never one
above it, nor a sibling on its own floor (script, graphics and sound do not
include each other; neither do game and minigames). tests/, bench/ and tools/
stand apart: they may include any floor, and no floor includes them.

SDL, GL, OpenAL and POSIX headers belong to platform/ and backends/; OpenAL's
also to its backend in sound/openal/.

Usage: checklayers.py [ROOT]   (ROOT defaults to the tree this script is in)
Prints one line per offending include; exits 1 when there is any.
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
        "unistd.h", "fcntl.h", "sys/", "pthread.h", "dirent.h", "dlfcn.h",
        "sched.h", "poll.h", "termios.h", "semaphore.h", "netinet/", "arpa/",
        "netdb.h", "pwd.h", "grp.h", "glob.h", "fnmatch.h", "libgen.h",
        "spawn.h", "utime.h", "syslog.h", "aio.h", "mqueue.h", "ftw.h",
    ),
}
SYSTEM_HEADER_HOMES = ("platform/", "backends/", "sound/openal/")

# Files elsewhere that may include such a header, and the families each may
# include. Remove an entry as soon as its file stops needing it: the check
# does not notice a stale one by itself.
SYSTEM_HEADER_EXCEPTIONS = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    """(folder, level) of a root-relative path, None for files on no floor."""
    for folder, level in FLOORS:
        if path == folder or path.startswith(folder + "/"):
            return folder, level
    return None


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
    if not family or source.startswith(SYSTEM_HEADER_HOMES):
        return None
    if family in SYSTEM_HEADER_EXCEPTIONS.get(source, ()):
        return None
    return "includes the %s header <%s> outside platform/" % (family, name)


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


def engine_sources(root):
    for folder, _ in FLOORS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    source = os.path.relpath(os.path.join(top, name), root)
                    if floor_of(source)[0] == folder:
                        yield source


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    faults = [fault for source in engine_sources(root) for fault in check_file(root, source)]
    for fault in faults:
        print(fault)
    if faults:
        print("layering check: %d wrong include(s)" % len(faults))
        return 1
    print("layering check: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
