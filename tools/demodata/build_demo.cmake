# Builds the demo data folder from data/demo/packages.txt (and copies default_input.ini):
#   cmake -DSOURCE=<data/demo> -DWORK=<scratch folder> -DOUT=<data folder> -DKDFPACK=<tool>
#         -DMISSIONTABLE=<tool> -P build_demo.cmake
# -DDROP=<name;name...> leaves those packages out (the tests' damaged copies).
# -DVXBMOVIE=<tool> writes the UI movies, -DCINEFILE=<tool> the cinema files, -DCUESHEET=<tool>
# the sound banks and -DASSETIMPORT=<tool> the packs of PNG textures; by default the vxbmovie,
# cinefile, cuesheet and assetimport beside kdfpack's folder.
# -DESPEAK=<espeak-ng> speaks the radio lines (default: espeak-ng when installed, else tones).
# Each package becomes a folder tree (folders are nested packages, files data items, in name
# order) that kdfpack packs into the content pack "datapack.bin"; kdfpack then stores that in
# the split archive "datafile.kdf", where the game's main-pack mount finds it.
cmake_policy(SET CMP0057 NEW)
foreach(v SOURCE WORK OUT KDFPACK MISSIONTABLE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "build_demo.cmake: ${v} is not set")
  endif()
endforeach()

# missiontable(ARG...): runs missiontable with the arguments; a failure stops the build.
function(missiontable)
  execute_process(COMMAND "${MISSIONTABLE}" ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "missiontable ${ARGV0} failed (${rc})")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/packages" "${WORK}/gen" "${OUT}")
# The default input bindings lie loose in the working folder.
configure_file("${SOURCE}/default_input.ini" "${OUT}/default_input.ini" COPYONLY)

# Texture packs from text: NAME.qtxr.txt gives the items NAME.qtxr (the pack) and NAME.qtxd
# (its image block), which @NAME.qtxr and @NAME.qtxd name.
file(GLOB qtxr_texts "${SOURCE}/*.qtxr.txt")
foreach(t IN LISTS qtxr_texts)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".qtxr.txt" "" base "${n}")
  execute_process(COMMAND "${KDFPACK}" --qtxr "${WORK}/gen/${base}.qtxr" "${WORK}/gen/${base}.qtxd" "${t}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kdfpack --qtxr ${n} failed (${rc})")
  endif()
endforeach()

# Texture packs from PNG files: NAME.textures.txt (one texture a line, 'ID FILE FORMAT [LEVELS]',
# the files beside it) gives NAME.qtxr and NAME.qtxd through assetimport --textures.
if(NOT DEFINED ASSETIMPORT)
  get_filename_component(tools "${KDFPACK}" DIRECTORY)
  set(ASSETIMPORT "${tools}/../assets/assetimport")
endif()
file(GLOB texture_lists "${SOURCE}/*.textures.txt")
foreach(t IN LISTS texture_lists)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".textures.txt" "" base "${n}")
  execute_process(COMMAND "${ASSETIMPORT}" --textures "${t}" "${WORK}/gen/${base}.qtxr" "${WORK}/gen/${base}.qtxd"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "assetimport --textures ${n} failed (${rc})")
  endif()
endforeach()

# The map's terrain from assets/terrain.txt (a 16-bit height PNG, a colour PNG, a tile atlas PNG):
# the items terrain_height_index, terrain_heights, terrain_tile_index, terrain_tiles and the atlas
# pack terrain_atlas.qtxr with terrain_atlas.qtxd, through assetimport --terrain.
if(EXISTS "${SOURCE}/assets/terrain.txt")
  execute_process(COMMAND "${ASSETIMPORT}" --terrain "${SOURCE}/assets/terrain.txt" "${WORK}/gen/terrain"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "assetimport --terrain assets/terrain.txt failed (${rc})")
  endif()
endif()

