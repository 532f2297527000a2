# Sourced by the scripts that run the real orv7 and read its log (they set fail=0 first).
# in_order <name> <file> <text>...: each text appears in the file, in this order; else the check
# fails (fail=1) and the file is shown.
in_order() {
  local name=$1 file=$2 at=0 line
  shift 2
  for text in "$@"; do
    line=$(tail -n +$((at + 1)) "$file" | grep -nF -m1 -- "$text" | cut -d: -f1)
    if [ -z "$line" ]; then echo "FAILED: $name (no \"$text\" after line $at of $file)"; cat "$file"; fail=1; return; fi
    at=$((at + line))
  done
  echo "ok: $name"
}
