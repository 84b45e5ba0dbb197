#!/usr/bin/env python3
"""The biggest contributors to a program, read from its GNU ld link map.

    link_map_top.py MAP [COUNT]          sizes by library member, biggest first
    link_map_top.py MAP --why MEMBER     which reference pulled a library member in

Sizes are the input sections the linker kept in the output (after
--gc-sections), grouped by object file or library member; debug sections
(.debug_*) and the linker's own entries are left out, so the total is close
to the code and data of the stripped program.
"""
import collections
import os
import re
import sys

SECTION_LINE = re.compile(r"^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
SECTION_ONLY = re.compile(r"^ (\S+)$")
CONTINUED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


WHOLE_PROGRAM = "(the layers, optimised whole at link time)"


def short_name(origin):
    """libstdc++.a(functexcept.o) for a library member, the file name otherwise.

    The code of a link-time optimised program comes from the compiler's
    temporary objects (ccXXXXXX.ltrans0.ltrans.o), named here as one."""
    if re.search(r"\.ltrans\d*\.ltrans\.o$", origin):
        return WHOLE_PROGRAM
    match = re.match(r"^(.*?)\((.*)\)$", origin)
    if match:
        return "%s(%s)" % (os.path.basename(match.group(1)), match.group(2))
    return os.path.basename(origin)


def kept_sections(lines):
    """(section, size, origin) of every input section in the memory map."""
    in_map = False
    pending = None
    for line in lines:
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        match = SECTION_LINE.match(line)
        if match:
            yield match.group(1), int(match.group(3), 16), match.group(4).strip()
            pending = None
            continue
        match = SECTION_ONLY.match(line)
        if match:
            pending = match.group(1)
            continue
        match = CONTINUED.match(line)
        if match and pending:
            yield pending, int(match.group(2), 16), match.group(3).strip()
        pending = None


def contributors(lines):
    sizes = collections.Counter()
    for section, size, origin in kept_sections(lines):
        if section.startswith(".debug") or size == 0 or origin.startswith("*"):
            continue
        sizes[short_name(origin)] += size
    return sizes


def pulled_by(lines, member):
    """The 'Archive member included' entries that name the member."""
    found = []
    for i, line in enumerate(lines):
        if line.startswith("Discarded input sections") or line.startswith("Memory Configuration"):
            break
        if member in line and not line.startswith(" ") and i + 1 < len(lines):
            found.append(line.strip() + "  <-  " + lines[i + 1].strip())
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if len(sys.argv) > 3 and sys.argv[2] == "--why":
        for entry in pulled_by(lines, sys.argv[3]):
            print(entry)
        return
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    sizes = contributors(lines)
    total = sum(sizes.values())
    by_library = collections.Counter()
    for name, size in sizes.items():
        if name == WHOLE_PROGRAM:
            by_library[name] += size
        else:
            by_library[name.split("(")[0] if "(" in name else "(the program's own objects)"] += size
    print("  %d bytes of code and data in %d objects" % (total, len(sizes)))
    print("  by library:")
    for name, size in by_library.most_common(8):
        print("    %8d  %5.1f%%  %s" % (size, 100.0 * size / total, name))
    print("  top %d objects:" % count)
    for name, size in sizes.most_common(count):
        print("    %8d  %5.1f%%  %s" % (size, 100.0 * size / total, name))


if __name__ == "__main__":
    main()
