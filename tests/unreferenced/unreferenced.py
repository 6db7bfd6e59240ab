#!/usr/bin/env python3
"""Functions of ours that the client program never references.

link:  runs the link command given after "--" (the build's link launcher for a throwaway copy of
       the client linked with --gc-sections --print-gc-sections), writes the function sections the
       linker dropped to the --found file and passes every other message of the link through.
check: reads that file, keeps the functions of namespace oxbrow (demangled) and fails on each one
       that the --kept list does not keep, and on each line of the list that keeps nothing.

The kept list: one entry a line, "#" starts a comment; an entry is a demangled name with its
parameters ("oxbrow::TFoo::Bar(int) const"), a name without them (every overload, and the lambdas
inside them), or a prefix ending in "*" ("oxbrow::TDesignerOnly::*"). Its reason stands on the
line after " #" or on the "##" header line of its section.
"""
import argparse
import os
import re
import subprocess
import sys

REMOVING = re.compile(r"removing unused section '(\.text\.[^']*)' in file '([^']*)'")
KEPT_MARK = "(kept)"
TEXT_PREFIXES = (".text.unlikely.", ".text.hot.", ".text.startup.", ".text.exit.", ".text.")


def link(found, command):
    proc = subprocess.run(command, stderr=subprocess.PIPE, text=True, errors="replace")
    sections = set()
    for line in proc.stderr.splitlines():
        m = REMOVING.search(line)
        if m:
            sections.add(m.group(1) + "\t" + m.group(2))
        elif "removing unused section" not in line:
            print(line, file=sys.stderr)
    if proc.returncode != 0:
        return proc.returncode
    # The functions the program keeps: a constructor, destructor or clone whose sibling stays
    # (the base-object constructor dropped, the complete-object one called) is in use.
    program = command[command.index("-o") + 1]
    symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    kept = {parts[2] for parts in (line.split() for line in symbols)
            if len(parts) == 3 and parts[1] in "tTwWi" and OURS.match(parts[2])}
    tmp = found + ".tmp"
    with open(tmp, "w") as f:
        f.writelines(s + "\n" for s in sorted(sections))
        f.writelines(f"{KEPT_MARK}\t{s}\n" for s in sorted(kept))
    os.replace(tmp, found)
    return 0


def symbol_of(section):
    # A section of a group is named with the group's signature: ".text._ZN..C2Ev[_ZN..C5Ev]".
    section = re.sub(r"\[[^\]]*\]$", "", section)
    for prefix in TEXT_PREFIXES:
        if section.startswith(prefix):
            return section[len(prefix):]
    return section


def demangle(symbols):
    out = subprocess.run(["c++filt"], input="\n".join(symbols) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return dict(zip(symbols, out))


# A function of namespace oxbrow, a local entity of one (a lambda), or a thunk to one of them.
OURS = re.compile(r"^_Z(?:T[hv][0-9n_]*_|Tc[0-9n_]*_[0-9n_]*_)?Z?N[rVKRO]*6oxbrow")
OPERATORS = re.compile(r"operator(?:<<=|>>=|<=>|<<|>>|<=|>=|->\*|->|\(\)|<|>)")


def without_return_type(name):
    """"void oxbrow::Fill<int>(int)" -> "oxbrow::Fill<int>(int)": templates carry their result."""
    masked = OPERATORS.sub(lambda m: "operator" + "@" * (len(m.group(0)) - 8), name)
    depth = 0
    cut = 0
    for i, c in enumerate(masked):
        if c in "<(":
            if c == "(" and depth == 0:
                break
            depth += 1
        elif c in ">)":
            depth -= 1
        elif c == " " and depth == 0 and not re.search(r"operator\S*$", masked[:i]):
            cut = i + 1
    return name[cut:]


def normal_name(demangled):
    # One name for a function, its compiler-made clones and its thunks.
    name = re.sub(r" \[clone [^\]]*\]", "", demangled)
    name = re.sub(r"^(?:non-virtual |virtual |covariant return )?thunk to ", "", name)
    return without_return_type(name).replace("[abi:cxx11]", "")


def our_functions(found):
    """Each function of ours that the program drops whole, with the object files that hold it."""
    with open(found) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    dropped = [(symbol_of(row[0]), row[1] if len(row) > 1 else "") for row in rows
               if row[0] != KEPT_MARK and OURS.match(symbol_of(row[0]))]
    kept = [row[1] for row in rows if row[0] == KEPT_MARK]
    demangled = demangle(sorted({symbol for symbol, _ in dropped} | set(kept)))
    in_use = {normal_name(demangled[symbol]) for symbol in kept}
    names = {}
    for symbol, obj in dropped:
        name = normal_name(demangled[symbol])
        if name not in in_use:
            names.setdefault(name, set()).add(re.sub(r"^.*\.dir/", "", obj).removesuffix(".o"))
    return names


def read_kept(path):
    entries = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            # A comment starts the line or follows a blank: lambdas are named "{lambda()#1}".
            entry = "" if line.lstrip().startswith("#") else re.sub(r"\s#.*$", "", line).strip()
            if entry:
                entries.append((number, entry))
    return entries


def keeps(entry, name):
    if entry.endswith("*"):
        return name.startswith(entry[:-1])
    return name == entry or name.startswith(entry + "(")


def check(found, kept_path):
    if not os.path.exists(found):
        print(f"{found} is missing: build the target oxbrow_unreferenced_link first", file=sys.stderr)
        return 1
    names = our_functions(found)
    entries = read_kept(kept_path)
    used = set()
    unkept = []
    for name in sorted(names):
        hits = [number for number, entry in entries if keeps(entry, name)]
        if hits:
            used.update(hits)
        else:
            unkept.append(name)
    stale = [(number, entry) for number, entry in entries if number not in used]
    for name in unkept:
        print(f"not referenced by the client and not kept: {name}   [{', '.join(sorted(names[name]))}]")
    for number, entry in stale:
        print(f"{kept_path}:{number}: keeps nothing the client leaves unreferenced: {entry}")
    print(f"{len(names)} functions of ours unreferenced, {len(names) - len(unkept)} kept, "
          f"{len(unkept)} not kept, {len(stale)} entries keeping nothing")
    return 1 if unkept or stale else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    p_link = sub.add_parser("link")
    p_link.add_argument("--found", required=True)
    p_link.add_argument("command", nargs=argparse.REMAINDER)
    p_check = sub.add_parser("check")
    p_check.add_argument("--found", required=True)
    p_check.add_argument("--kept", required=True)
    p_list = sub.add_parser("list", help="print the functions of ours in --found")
    p_list.add_argument("--found", required=True)
    args = parser.parse_args()
    if args.mode == "link":
        command = args.command[1:] if args.command[:1] == ["--"] else args.command
        return link(args.found, command)
    if args.mode == "list":
        for name, files in sorted(our_functions(args.found).items()):
            print(f"{name}\t{' '.join(sorted(files))}")
        return 0
    return check(args.found, args.kept)


if __name__ == "__main__":
    sys.exit(main())