# Shader packs from text: NAME.qsxr.txt gives the item NAME.qsxr (@NAME.qsxr names it).
file(GLOB qsxr_texts "${SOURCE}/*.qsxr.txt")
foreach(t IN LISTS qsxr_texts)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".qsxr.txt" "" base "${n}")
  execute_process(COMMAND "${KDFPACK}" --qsxr "${WORK}/gen/${base}.qsxr" "${t}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kdfpack --qsxr ${n} failed (${rc})")
  endif()
endforeach()
# The mission table from missions.txt gives the item missions.bin.
execute_process(COMMAND "${MISSIONTABLE}" "${SOURCE}/missions.txt" "${WORK}/gen/missions.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable failed (${rc})")
endif()
# The aircraft table from aircraft.txt gives the item aircraft.bin.
execute_process(COMMAND "${MISSIONTABLE}" --aircraft "${SOURCE}/aircraft.txt" "${WORK}/gen/aircraft.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --aircraft failed (${rc})")
endif()
# The movie pack from movies.txt lies loose in the data folder as "target/DATA20.PAC".
file(MAKE_DIRECTORY "${OUT}/target")
execute_process(COMMAND "${MISSIONTABLE}" --movies "${SOURCE}/movies.txt" "${OUT}/target/DATA20.PAC" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --movies failed (${rc})")
endif()
# The mission parameter tree from mission_tree.txt gives the item mission_tree.bin.
execute_process(COMMAND "${MISSIONTABLE}" --tree "${SOURCE}/mission_tree.txt" "${WORK}/gen/mission_tree.bin"
                        "${SOURCE}/models.txt" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --tree failed (${rc})")
endif()
# Campaign mission 2's tree from strike_tree.txt gives the item strike_tree.bin.
missiontable(--tree "${SOURCE}/strike_tree.txt" "${WORK}/gen/strike_tree.bin" "${SOURCE}/strike_models.txt")
# The online room's mission tree from online_tree.txt gives the item online_tree.bin.
missiontable(--tree "${SOURCE}/online_tree.txt" "${WORK}/gen/online_tree.bin")
# The online team room's mission tree from team_tree.txt gives the item team_tree.bin.
missiontable(--tree "${SOURCE}/team_tree.txt" "${WORK}/gen/team_tree.bin")
# The tutorial mission's tree from tutorial_tree.txt gives the item tutorial_tree.bin.
missiontable(--tree "${SOURCE}/tutorial_tree.txt" "${WORK}/gen/tutorial_tree.bin" "${SOURCE}/models.txt")
# The helicopter mission's tree from heli_tree.txt (over the strike's model set) gives the item
# heli_tree.bin.
missiontable(--tree "${SOURCE}/heli_tree.txt" "${WORK}/gen/heli_tree.bin" "${SOURCE}/strike_models.txt")
# Its flight paths from strike_paths.txt give the items strike_paths.bin and strike_path_keys.bin.
missiontable(--paths "${SOURCE}/strike_paths.txt" "${WORK}/gen/strike_paths.bin" "${WORK}/gen/strike_path_keys.bin")
# The demo aircraft's flight record (the default record, layout B) gives the item flight_3.bin.
execute_process(COMMAND "${MISSIONTABLE}" --flight "${WORK}/gen/flight_3.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --flight failed (${rc})")
endif()
# The mission's HUD layout: the folder gen/hud_ui (a package holding the layout package).
# With the terrain's radar square (its "radar" line), the radar's map image goes into it too.
set(radar_map "")
if(EXISTS "${WORK}/gen/terrain_radar.qtxr")
  set(radar_map "${WORK}/gen/terrain_radar.qtxr" "${WORK}/gen/terrain_radar.qtxd")
endif()
execute_process(COMMAND "${MISSIONTABLE}" --hud "${WORK}/gen/hud_ui" ${radar_map} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --hud failed (${rc})")
endif()
# The screens' UI data (font package, text table, styles): the first entry of each UI data
# package whose movies draw texts (the start-up, title, aircraft-select, game and online data); the movies of
# ui_movies.txt follow it. Each screen's mode loads its own package and drops the others'.
foreach(folder ui_startup ui_title ui_acselect ui_game ui_online)
  missiontable(--ui "${WORK}/gen/${folder}/00")
endforeach()
# The mission's radio set and talker table from radio.txt give the items radio_set.bin and
# radio_talkers.bin (mission package items 21 and 25).
execute_process(COMMAND "${MISSIONTABLE}" --radio "${SOURCE}/radio.txt" "${WORK}/gen/radio_set.bin"
                        "${WORK}/gen/radio_talkers.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --radio failed (${rc})")
endif()

# Campaign mission 2's radio set and talker table from strike_radio.txt.
missiontable(--radio "${SOURCE}/strike_radio.txt" "${WORK}/gen/strike_radio_set.bin" "${WORK}/gen/strike_radio_talkers.bin")

# The player-side weapon tuning record from arms_tuning.txt gives the item arms_tuning.bin (item 0
# of the tuning package).
execute_process(COMMAND "${MISSIONTABLE}" --tuning "${SOURCE}/arms_tuning.txt" "${WORK}/gen/arms_tuning.bin"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --tuning failed (${rc})")
endif()

# The mission's model set from models.txt: the folder gen/models (mission package item 4), and its
# texture package (its set_textures list): the folder gen/models_textures (item 5).
execute_process(COMMAND "${MISSIONTABLE}" --models "${SOURCE}/models.txt" "${WORK}/gen/models"
                        "${WORK}/gen/models_textures" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --models failed (${rc})")
endif()

# Campaign mission 2's model set from strike_models.txt: the folder gen/strike_models, its texture
# package gen/strike_models_textures.
missiontable(--models "${SOURCE}/strike_models.txt" "${WORK}/gen/strike_models" "${WORK}/gen/strike_models_textures")

# The demo aircraft's model set from player_aircraft.txt: the folder gen/player_aircraft (item 0 of
# its package A; its item 00 the set's texture package).
missiontable(--aircraft-model "${SOURCE}/player_aircraft.txt" "${WORK}/gen/player_aircraft")

# The strike's mission model set from strike_mission_models.txt: the folder gen/strike_mission_models
# (item 13 of its package: the model of the mission model set's three instances).
missiontable(--aircraft-model "${SOURCE}/strike_mission_models.txt" "${WORK}/gen/strike_mission_models")

# The demo aircraft's cockpit pass gives the item cockpit_pass.bin.
execute_process(COMMAND "${MISSIONTABLE}" --cockpit "${WORK}/gen/cockpit_pass.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missiontable --cockpit failed (${rc})")
endif()
# Word files from text: NAME.words.txt gives the item NAME (little-endian 32-bit words).
file(GLOB word_texts "${SOURCE}/*.words.txt")
foreach(t IN LISTS word_texts)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".words.txt" "" base "${n}")
  execute_process(COMMAND "${KDFPACK}" --words "${WORK}/gen/${base}" "${t}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kdfpack --words ${n} failed (${rc})")
  endif()
endforeach()

# Items from text through a tool: NAME<suffix> gives the file gen/NAME<ending> (`tool text out`).
function(items_from_text suffix ending tool)
  file(GLOB texts "${SOURCE}/*${suffix}")
  foreach(t IN LISTS texts)
    get_filename_component(n "${t}" NAME)
    string(REPLACE "${suffix}" "" base "${n}")
    execute_process(COMMAND "${tool}" "${t}" "${WORK}/gen/${base}${ending}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      get_filename_component(name "${tool}" NAME)
      message(FATAL_ERROR "${name} ${n} failed (${rc})")
    endif()
  endforeach()
endfunction()

# Cinema scene and cut files from text: NAME.cine.txt gives the item NAME (cinefile's text form).
if(NOT DEFINED CINEFILE)
  get_filename_component(tools "${KDFPACK}" DIRECTORY)
  set(CINEFILE "${tools}/../cinefile/cinefile")
endif()
items_from_text(".cine.txt" "" "${CINEFILE}")

# The demo's sounds, synthesised by make_sounds.py into gen/sounds (the radio lines spoken by
# espeak-ng when -DESPEAK names it or it is installed, else tones).
if(NOT DEFINED CUESHEET)
  get_filename_component(tools "${KDFPACK}" DIRECTORY)
  set(CUESHEET "${tools}/../cuesheet/cuesheet")
endif()
if(NOT DEFINED ESPEAK)
  find_program(ESPEAK espeak-ng)
endif()
if(NOT ESPEAK)
  set(ESPEAK "")
endif()
find_program(PYTHON3 python3 REQUIRED)
get_filename_component(demodata_tools "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
execute_process(COMMAND "${PYTHON3}" "${demodata_tools}/make_sounds.py" "${WORK}/gen/sounds" "${ESPEAK}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make_sounds.py failed (${rc})")
endif()
# Sound banks from text: NAME.cues.txt gives the cue sheet NAME.cue with its sounds (cuesheet's
# text form); NAME.pac.txt the stream archive target/NAME.PAC of the data folder.
file(GLOB cue_texts "${SOURCE}/*.cues.txt")
foreach(t IN LISTS cue_texts)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".cues.txt" "" base "${n}")
  execute_process(COMMAND "${CUESHEET}" --wav "${WORK}/gen/sounds" "${t}" "${WORK}/gen/${base}.cue"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cuesheet ${n} failed (${rc})")
  endif()
endforeach()
file(GLOB pac_texts "${SOURCE}/*.pac.txt")
foreach(t IN LISTS pac_texts)
  get_filename_component(n "${t}" NAME)
  string(REPLACE ".pac.txt" "" base "${n}")
  execute_process(COMMAND "${CUESHEET}" --archive --wav "${WORK}/gen/sounds" "${t}" "${OUT}/target/${base}.PAC"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cuesheet --archive ${n} failed (${rc})")
  endif()
endforeach()

# UI movies from text: NAME.vxb.txt gives NAME.vxb; ui_movies.txt puts them into UI data
# packages (generated folders), each movie with its "VXR " header.
if(NOT DEFINED VXBMOVIE)
  get_filename_component(tools "${KDFPACK}" DIRECTORY)
  set(VXBMOVIE "${tools}/../vxbmovie/vxbmovie")
endif()
items_from_text(".vxb.txt" ".vxb" "${VXBMOVIE}")
file(STRINGS "${SOURCE}/ui_movies.txt" ui_lines)
foreach(line IN LISTS ui_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(LENGTH words n)
  if(NOT n EQUAL 5)
    message(FATAL_ERROR "ui_movies.txt: want 'FOLDER DATAID UPDATE DRAW MOVIE': ${line}")
  endif()
  list(GET words 0 folder)
  list(GET words 1 data_id)
  list(GET words 2 update)
  list(GET words 3 draw)
  list(GET words 4 movie)
  file(GLOB present LIST_DIRECTORIES true "${WORK}/gen/${folder}/*")
  list(LENGTH present slot)
  if(slot LESS 10)
    set(slot "0${slot}")
  endif()
  set(at "${WORK}/gen/${folder}/${slot}")
  file(MAKE_DIRECTORY "${at}")
  # "VXR " as a little-endian word.
  file(WRITE "${WORK}/gen/${folder}_${slot}.words.txt" "0x20525856 ${data_id} ${update} ${draw} 1 -1\n")
  execute_process(COMMAND "${KDFPACK}" --words "${at}/00" "${WORK}/gen/${folder}_${slot}.words.txt" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kdfpack --words for ${folder} failed (${rc})")
  endif()
  configure_file("${WORK}/gen/${movie}" "${at}/01" COPYONLY)
endforeach()

# The loading screen's image table: item 1 of the kept render package's UI data, after its
# movie (item 0); and the image package it names (loading_image_1 in packages.txt).
if(EXISTS "${WORK}/gen/ui_kept/01")
  message(FATAL_ERROR "ui_kept holds more than the loading movie: its item 1 is the loading-image table")
endif()
missiontable(--loading "${WORK}/gen/ui_kept/01" "${WORK}/gen/loading_image_1")

# Copies the data item @FILE (a generated file first, else one of this folder) to DEST.
function(copy_item file dest)
  if(EXISTS "${WORK}/gen/${file}")
    configure_file("${WORK}/gen/${file}" "${dest}" COPYONLY)
  else()
    configure_file("${SOURCE}/${file}" "${dest}" COPYONLY)
  endif()
endfunction()
file(STRINGS "${SOURCE}/packages.txt" lines)
set(desc "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(LENGTH words n)
  if(n LESS 3)
    message(FATAL_ERROR "packages.txt: want 'ID NUMBER NAME ITEM...': ${line}")
  endif()
  list(GET words 0 id)
  list(GET words 1 number)
  list(GET words 2 name)
  if(NOT name MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "packages.txt: bad package name '${name}'")
  endif()
  if(DEFINED DROP AND name IN_LIST DROP)
    continue()
  endif()
  set(dir "${WORK}/packages/${name}")
  file(MAKE_DIRECTORY "${dir}")
  math(EXPR last "${n} - 1")
  set(index 0)
  if(n GREATER 3)
    foreach(i RANGE 3 ${last})
      list(GET words ${i} item)
      if(index LESS 10)
        set(slot "0${index}")
      else()
        set(slot "${index}")
      endif()
      if(item STREQUAL "[]")
        file(MAKE_DIRECTORY "${dir}/${slot}")
      elseif(item STREQUAL "[[]]")
        file(MAKE_DIRECTORY "${dir}/${slot}/00")
      elseif(item MATCHES "^@([A-Za-z0-9_.]+)$")
        copy_item("${CMAKE_MATCH_1}" "${dir}/${slot}")
      elseif(item MATCHES "^{([A-Za-z0-9_]+)}$")
        # A nested package from a generated folder tree.
        file(COPY "${WORK}/gen/${CMAKE_MATCH_1}/" DESTINATION "${dir}/${slot}")
      elseif(item MATCHES "^\\[(@@?[A-Za-z0-9_.]+(,@@?[A-Za-z0-9_.]+)*)\\]$")
        # A nested package of data items.
        file(MAKE_DIRECTORY "${dir}/${slot}")
        string(REPLACE "," ";" subs "${CMAKE_MATCH_1}")
        set(sub 0)
        foreach(s IN LISTS subs)
          if(sub LESS 10)
            set(at "${dir}/${slot}/0${sub}")
          else()
            set(at "${dir}/${slot}/${sub}")
          endif()
          if(s MATCHES "^@@(.+)$")
            # A nested package holding one texture pack package.
            file(MAKE_DIRECTORY "${at}/00")
            copy_item("${CMAKE_MATCH_1}.qtxr" "${at}/00/00")
            copy_item("${CMAKE_MATCH_1}.qtxd" "${at}/00/01")
          else()
            string(SUBSTRING "${s}" 1 -1 f)
            copy_item("${f}" "${at}")
          endif()
          math(EXPR sub "${sub} + 1")
        endforeach()
      else()
        message(FATAL_ERROR "packages.txt: bad item '${item}' of ${name}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  string(APPEND desc "packed ${id} ${number} packages/${name}\n")
endforeach()
file(WRITE "${WORK}/datapack.txt" "${desc}")

execute_process(COMMAND "${KDFPACK}" --dpl "${WORK}/datapack.bin" "${WORK}/datapack.txt" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kdfpack --dpl failed (${rc})")
endif()
execute_process(COMMAND "${KDFPACK}" "${OUT}/datafile.kdf" "datapack.bin=${WORK}/datapack.bin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kdfpack failed (${rc})")
endif()
