# Sourced by the app tests: in_order <name> <file> <text>...: each text (a fixed string) appears
# in the file, each after the one before; prints "ok: <name>" or a "FAILED:" line and sets fail=1.
in_order() {
  local name=$1 file=$2 at=0 line
  shift 2
  for text in "$@"; do
    line=$(tail -n +$((at + 1)) "$file" | grep -naF -m1 -- "$text" | cut -d: -f1)
    if [ -z "$line" ]; then echo "FAILED: $name (no \"$text\" after line $at of $file)"; fail=1; return; fi
    at=$((at + line))
  done
  echo "ok: $name"
}
