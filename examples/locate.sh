# Sourced by the examples' run scripts: finds the programs an example runs
# and the folder its run writes to, in the source tree or in an installed copy.
#
# In:   here      the example's folder
#       name      the example's name ("point")
#       targets   the build targets it needs first ("snowpoint make_point_forcing")
#       optional  targets it uses when they exist ("pointtable")
#       workdir   the folder the run writes to, when the user names one (the
#                 run's first argument)
# Out:  bin       the folder of the suite's programs
#       gen       the folder of the examples' forcing generators
#       snowplot  the plotting command
#       pythonpath  the folder of the Python package snowsuite
#       work      the folder the run writes to: out/ there receives everything
#
# Source tree: the programs are built in build/ (BUILD_DIR for another
# folder), saying so when they are not built yet, and the run writes in the
# example's own folder. Installed copy (installed.sh beside the examples, as
# cmake --install puts it): the installed programs, and the run writes in
# ./NAME-example of the current folder, since the install itself may not be
# writable. A folder that is not the example's own receives a copy of its inputs.

if [ -f "$here/../installed.sh" ]; then
  # shellcheck source=/dev/null
  . "$here/../installed.sh"
  bin=$(cd "$here/.." && cd "$snow_bin" && pwd)
  gen=$(cd "$here/.." && cd "$snow_libexec" && pwd)
  snowplot=$bin/snowplot
  pythonpath=$(cd "$here/.." && cd "$snow_python" && pwd)
  work=${workdir:-$PWD/$name-example}
else
  root=$(cd "$here/../.." && pwd)
  build=${BUILD_DIR:-$root/build}
  case $build in /*) ;; *) build=$root/$build ;; esac
  bin=$build/bin
  gen=$build/bin
  snowplot=$root/plot/snowplot
  pythonpath=$root/python:$build/python   # the package, and its extension when built
  work=${workdir:-$here}
  missing=""
  for t in $targets; do [ -x "$bin/$t" ] || missing="$missing $t"; done
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "$name example: configuring the build in $build ..."
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
  fi
  if [ -n "$missing" ]; then
    read -r -a list <<< "$missing"
    what=${list[0]}
    for ((k = 1; k < ${#list[@]}; k++)); do
      if ((k == ${#list[@]} - 1)); then what+=" and ${list[k]}"; else what+=", ${list[k]}"; fi
    done
    echo "$name example: building $what in $build (on the first run only) ..."
  fi
  cmake --build "$build" --target $targets -j "$(nproc)" > /dev/null
  known=$(cmake --build "$build" --target help 2> /dev/null || true)
  for t in $optional; do
    if grep -qw "$t" <<< "$known"; then
      cmake --build "$build" --target "$t" -j "$(nproc)" > /dev/null || true
    fi
  done
fi

mkdir -p "$work/out"
work=$(cd "$work" && pwd)
if [ "$work" != "$here" ]; then
  for f in "$here"/*; do
    case $(basename "$f") in
      run | README.md | *.cpp | *.hpp | CMakeLists.txt | out | tests) ;;
      *) cp -R "$f" "$work/" ;;
    esac
  done
fi
