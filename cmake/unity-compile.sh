#!/usr/bin/env bash
# unity-compile.sh <compiler command...>: runs the compile of a batch source (unity_N.cpp, one
# `#include "..."` line per test source, see orv_test_unity_sources). When the batch does not
# compile as one (two of its sources define helpers of the same name), the first error names the
# source where the clash shows: that source waits for a later batch and the others are tried again,
# until they compile; then the sources that waited make the next batch. The objects are joined
# into the batch's object (`ld -r`), their dependencies into its dependency file. A source that
# fails on its own fails the build with its own errors.
set -uo pipefail
args=("$@")
out= dep= src= srci=
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out=${args[i+1]} ;;
    -MF) dep=${args[i+1]} ;;
    -c) src=${args[i+1]} srci=$((i + 1)) ;;
  esac
done
[ -n "$out" ] && [ -n "$src" ] || exec "$@"
dir=$(dirname "$src")
mapfile -t parts < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
err=$(mktemp "${TMPDIR:-/tmp}/orv-unity.XXXXXX")
objs=() deps=() split=()
trap 'rm -f "$err"' EXIT

# compile <source> <object> [-fmax-errors=1]: the command with that source and object (and its
# own dependency file next to the object's), errors into $err.
compile() {
  local one=("${args[@]}") i
  for ((i = 0; i < ${#one[@]}; i++)); do
    case "${one[i]}" in
      -o) one[i+1]=$2 ;;
      -MF) one[i+1]=$2.d ;;
    esac
  done
  one[srci]=$1
  "${one[@]:0:2}" ${3:-} "${one[@]:2}" 2> "$err"
}

# first_clash: the line of the batch source (so the index of its source, from 1) under which the
# first error showed, or nothing.
first_clash() {
  awk -v f="$(basename "$1")" '
    index($0, f ":") { s = $0; sub(".*" f ":", "", s); sub(/[^0-9].*/, "", s); at = s }
    / error: / { if (at != "") print at; exit }' "$err"
}

# alone <index>: that source on its own.
alone() {
  local obj=$out.${#objs[@]}.o
  compile "$(realpath -m "$dir/${parts[$1]}")" "$obj" ||
    { cat "$err" >&2; rm -f "${objs[@]}" "${deps[@]}" "$obj" "$obj.d"; exit 1; }
  cat "$err" >&2
  objs+=("$obj") deps+=("$obj.d") groups+=("$1")
}

# join: the batch's object and dependency file from those of its parts.
join() {
  ld -r -o "$out" "${objs[@]}" || exit 1
  [ -z "$dep" ] || cat "${deps[@]}" > "$dep"
  rm -f "${objs[@]}" "${deps[@]}"
}

# How an earlier build split this batch (the same text of the batch and of its sources) is kept
# next to the compiler cache, so that a build from another clone with that cache starts no
# compiler again for the clashes. A split that no longer compiles is found again.
plans=${CCACHE_DIR:-$HOME/.cache/ccache}/orv-unity
key=$( { cat "$src"; for p in "${parts[@]}"; do cat "$dir/$p"; done; } 2> /dev/null | md5sum | cut -c1-32)
groups=()
follow_plan() {
  local line ks k file obj
  while read -r line; do
    read -ra ks <<< "$line"
    [ ${#ks[@]} -gt 0 ] || return 1
    for k in "${ks[@]}"; do [[ "$k" =~ ^[0-9]+$ ]] && [ "$k" -lt ${#parts[@]} ] || return 1; done
    obj=$out.${#objs[@]}.o
    # The same commands as those that found the split, so that the compiler cache holds them.
    if [ ${#ks[@]} -eq 1 ]; then
      compile "$(realpath -m "$dir/${parts[ks[0]]}")" "$obj" || return 1
    else
      file=${src%.cpp}_$(IFS=_; echo "${ks[*]}").cpp
      for k in "${ks[@]}"; do printf '#include "%s"\n' "${parts[k]}"; done > "$file.tmp" &&
        mv -f "$file.tmp" "$file"
      compile "$file" "$obj" -fmax-errors=1 || return 1
    fi
    cat "$err" >&2
    objs+=("$obj") deps+=("$obj.d")
  done < "$1"
}
if [ ${#parts[@]} -gt 1 ] && [ -f "$plans/$key" ]; then
  if follow_plan "$plans/$key"; then join; exit 0; fi
  rm -f "${objs[@]}" "${deps[@]}"
  objs=() deps=()
fi

# A batch that compiles as one is the usual case.
if compile "$src" "$out" -fmax-errors=1; then
  [ -z "$dep" ] || [ "$dep" = "$out.d" ] || mv -f "$out.d" "$dep"
  cat "$err" >&2
  exit 0
fi
[ ${#parts[@]} -gt 1 ] || { cat "$err" >&2; exit 1; }

# $err holds the errors of the whole batch. Each round leaves out the source where the first error
# showed, for a later batch, until the rest compiles as one; a source where the first error shows
# while it comes first is compiled on its own (and fails the build with its errors if it must).
pending=()
for ((i = 0; i < ${#parts[@]}; i++)); do pending+=("$i"); done
first=1
while [ ${#pending[@]} -gt 0 ]; do
  try=("${pending[@]}") later=()
  while [ ${#try[@]} -gt 0 ]; do
    if [ ${#try[@]} -eq 1 ]; then alone "${try[0]}"; try=(); break; fi
    name=${src%.cpp}_$(IFS=_; echo "${try[*]}").cpp
    if [ "$first" -eq 1 ]; then
      first=0 name=$src
    else
      for k in "${try[@]}"; do printf '#include "%s"\n' "${parts[k]}"; done > "$name.tmp" &&
        mv -f "$name.tmp" "$name"
      obj=$out.${#objs[@]}.o
      if compile "$name" "$obj" -fmax-errors=1; then
        cat "$err" >&2
        objs+=("$obj") deps+=("$obj.d") groups+=("${try[*]}")
        break
      fi
    fi
    at=$(first_clash "$name")
    if [ -n "$at" ] && [ "$at" -gt 1 ] && [ "$at" -le ${#try[@]} ]; then
      later+=("${try[at-1]}")
      try=("${try[@]:0:at-1}" "${try[@]:at}")
    else
      alone "${try[0]}"
      try=("${try[@]:1}")
    fi
  done
  split+=("$(( ${#pending[@]} - ${#later[@]} ))")
  pending=("${later[@]}")
done
join
mkdir -p "$plans" 2> /dev/null &&
  printf '%s\n' "${groups[@]}" > "$plans/$key.$$" && mv -f "$plans/$key.$$" "$plans/$key"
echo "orv-ccache: $(basename "$dir")/$(basename "$src") compiled as batches of ${split[*]}" >&2
