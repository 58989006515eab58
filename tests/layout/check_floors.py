#!/usr/bin/python3
"""The floor check on small trees of its own: a clean tree passes; an
include of a higher family, of a higher family's public header, of a
library header outside its families, a table line naming a family above
itself, a folder missing from the table and an unowned public header each
fail with their file:line (or name).

    check_floors.py scripts/floors
"""
import os
import subprocess
import sys
import tempfile

TABLE = """# t

### Floors

```
low    uses: -          headers: low.h
mid    uses: low        headers: mid.h
       # a comment line
high   uses: low mid epoxy
                        headers: high.h
```
"""


def tree(root, files, table=TABLE):
    with open(os.path.join(root, "README.md"), "w") as f:
        f.write(table)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


CLEAN = {
    "include/vlx/low.h": "",
    "include/vlx/mid.h": "",
    "include/vlx/high.h": "",
    "toolkit/low/a.cpp": '#include "low/a.h"\n#include <stdio.h>\n',
    "toolkit/low/a.h": "",
    "toolkit/mid/b.cpp": '#include "low/a.h"\n#include "vlx/low.h"\n#include "b.h"\n',
    "toolkit/high/c.cpp": '#include "mid/b.h"\n#include <epoxy/gl.h>\n#include "vlx/mid.h"\n',
}

# (what is added or changed, a text every failure report must hold)
CASES = [
    ({"toolkit/low/d.cpp": '#include <stdint.h>\n  #  include "mid/b.h"\n'},
     ["toolkit/low/d.cpp:2: low includes mid/b.h"]),
    ({"toolkit/mid/e.cpp": '#include "vlx/high.h"\n'},
     ["toolkit/mid/e.cpp:1: mid includes vlx/high.h: a public header of high"]),
    ({"toolkit/mid/f.cpp": "\n#include <EGL/egl.h>\n"},
     ["toolkit/mid/f.cpp:2: mid includes EGL/egl.h"]),
    ({"toolkit/other/g.cpp": ""}, ["toolkit/other/: a family missing from the floor table"]),
    ({"include/vlx/stray.h": ""}, ["include/vlx/stray.h: a public header no family"]),
    ({"toolkit/high/h.cpp": '#include "nowhere/x.h"\n'},
     ["toolkit/high/h.cpp:1: high includes nowhere/x.h: not a family"]),
]


def run(floors, root):
    p = subprocess.run([sys.executable, floors, "--root", root], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def main():
    floors = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as d:
        tree(d, CLEAN)
        rc, out = run(floors, d)
        if rc != 0 or "floors hold" not in out:
            failures.append(f"clean tree: status {rc}\n{out}")
    for extra, expected in CASES:
        with tempfile.TemporaryDirectory() as d:
            tree(d, {**CLEAN, **extra})
            rc, out = run(floors, d)
            if rc != 1 or any(e not in out for e in expected):
                failures.append(f"{sorted(extra)}: status {rc}, expected {expected}\n{out}")
    with tempfile.TemporaryDirectory() as d:
        tree(d, CLEAN, TABLE.replace("mid    uses: low", "mid    uses: low high"))
        rc, out = run(floors, d)
        if rc != 1 or "mid may use high, which is above it" not in out:
            failures.append(f"table naming a family above: status {rc}\n{out}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(CASES) + 2 - len(failures)} of {len(CASES) + 2} floor cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
