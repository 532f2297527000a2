# Sourced by the scripts that keep frames of the reference rasterizer (ORV_D3D_FRAMES).
# frames_written <log>: how many frames the run's log (its standard error) says were written.
frames_written() { grep -ac '^\[d3d9\] frame [0-9]* written to ' "$1" 2>/dev/null; }
# keep_frame <log> <index> <destination>: copies the index-th frame written (counted from 1) to
# <destination>.png and writes its file name into <destination>.txt; fails when there is none.
keep_frame() {
  local frame
  frame=$(sed -n 's/^\[d3d9\] frame [0-9]* written to //p' "$1" | sed -n "${2}p")
  [ -n "$frame" ] && [ -f "$frame" ] || return 1
  cp "$frame" "$3.png"
  basename "$frame" >"$3.txt"
}
# keep_entry <log> <entry> <destination>: as keep_frame, the frame the device wrote for an entry
# "TEXT+N" of ORV_D3D_FRAMES (its line '[d3d9] frame F written for "TEXT+N"').
keep_entry() {
  local n frame
  n=$(grep -aF "] frame " "$1" | grep -aF " written for \"$2\"" | head -1 | awk '{print $3}')
  [ -n "$n" ] || return 1
  frame=$(sed -n "s/^\[d3d9\] frame $n written to //p" "$1" | head -1)
  [ -n "$frame" ] && [ -f "$frame" ] || return 1
  cp "$frame" "$3.png"
  basename "$frame" >"$3.txt"
}
