"""The morvel package: the panel layer of this repository as a Python extension.

The extension compiles the panel layer and morvel-lcd's board session from ../app and
links libtessel.so.1: MORVEL_TESSEL_LIBDIR's, else the repository's build/linux/, else an
installed one found with pkg-config (tessel.pc). It finds the library again at run time
through its rpath, so no LD_LIBRARY_PATH is needed.
"""

import os
import re
import shlex
import subprocess

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Directories the dynamic loader searches anyway: no rpath for them.
SYSTEM_LIBDIRS = {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}


def repository(*parts):
    return os.path.join(ROOT, *parts)


def project_version():
    with open(repository("CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(morvel VERSION ([0-9.]+)", cmake.read()).group(1)


def pkg_config(*arguments, missing):
    try:
        result = subprocess.run(["pkg-config", *arguments], check=True, capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError):
        raise SystemExit(f"setup.py: {missing} (pkg-config {' '.join(arguments)} found none)") from None
    return shlex.split(result.stdout)


def tessel_libdir():
    chosen = os.environ.get("MORVEL_TESSEL_LIBDIR")
    if chosen:
        return os.path.abspath(chosen)
    built = repository("build", "linux")
    if os.path.exists(os.path.join(built, "libtessel.so.1")):
        return built
    flags = pkg_config("--libs-only-L", "tessel",
                       missing="no libtessel.so.1: run make linux in the repository, install libtessel-dev, "
                               "or set MORVEL_TESSEL_LIBDIR to the folder that holds it")
    return flags[0][2:] if flags else "/usr/lib"


def sources():
    return [repository(path) for path in (
        # the panel layer
        "app/panel/panel_bus.cpp", "app/panel/panel_bus_row.cpp", "app/panel/panel_driver.cpp", "app/panel/panel_geometry.cpp",
        "app/panel/flush_plan.cpp", "app/panel/panel_glyphs.cpp", "app/panel/panel_display.cpp",
        "app/panel/panel_text.cpp", "app/panel/panel_script.cpp", "app/panel/panel_wait_posix.cpp",
        # morvel-lcd's board session and lock, and its listing of the boards' paths
        "app/cli/board_session.cpp", "app/cli/board_list.cpp", "app/cli/taken_board.cpp", "app/cli/unopenable_board.cpp",
        "app/cli/board_list_seam.cpp", "app/cli/board_list_two_walks.cpp", "app/board_lock/board_lock_posix.cpp",
        # the library's Linux walk, which the listing goes through as discovery does
        "lib/linux/hid_platform_linux.cpp", "lib/linux/hidapi_walk.cpp", "lib/linux/node_descriptor.cpp",
        "lib/linux/report_descriptor.cpp",
    )] + [os.path.join(HERE, "src", "morvel_core.cpp")]


# MORVEL_BUILD_JOBS compilers at once (default 4).
ParallelCompile("MORVEL_BUILD_JOBS", default=4).install()

class build_against_this_library(build_ext):
    """Builds every time: pip builds in python/build/, which an earlier build against another
    libtessel.so.1 (another run path) may have left up to date."""

    def finalize_options(self):
        super().finalize_options()
        self.force = True


libdir = tessel_libdir()
hidapi = pkg_config("--cflags", "--libs", "hidapi-hidraw", missing="no hidapi: install libhidapi-dev")
core = Pybind11Extension(
    "morvel._core",
    sources(),
    cxx_std=20,
    include_dirs=[repository(path) for path in (
        "app/panel", "app/cli", "app/board_lock", "lib/include", "lib/boards", "lib/seam", "lib/linux", "util")],
    library_dirs=[libdir],
    runtime_library_dirs=[] if libdir in SYSTEM_LIBDIRS or libdir.startswith("/usr/lib/") else [libdir],
    extra_compile_args=[flag for flag in hidapi if not flag.startswith("-l")],
    extra_link_args=["-l:libtessel.so.1"] + [flag for flag in hidapi if flag.startswith("-l")],
)

setup(
    name="morvel",
    version=project_version(),
    description="A character LCD on a USB-IO board from Python, through MORVEL's panel layer",
    license="MIT",
    package_dir={"": "src"},
    packages=["morvel"],
    package_data={"morvel": ["py.typed", "_core.pyi"]},
    ext_modules=[core],
    cmdclass={"build_ext": build_against_this_library},
    python_requires=">=3.9",
    zip_safe=False,
)
