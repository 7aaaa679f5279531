# Sounds of the run folder: the speech list spoken by festival, the
# synthesised sounds and instrument notes from the recipes in media/sounds/,
# the blank recording, and the text files that go with them (the sound
# editor's list, the shipped settings, the help file). Included by
# CMakeLists.txt in this folder: RUN_DIR, MEDIA_DIR and the mkmedia target
# are set there.

find_program(FESTIVAL_EXECUTABLE festival)
find_program(SOX_EXECUTABLE sox)
set(SOUND_VOICE cmu_us_slt_arctic_hts)
find_path(SOUND_VOICE_DIR ${SOUND_VOICE} PATHS /usr/share/festival/voices/us /usr/lib/festival/voices/us
          NO_DEFAULT_PATH)
if(NOT FESTIVAL_EXECUTABLE OR NOT SOX_EXECUTABLE OR NOT SOUND_VOICE_DIR)
  message(FATAL_ERROR "The run folder's speech needs festival, its voice ${SOUND_VOICE} and sox "
                      "(Debian packages festival festvox-us-slt-hts sox): run scripts/deps.sh, "
                      "or configure with -DPLINKETT_MEDIA=OFF to build without the run folder.")
endif()

set(SOUND_WORK_DIR ${CMAKE_BINARY_DIR}/sound)
set(SOUND_RUNTIME_DIR ${SOUND_WORK_DIR}/runtime)
file(MAKE_DIRECTORY ${SOUND_RUNTIME_DIR})
file(CHMOD ${SOUND_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(SOUND_TOOL ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${SOUND_RUNTIME_DIR} $<TARGET_FILE:mkmedia>)
set(SOUND_FILES "")

# Speech: one command for the whole list (festival loads its voice once per
# process); it keeps the voice's output by text, so a changed line is the
# only one spoken again.
set(SPEECH_LIST ${MEDIA_DIR}/speech.tsv)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPEECH_LIST})
file(STRINGS ${SPEECH_LIST} speech_lines ENCODING UTF-8)
set(SPEECH_FILES "")
foreach(line IN LISTS speech_lines)
  if(line MATCHES "^[ \t]*#" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "^([^\t]+\\.wav)\t")
    message(FATAL_ERROR "media/speech.tsv: cannot read the line '${line}'")
  endif()
  list(APPEND SPEECH_FILES ${RUN_DIR}/${CMAKE_MATCH_1})
endforeach()
add_custom_command(
  OUTPUT ${SOUND_WORK_DIR}/speech.stamp
  BYPRODUCTS ${SPEECH_FILES}
  COMMAND ${SOUND_TOOL} speech ${SPEECH_LIST} ${RUN_DIR} ${SOUND_WORK_DIR}/speech
          --festival ${FESTIVAL_EXECUTABLE} --sox ${SOX_EXECUTABLE} --stamp ${SOUND_WORK_DIR}/speech.stamp
  DEPENDS ${SPEECH_LIST} mkmedia
  COMMENT "Speech from media/speech.tsv"
  USES_TERMINAL
  VERBATIM)
list(APPEND SOUND_FILES ${SOUND_WORK_DIR}/speech.stamp ${SPEECH_FILES})

# Synthesised sounds: media/sounds/NAME.txt makes NAME.wav.
file(GLOB SOUND_RECIPES CONFIGURE_DEPENDS ${MEDIA_DIR}/sounds/*.txt)
foreach(recipe IN LISTS SOUND_RECIPES)
  get_filename_component(stem ${recipe} NAME_WE)
  add_custom_command(
    OUTPUT ${RUN_DIR}/${stem}.wav
    COMMAND ${SOUND_TOOL} synth ${recipe} ${RUN_DIR}/${stem}.wav
    DEPENDS ${recipe} mkmedia
    COMMENT "Sound ${stem}.wav"
    VERBATIM)
  list(APPEND SOUND_FILES ${RUN_DIR}/${stem}.wav)
endforeach()

# Music's three instruments, 17 notes each: key00..key16 the piano,
# key17..key33 the drum, key34..key50 the funny voice.
set(instrument_first 0)
foreach(instrument piano drum voice)
  set(recipe ${MEDIA_DIR}/sounds/instruments/${instrument}.txt)
  set(outputs "")
  math(EXPR last "${instrument_first} + 16")
  foreach(k RANGE ${instrument_first} ${last})
    if(k LESS 10)
      set(k 0${k})
    endif()
    list(APPEND outputs ${RUN_DIR}/key${k}.wav)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${SOUND_TOOL} notes ${recipe} ${instrument_first} ${RUN_DIR}
    DEPENDS ${recipe} mkmedia
    COMMENT "Notes of the ${instrument}"
    VERBATIM)
  list(APPEND SOUND_FILES ${outputs})
  math(EXPR instrument_first "${instrument_first} + 17")
endforeach()

add_custom_command(
  OUTPUT ${RUN_DIR}/zzblank.wav
  COMMAND ${SOUND_TOOL} blank ${RUN_DIR}/zzblank.wav
  DEPENDS mkmedia
  COMMENT "Recording template zzblank.wav"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/pedit4.ini
  COMMAND ${SOUND_TOOL} pedit ${SPEECH_LIST} ${RUN_DIR}/pedit4.ini
  DEPENDS ${SPEECH_LIST} mkmedia
  COMMENT "Sound editor list pedit4.ini"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/plinkett4.ini
  COMMAND ${SOUND_TOOL} crlf ${MEDIA_DIR}/plinkett4.ini ${RUN_DIR}/plinkett4.ini
  DEPENDS ${MEDIA_DIR}/plinkett4.ini mkmedia
  COMMENT "Settings plinkett4.ini"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/plinkett.hlp
  COMMAND ${SOUND_TOOL} helpfile ${MEDIA_DIR}/help.txt ${RUN_DIR}/plinkett.hlp 1 12
  DEPENDS ${MEDIA_DIR}/help.txt mkmedia
  COMMENT "Help file plinkett.hlp"
  VERBATIM)
list(APPEND SOUND_FILES ${RUN_DIR}/zzblank.wav ${RUN_DIR}/pedit4.ini ${RUN_DIR}/plinkett4.ini ${RUN_DIR}/plinkett.hlp)

list(APPEND RUN_FILES ${SOUND_FILES})
