"""The built program carries the hardening a distribution expects, read off
the binary itself with readelf:

    hardening_test.py BINARY SOURCE_DIR BUILD_DIR

- PIE: an ELF of type DYN that is an executable (FLAGS_1 PIE);
- full RELRO: a GNU_RELRO segment, and BIND_NOW, so that the whole table of
  library addresses is read-only once the program runs;
- stack protector: the program calls __stack_chk_fail;
- FORTIFY: the program calls the C library's checked functions (__*_chk);
- stack clash protection leaves no mark of its own in a program without
  large stack frames, so it is read where GCC records how it compiled each
  source file: the producer of every compile unit of the program's own
  sources in the debugging information (the build without it has none to
  read, and fails).
"""

import os
import re
import subprocess
import sys


def readelf(*args):
    result = subprocess.run(["readelf", "--wide", *args], capture_output=True, text=True, check=True)
    return result.stdout


def imported(binary):
    """Names of the functions the program takes from shared libraries."""
    names = set()
    for line in readelf("--dyn-syms", binary).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[6] == "UND":
            names.add(fields[7].split("@")[0])
    return names


def attribute_value(text):
    """The value readelf shows after an attribute's form and offset, such as
    "(strp) (offset: 0x96f8): GNU C++20 ..." or "(indirect string, ...): ..."."""
    text = text.strip()
    while text.startswith("("):
        text = text[text.index(")") + 1:].lstrip(" :")
    return text


def own_compile_units(binary, roots):
    """(source file, producer) of each compile unit built from under roots."""
    units, name, producer = [], None, None
    info = readelf("--debug-dump=info", "--dwarf-depth=1", binary)
    for line in info.splitlines():
        if "Compilation Unit @" in line:
            name = producer = None
        found = re.search(r"DW_AT_(name|producer)\s*:(.*)$", line)
        if not found:
            continue
        if found.group(1) == "name" and name is None:
            name = attribute_value(found.group(2))
        elif found.group(1) == "producer":
            producer = attribute_value(found.group(2))
        if name and producer is not None:
            # A name relative to the compiler's folder is one of ours too
            # (a builder's -ffile-prefix-map makes them so).
            if not os.path.isabs(name) or any(name.startswith(root + os.sep) for root in roots):
                units.append((name, producer))
            name, producer = "", None
    return units


def main(binary, sources, build):
    header = readelf("--file-header", binary)
    segments = readelf("--program-headers", binary)
    dynamic = readelf("--dynamic", binary)
    calls = imported(binary)
    units = own_compile_units(binary, [os.path.abspath(sources), os.path.abspath(build)])
    without_clash = [name for name, producer in units if "-fstack-clash-protection" not in producer.split()]
    checks = [
        ("PIE", re.search(r"Type:\s+DYN\b", header) and re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic),
         "the program is not a position-independent executable"),
        ("full RELRO", re.search(r"^\s*GNU_RELRO\b", segments, re.MULTILINE) and
         re.search(r"\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b|\(BIND_NOW\)", dynamic),
         "RELRO is partial or missing (GNU_RELRO and BIND_NOW are both needed)"),
        ("stack protector", "__stack_chk_fail" in calls, "no call of __stack_chk_fail"),
        ("FORTIFY", any(re.fullmatch(r"__\w+_chk", name) and name != "__stack_chk_fail" for name in calls),
         "no call of a checked C library function (__*_chk)"),
        ("stack clash protection", units and not without_clash,
         "no compile units of the program's sources found" if not units else
         "compiled without -fstack-clash-protection: %s" % ", ".join(sorted(without_clash)[:5])),
    ]
    failed = []
    for name, holds, why in checks:
        print("%-24s %s" % (name, "yes" if holds else "NO: " + why))
        if not holds:
            failed.append(name)
    if failed:
        print("FAILED: not hardened: " + ", ".join(failed), file=sys.stderr)
        return 1
    print("%s is hardened (%d compile units read)" % (binary, len(units)))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
