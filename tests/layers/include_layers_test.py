#!/usr/bin/env python3
"""Every #include of the project's own headers points down the layers, never up or sideways.

Top level, highest first: src/, platform/, context/, shared-signin/ and desktop-icons/, address/.
Inside src/: the router and start-up (shell/) above the subsystems (downloads/, programs/,
signin/, speech/, which do not include one another) above the command plumbing (commands/).
The generated build settings (vemra/build_config.h) sit below everything."""
import pathlib
import re
import sys

# (folder, rank): a file may include its own folder and folders of a lower rank only.
TOP = {"address": 0, "shared-signin": 1, "desktop-icons": 1, "context": 2, "platform": 3, "src": 4}
INSIDE_SRC = {"commands": 0, "downloads": 1, "programs": 1, "signin": 1, "speech": 1, "shell": 2}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer(path):
    """(rank, folder) of a file or include path relative to the source root, or None."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts:
        return None
    if parts[0] == "shared-signin" and len(parts) > 1 and parts[1] == "include":
        parts = parts[2:]  # the library's public headers are included as "shared-signin/..."
    if parts[0] == "src" and len(parts) > 2:
        if parts[1] not in INSIDE_SRC:
            return None
        return (TOP["src"], INSIDE_SRC[parts[1]], "src/" + parts[1])
    if parts[0] in TOP:
        return (TOP[parts[0]], 0, parts[0])
    return None


def main(root):
    root = pathlib.Path(root)
    faults = []
    for folder in TOP:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".hpp", ".c"):
                continue
            relative = source.relative_to(root).as_posix()
            own = layer(relative)
            for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1) or match.group(1).startswith("vemra/"):
                    continue
                target = layer(match.group(1))
                if target is None or own is None or target[2] == own[2]:
                    continue
                if target[:2] >= own[:2]:
                    faults.append(f"{relative}:{number}: {own[2]} includes {match.group(1)} ({target[2]} is not below it)")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
