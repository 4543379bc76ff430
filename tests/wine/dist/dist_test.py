#!/usr/bin/env python3
"""Checks the downloads `make dist` makes from one Windows build.

  dist_test.py zips BUILD WORK VERSION FOLDER MAIN_FILES...
      two runs, the second over copies of the files with other times and paths, give the
      same bytes; each zip holds what it should and nothing else; SHA256SUMS is right; the
      main zip's tessel.dll is the real one; no file names the folder it was built in;
      README.txt lists each file a folder holds, and no other.
  dist_test.py unpacked BUILD WORK VERSION FOLDER WINE_RUN SESSION_PROGRAM FILTER
      the main zip unpacked into an empty folder, the virtual board's tessel.dll put in place
      of the real one, and a session of morvel.exe run from there."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

MAKE_DIST = Path(__file__).resolve().parents[3] / "scripts" / "make-dist"


def make_zips(out: Path, build: Path) -> None:
    subprocess.run([sys.executable, str(MAKE_DIST), str(out), str(build)], check=True, stdout=subprocess.DEVNULL)


def manifest_files(build: Path):
    rows = [line.split("\t") for line in (build / "dist-manifest.txt").read_text().splitlines()]
    return [row for row in rows if len(row) == 3]


def fail(message: str) -> None:
    raise SystemExit(f"FAILED: {message}")


def copy_elsewhere(build: Path, copies: Path) -> None:
    """The manifest's files under other names and an old time, and a manifest for them."""
    copies.mkdir(parents=True)
    lines = []
    for line in (build / "dist-manifest.txt").read_text().splitlines():
        row = line.split("\t")
        if len(row) == 3:
            copy = copies / f"{len(lines)}.bin"
            shutil.copyfile(row[2], copy)
            os.utime(copy, (981173106, 981173106))
            row[2] = str(copy)
        lines.append("\t".join(row))
    (copies / "dist-manifest.txt").write_text("\n".join(lines) + "\n")


def check_archive(path: Path, wanted: set) -> dict:
    with zipfile.ZipFile(path) as archive:
        top = path.stem + "/"
        contents = {info.filename.removeprefix(top): archive.read(info) for info in archive.infolist()}
        if any(not info.filename.startswith(top) for info in archive.infolist()):
            fail(f"{path.name}: an entry outside {top}")
    if set(contents) != wanted:
        fail(f"{path.name} holds {sorted(contents)}, wanted {sorted(wanted)}")
    sums = {}
    for line in contents["SHA256SUMS"].decode().splitlines():
        digest, name = line.split("  ", 1)
        sums[name] = digest
    if sums != {name: hashlib.sha256(data).hexdigest() for name, data in contents.items() if name != "SHA256SUMS"}:
        fail(f"{path.name}: SHA256SUMS does not match the files")
    return contents


def names_build_folder(data: bytes, build: Path) -> bool:
    """The folder as a path, or as tools mangle it into a symbol (every / and . an _)."""
    path = str(build.resolve())
    mangled = re.sub(r"[^A-Za-z0-9]", "_", path)
    return path.encode() in data or mangled.encode() in data


def files_the_readme_lists(readme: str) -> set:
    """The names in README.txt's list under "Each folder holds", up to its first blank line."""
    lines = readme.replace("\r\n", "\n").split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("Each folder holds")), None)
    if start is None:
        fail("README.txt does not say what each folder holds")
    # The rest of its paragraph, the blank line, then the indented rows "  NAME  what".
    at = start
    while at < len(lines) and lines[at].strip():
        at += 1
    while at < len(lines) and not lines[at].strip():
        at += 1
    names = set()
    while at < len(lines) and lines[at].startswith("  "):
        names.add(lines[at].split()[0])
        at += 1
    return names


def zips(build: Path, work: Path, version: str, folder: str, main_files: list) -> None:
    make_zips(work / "first", build)
    copy_elsewhere(build, work / "copies")
    make_zips(work / "second", work / "copies")
    names = [f"morvel-{version}-windows.zip", f"morvel-{version}-virtual-board.zip"]
    for name in names:
        if (work / "first" / name).read_bytes() != (work / "second" / name).read_bytes():
            fail(f"{name} differs between two runs over the same files")

    texts = {"README.txt", "LICENSE.txt", "SHA256SUMS"}
    main = check_archive(work / "first" / names[0], texts | {f"{folder}/{name}" for name in main_files})
    virtual = check_archive(work / "first" / names[1], texts | {f"{folder}/tessel.dll"})
    files = {(kind, name): Path(path).read_bytes() for kind, name, path in manifest_files(build)}
    if main[f"{folder}/tessel.dll"] != files[("main", "tessel.dll")]:
        fail("the main zip's tessel.dll is not the real one")
    if virtual[f"{folder}/tessel.dll"] != files[("virtual", "tessel.dll")]:
        fail("the virtual-board zip's tessel.dll is not the virtual board")
    held = {name.removeprefix(f"{folder}/") for name in main if name.startswith(f"{folder}/")}
    listed = files_the_readme_lists(main["README.txt"].decode("utf-8"))
    if listed != held:
        fail(f"README.txt lists {sorted(listed)} in a folder that holds {sorted(held)}")
    for name, data in {**main, **virtual}.items():
        if names_build_folder(data, build):
            fail(f"{name} names the folder it was built in, so another checkout gives other bytes")


def unpacked(build: Path, work: Path, version: str, folder: str, wine_run: str, program: str, tests: str) -> None:
    make_zips(work / "zips", build)
    with zipfile.ZipFile(work / "zips" / f"morvel-{version}-windows.zip") as archive:
        archive.extractall(work / "unpacked")
    pair = work / "unpacked" / f"morvel-{version}-windows" / folder
    with zipfile.ZipFile(work / "zips" / f"morvel-{version}-virtual-board.zip") as archive:
        (pair / "tessel.dll").write_bytes(archive.read(f"morvel-{version}-virtual-board/{folder}/tessel.dll"))
    # wine_run: the emulator as CMake hands it over, a list of program and arguments.
    result = subprocess.run([*wine_run.split(";"), program, f"Z:{pair}", f"--gtest_filter={tests}"])
    if result.returncode != 0:
        fail(f"the session from the unpacked folder failed (exit {result.returncode})")


def main() -> None:
    mode, build, work, version, folder, *rest = sys.argv[1:]
    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    if mode == "zips":
        zips(Path(build), work, version, folder, rest)
    else:
        unpacked(Path(build), work, version, folder, *rest)


main()
