#!/usr/bin/env bash
# Boots the real orv7 headless on the demo data folder (in a copy, with HOME and the runtime
# folder in a temporary folder): once to the title screen, once with a scripted menu that
# walks to the aircraft viewer and back, once with a device loss, and once quitting while the
# "Init" worker loads.
set -u
. "$(dirname "$0")/log_checks.sh"
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
work=$(mktemp -d /tmp/orv7-boot-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents/VESKO" "$work/run" "$work/data"
cp -r "$data"/. "$work/data"/
cd "$work/data"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset ORV_D3D_UNPACED ORV_D3D_FAIL_CREATE_DEVICE ORV_STEAM_INIT_FAIL ORV_UI_SCRIPT ORV_DIALOG_SCRIPT
fail=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}

# Runs that must reach a screen close a set number of frames after the screen's line
# (ORV_SIM_CLOSE_AT), however many frames loading took; the time-out only guards against a hang.
# To the title: Init, its worker under Startup, then the press-start screen.
ORV_SIM_CLOSE_AT="movie 101000 loaded+120" ORV_D3D_CALL_LOG="$work/calls.log" "$orv7" 2>"$work/title.log"
check "title run exits 0" 0 $?
# The GPU layer: set up after the shaders, its layers reserved by the worker, reset once by the
# worker and then after every parity toggle, and its start-up states on the device.
in_order "GPU layer initialised after the shaders" "$work/title.log" "CModeInit: shader pack 0:" \
  "VirtualGPU: initialised, shader table of 850 entries" "Init worker: 4768 layer slots reserved"
resets=$(sed -n 's/^Main loop: \([0-9]*\) parity toggles with layers, layered draw callback reset \([0-9]*\) times$/\1 \2/p' \
  "$work/title.log")
read -r toggles nresets <<<"${resets:-0 0}"
check "layers reset after every parity toggle" "$((toggles + 1))" "$nresets"
[ "$toggles" -gt 0 ]
check "frames rendered with layers" 0 $?
in_order "start-up states reach the device" "$work/calls.log" "SetRenderState 16 0x00000000" \
  "SetRenderState 155 0x00000000"
in_order "demo shaders created and linked" "$work/title.log" "QX::Shader: 618 vertex declarations" \
  "CModeInit: shader pack 0: 8 shaders, 8 apply records" "CModeInit: shader pack 1: 9 shaders, 9 apply records" \
  "CModeInit: shader pack 2: 49 shaders, 49 apply records" "QxShaderLinkApplyTable: 66 apply records, 9 constants"
in_order "boot reaches the title" "$work/title.log" 'entered mode "Init"' 'entered mode "Startup"' \
  "Init worker: loading the common packages" "Init worker: map environment set created" \
  "Init worker: done, 6 of 6 packages loaded" 'entered mode "MainMenuStart"' "movie 101000 loaded" "process exit 0"
