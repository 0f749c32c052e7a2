#!/bin/sh
# The main job: install, build, and convert the bundled example APT file into
# an import folder under the build tree.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target kelvo-convert
folder=build/native/import
mkdir -p "$folder"
build/native/cli/kelvo-convert examples/five-axis.apt -o "$folder/vantrel.path"
echo "path file: $(pwd)/$folder/vantrel.path"
