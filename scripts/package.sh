#!/bin/sh
# Builds the Windows release from this tree: dist/Kelvo-<version>-x64.msi
# (per-machine installer) and dist/Kelvo-<version>-x64.zip (the same files).
# The version is the project's, in CMakeLists.txt.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target package-msi
version=$(sed -n "s/^project(Kelvo VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)
ls -l "dist/Kelvo-$version-x64.msi" "dist/Kelvo-$version-x64.zip"