# The press-start movie draws through its renderer into the UI's group on the device: in the last
# frame's group, its three fills (12-byte vertices) and the prompt's 18 glyph quads (16-byte
# vertices, "PRESS START BUTTON").
ui_draws=$(awk '/^D3DPERF_BeginEvent 0xFFFFFFFF UI$/ {n12 = 0; n16 = 0; in_ui = 1; next}
  in_ui && /^D3DPERF_EndEvent/ {last = n12 " " n16; in_ui = 0}
  in_ui && /^DrawPrimitiveUP 4 2 12$/ {n12++}
  in_ui && /^DrawPrimitiveUP 4 2 16$/ {n16++}
  END {print last}' "$work/calls.log")
check "the title's movie draws its fills and prompt glyphs in the UI's group" "3 18" "$ui_draws"
# The screens are movies: the start-up movie reports by itself; without a press the press-start
# movie waits, and a pad pressing Start (the window's clock) leaves it for the top menu.
in_order "the start-up movie reports by itself" "$work/title.log" "movie 100000 loaded" "movie 100000 reports 0" \
  'entered mode "MainMenuStart"' "movie 101000 loaded"
grep -qF "movie 101000 reports" "$work/title.log"
check "the press-start movie waits for Start" 1 $?
# Start is pressed every 30 frames until the time-out, so a press comes whenever the screen does.
presses=$(for f in $(seq 30 30 30000); do printf '%d@0:0x10;%d@0:0;' "$f" $((f + 4)); done)
ORV_XINPUT_SCRIPT="${presses%;}" ORV_XINPUT_SCRIPT_CLOCK=window ORV_SIM_CLOSE_AT="movie 2000 loaded+10" "$orv7" \
  2>"$work/start.log"
check "Start run exits 0" 0 $?
in_order "Start leaves the press-start movie for the top menu" "$work/start.log" "movie 100000 reports 0" \
  "movie 101000 loaded" "movie 101000 reports 1" "movie 2000 loaded"
in_order "the Init worker loads the cinema-information table" "$work/title.log" \
  "Init worker: loading the common packages" "Init worker: cinema information: 6 records" \
  "Init worker: done, 6 of 6 packages loaded"
in_order "the Init worker builds the camera passes" "$work/title.log" "Init worker: loading the common packages" \
  "Init worker: 8 camera passes" "Init worker: done, 6 of 6 packages loaded"
in_order "the Init worker loads the skill lists and the level and unlock tables" "$work/title.log" \
  "Init worker: loading the common packages" "Init worker: skill table: 2 skills, ids 1 to 2" \
  "Init worker: progression tables: 10 levels, 2 unlocks" "Init worker: done, 6 of 6 packages loaded"
in_order "the Init worker attaches the aircraft table" "$work/title.log" "Init worker: loading the common packages" \
  "Init worker: aircraft table: 3 records" "Init worker: done, 6 of 6 packages loaded"
in_order "the Init worker loads the manoeuvre table (the helicopter's two evasions)" "$work/title.log" \
  "Init worker: loading the common packages" "Init worker: 2 manoeuvres" "Init worker: done, 6 of 6 packages loaded"
in_order "the Init worker creates the effect bridge and loads the effect data" "$work/title.log" \
  "Init worker: loading the common packages" \
  "Init worker: demo effect pool created, 2048 entries" \
  "Init worker: effect bridge created, 19 definitions, 1 composites, 10 load steps" \
  "Init worker: done, 6 of 6 packages loaded"

# Press start, top-menu choice 4 (the aircraft viewer), then leave the viewer. The viewer's
# hangar starts: its cinema ("cd_hangar") makes the hangar's object from its scene, the hangar
# package's script runs with its "OnInit", and the hangar winds down (ending the script) before
# the viewer is left.
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=4,3000/5=1" \
  ORV_SIM_CLOSE_AT='entered mode "MainMenuReturn";movie 2000 loaded+10' "$orv7" 2>"$work/viewer.log"
check "viewer run exits 0" 0 $?
in_order "title to the aircraft viewer and back" "$work/viewer.log" 'entered mode "MainMenuStart"' \
  "movie 2000 loaded" 'entered mode "AircraftViewer"' "movie 3000 loaded" \
  "hangar: the hangar's script runs; its OnInit was called" "hangar: the hangar scene made 1 objects" \
  "hangar: the hangar's script ended" 'entered mode "MainMenuReturn"' "movie 2000 loaded" "process exit 0"

# The viewer kept open until the frames run out: its hangar makes the hangar's object and the
# aircraft of the viewer's record (0: no aircraft is chosen yet) and puts it on the stand.
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=4" ORV_SIM_CLOSE_AT="stands in the hangar+30" "$orv7" 2>"$work/viewer-stay.log"
check "viewer stay run exits 0" 0 $?
in_order "the viewer's hangar shows its aircraft" "$work/viewer-stay.log" 'entered mode "AircraftViewer"' \
  "hangar: the hangar scene made 1 objects" "hangar: player 1's aircraft 0x00000000 stands in the hangar" \
  "process exit 0"

# The top menu's movie sends the options screen's quit message: the run ends well before its
# frames run out.
ORV_UI_SCRIPT="100000=0,101000=1,2000!10030" ORV_SIM_FRAMES=100000 "$orv7" 2>"$work/settings-quit.log"
check "settings quit run exits 0" 0 $?
in_order "the settings controller quits the game" "$work/settings-quit.log" "movie 2000 loaded" \
  "movie 2000 sends message 10030" "process exit 0"

# New campaign from the top menu: through the check points, cut-scenes and aircraft selection
# to campaign mission 1 with the demo aircraft, which plays until the frames run out.
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=2" ORV_SIM_CLOSE_AT='entered mode "CampaignGame"+120' \
  ORV_D3D_CALL_LOG="$work/campaign_calls.log" "$orv7" \
  2>"$work/campaign.log"
check "campaign run exits 0" 0 $?
# The mission's frames run the render pass's sequence: the game surface's targets 3, 5, 6, 9, 7,
# 8, 10, 11 and 12 (textures 20, 27, 23, 29, 28, 25, 30, 31 and 32) bound in turn, with their
# clears.
in_order "the mission frames bind and clear the game surface's targets" "$work/campaign_calls.log" \
  "RenderTexture = 20" "Clear flags=7 " "RenderTexture = 27" "Clear flags=1 " "RenderTexture = 23" "Clear flags=6 " \
  "RenderTexture = 29" "Clear flags=1 " "RenderTexture = 28" "RenderTexture = 25" "Clear flags=6 " \
  "RenderTexture = 30" "RenderTexture = 31" "RenderTexture = 32" "Clear flags=1 "
in_order "title to the campaign mission" "$work/campaign.log" 'entered mode "MainMenuStart"' \
  'entered mode "CampaignEntryPoint"' 'entered mode "CampaignCutScene1"' 'entered mode "CampaignCutOnlyACSel"' \
  'entered mode "ACSelectCampaign"' 'entered mode "CampaignCutScene2"' 'entered mode "LoadingCampaignGame"' \
  'entered mode "CampaignGame"' "process exit 0"
# The loading mode shows the loading screen's movie.
in_order "the loading screen shows while the mission loads" "$work/campaign.log" 'entered mode "CampaignCutScene2"' \
  "movie 100300 loaded" 'entered mode "LoadingCampaignGame"' 'entered mode "CampaignGame"'
# The line comes once, from the first render pass that runs the frame: the title's menu
# background cut-scene's, before the mission's.
in_order "the render pass runs the effect worker's frame" "$work/campaign.log" 'entered mode "MainMenuStart"' \
  "CEffect: the worker's frame runs in slots 4 to 8" 'entered mode "CampaignGame"' "process exit 0"
if grep -qF 'entered mode "InterruptShiftDLCLoadError"' "$work/campaign.log"; then
  echo "FAILED: the campaign mission took the content-load error route"; cat "$work/campaign.log"; fail=1
fi
# Free mission from the top menu: no aircraft is chosen (the selection screen reports no
# choice), so the load fails, the content-load error's question (222; the save the earlier runs
# made is loaded, so it is the only dialog) is answered and the run goes back to the menu.
ORV_UI_SCRIPT="100000=0,101000=1,2000/5=5,7000/5=2" ORV_DIALOG_SCRIPT="222=1" \
  ORV_SIM_CLOSE_AT='entered mode "MainMenuReturn"+10' "$orv7" 2>"$work/free.log"
check "free-mission run exits 0" 0 $?
in_order "title to the free mission and back" "$work/free.log" 'entered mode "MainMenuStart"' \
  'entered mode "FreeMissionEntryPoint"' 'entered mode "ACSelectFreeMission"' 'entered mode "LoadingFreeMissionGame"' \
  'entered mode "FreeMissionGame"' "save-load: dialog 222 answered 1" 'entered mode "InterruptShiftDLCLoadError"' \
  'entered mode "MainMenuReturn"' "process exit 0"

# The demo textures are created, and the frame buffer stays render texture -16 across a device
# loss: released before the reset, made again after it, while the managed textures stay.
# The loss comes 60 frames into the title's press-start screen and the run closes 60 frames after
# the frame buffer is made again, however many frames loading took.
ORV_D3D_LOSE_DEVICE='60:3@entered mode "MainMenuStart"' ORV_SIM_CLOSE_AT="Device lost!;render texture -16+60" \
  ORV_D3D_CALL_LOG="$work/loss_calls.log" "$orv7" 2>"$work/loss.log"
check "device-loss run exits 0" 0 $?
# The render pass's targets are released with the device and made again after its reset: the
# frames bind target 3's texture before and after.
in_order "the game surface's targets come back after the reset" "$work/loss_calls.log" "RenderTexture = 20" \
  "Reset " "RenderTexture = 20"
in_order "demo textures created" "$work/loss.log" "Init worker: loading the common packages" \
  "Init worker: common texture pack: 5 textures, group 48 holds " "process exit 0"
# Group 48 also holds the post chain's seven curve textures (the colour lookup and six curves)
# as the apply state makes them; the worker may create its five before, between or after.
held=$(grep -F -m1 "Init worker: common texture pack: 5 textures, group 48 holds " "$work/loss.log" | sed 's/.*holds //')
if [ -n "$held" ] && [ "$held" -ge 5 ] 2>/dev/null && [ "$held" -le 12 ]; then
  echo "ok: group 48 holds the pack's textures and the curve textures"
else
  echo "FAILED: group 48 holds $held textures (5 to 12 expected)"; fail=1
fi
in_order "-16 kept across the loss" "$work/loss.log" "QX::System: frame buffer is render texture -16" \
  "[d3d9] device lost after" "Releasing resources" "[d3d9] device reset after loss" \
  "QX::System: frame buffer is render texture -16" "process exit 0"

# The window closes while the worker still loads: shutdown waits for its whole run. The close
# comes the frame after the worker's first step, and the worker is held before its next step
# until the close, so the close falls inside the worker's run on every machine and load.
ORV_D3D_UNPACED=1 ORV_SIM_CLOSE_AT="Init worker: loading the common packages" \
  ORV_SIM_HOLD="Init worker: cinema information" "$orv7" 2>"$work/quit.log"
check "early quit exits 0" 0 $?
in_order "shutdown waits for the Init worker" "$work/quit.log" "Init worker: loading the common packages" \
  'after "Init worker: loading the common packages": closing the window' "Init worker: cinema information" \
  "Init worker: done, 6 of 6 packages loaded" "process exit 0"

# The title with the reference rasterizer on an 800x600 display: every 10th frame written as a
# PNG and the window closed 150 frames after the press-start movie loaded, so the last frame
# written shows the press-start movie (the field, the band and the prompt bar with its text)
# however many frames loading took; the screen holds still, so a second run's last frame has
# the same bytes. Every built-in and demo shader is decoded into a program.
for r in a b; do
  ORV_D3D_DISPLAY_MODE=800x600@60 ORV_WIN32_DESKTOP=800x600 ORV_SIM_CLOSE_AT="movie 101000 loaded+150" \
  ORV_D3D_FRAMES="$(seq -s, 10 10 30000)" ORV_D3D_FRAMES_DIR="$work/frames-$r" ORV_D3D_CALL_LOG="$work/ref-$r.log" \
    "$orv7" 2>"$work/ref-$r.err"
  check "reference title run $r exits 0" 0 $?
done
last_a=$(ls "$work/frames-a" | sort | tail -1)
last_b=$(ls "$work/frames-b" | sort | tail -1)
in_order "the title frame is written" "$work/ref-a.err" "movie 101000 loaded" \
  "[d3d9] frame $((10#$(echo "${last_a:-frame_0}" | tr -dc 0-9))) written to $work/frames-a/$last_a"
check "the title frame is a PNG file" "89504e47" "$(head -c4 "$work/frames-a/$last_a" | od -An -tx1 | tr -d ' \n')"
cmp -s "$work/frames-a/$last_a" "$work/frames-b/$last_b"
check "two runs write the same frame" 0 $?
check "the title frame shows the press-start screen" "15 23 47|199 119 39|239 239 239|15 23 47" \
  "$(python3 "$(dirname "$0")/png_pixels.py" "$work/frames-a/$last_a" 400,150 400,262 400,406 100,406 |
     paste -sd'|')"
# The prompt's text ("PRESS START BUTTON" in the demo font) in the field's colour, centred on the
# bar (300 to 499 by 400 to 411: the 4:3 display letterboxes the UI).
check "the press-start prompt shows its text" "334 402 466 409" \
  "$(python3 "$(dirname "$0")/png_pixels.py" "$work/frames-a/$last_a" 300,400-500,412@15,23,47)"
check "every shader has a program" 0 "$(grep -c 'no program' "$work/ref-a.log")"

exit $fail
