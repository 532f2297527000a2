#!/bin/bash
# Writes the seed files from the text forms: make_seeds.sh <cinefile program>
set -e
here=$(cd "$(dirname "$0")" && pwd)
tool=$1
for t in "$here"/text/scene_*.txt; do
  "$tool" "$t" "$here/seeds/cinema_scene/$(basename "$t" .txt).bin"
done
for t in "$here"/text/cut_*.txt; do
  "$tool" "$t" "$here/seeds/cinema_cut/$(basename "$t" .txt).bin"
  "$tool" "$t" "$here/seeds/cinema_seek/$(basename "$t" .txt).bin"
done
