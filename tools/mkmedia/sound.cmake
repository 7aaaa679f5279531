# Sounds of the run folder: the speech list spoken by festival, the
# recorded sounds of media/recorded.tsv, the synthesised and the sampled
# (SoundFont) sounds and instrument notes from the recipes in media/sounds/,
# the blank recording, the licences of the recordings and the samples, and
# the text files that go with them (the sound editor's list, the shipped
# settings, the help file). Included by CMakeLists.txt in this folder:
# RUN_DIR, MEDIA_DIR, the mkmedia target and MKMEDIA_TOOL are set there.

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

# The sampled instruments: fluidsynth plays them from a General MIDI SoundFont.
find_program(FLUIDSYNTH_EXECUTABLE fluidsynth)
set(PLINKETT_SOUNDFONT /usr/share/sounds/sf3/MuseScore_General_Lite.sf3 CACHE FILEPATH
    "General MIDI SoundFont the instruments are played from (Debian package musescore-general-soundfont-small)")
set(SOUNDFONT_PACKAGE musescore-general-soundfont-small)
set(PLINKETT_SOUNDFONT_LICENSE /usr/share/doc/${SOUNDFONT_PACKAGE}/copyright CACHE FILEPATH
    "The licence of PLINKETT_SOUNDFONT, shipped beside the notes played from it")
set(missing "")
if(NOT FLUIDSYNTH_EXECUTABLE)
  list(APPEND missing "fluidsynth (Debian package fluidsynth)")
endif()
if(NOT EXISTS ${PLINKETT_SOUNDFONT})
  list(APPEND missing "the SoundFont ${PLINKETT_SOUNDFONT} (Debian package ${SOUNDFONT_PACKAGE})")
endif()
if(NOT EXISTS ${PLINKETT_SOUNDFONT_LICENSE})
  list(APPEND missing "its licence ${PLINKETT_SOUNDFONT_LICENSE} (Debian package ${SOUNDFONT_PACKAGE})")
endif()
# The full texts of the GPL, the licences of the recorded sounds.
foreach(version 2 3)
  set(GPL${version}_TEXT /usr/share/common-licenses/GPL-${version})
  if(NOT EXISTS ${GPL${version}_TEXT})
    list(APPEND missing "the text of the GPL ${GPL${version}_TEXT} (Debian package base-files)")
  endif()
endforeach()
if(missing)
  list(JOIN missing " and " missing)
  message(FATAL_ERROR "The run folder's instruments are played from a SoundFont, and these are missing: ${missing}; "
                      "run scripts/deps.sh, set PLINKETT_SOUNDFONT to another General MIDI SoundFont, or "
                      "configure with -DPLINKETT_MEDIA=OFF to build without the run folder.")
endif()
# The recorded sounds: Ogg Vorbis files decoded by sox, taken out of Debian
# packages that are downloaded (once, into PLINKETT_DOWNLOAD_DIR) but never installed.
execute_process(COMMAND ${SOX_EXECUTABLE} -h OUTPUT_VARIABLE sox_help ERROR_QUIET)
find_program(APT_GET_EXECUTABLE apt-get)
find_program(DPKG_DEB_EXECUTABLE dpkg-deb)
find_program(TAR_EXECUTABLE tar)
set(PLINKETT_DOWNLOAD_DIR ${CMAKE_BINARY_DIR}/downloads CACHE PATH
    "Where the Debian packages of the recorded sounds are kept once downloaded (share it between build trees)")
if(NOT sox_help MATCHES "vorbis")
  message(FATAL_ERROR "sox cannot read Ogg Vorbis, the format of the recorded sounds (Debian package "
                      "libsox-fmt-base): run scripts/deps.sh.")
endif()
if(NOT APT_GET_EXECUTABLE OR NOT DPKG_DEB_EXECUTABLE OR NOT TAR_EXECUTABLE)
  message(FATAL_ERROR "The recorded sounds are taken out of Debian packages with apt-get download, dpkg-deb "
                      "and tar, which are not all here.")
endif()

set(SOUND_WORK_DIR ${CMAKE_BINARY_DIR}/sound)
file(MAKE_DIRECTORY ${SOUND_WORK_DIR})
set(SOUND_FILES "")

# Speech: one command for the whole list (festival loads its voice once per
# process); it keeps the voice's output by text, so a changed line is the
# only one spoken again. The files a recording is taken for (media/recorded.tsv)
# are spoken into a folder of their own, to stand in for the recording when
# its package cannot be had.
set(SPEECH_LIST ${MEDIA_DIR}/speech.tsv)
set(RECORDED_LIST ${MEDIA_DIR}/recorded.tsv)
set(SPEECH_FALLBACK_DIR ${SOUND_WORK_DIR}/speech/fallback)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPEECH_LIST} ${RECORDED_LIST})
# media/recorded.tsv, read once: the wave files it makes (in order, each
# once), each file's sources and packages, and the files to take out of each
# package.
read_media_list(${RECORDED_LIST} recorded_lines)
set(RECORDED_WAVES "")
set(RECORDED_PACKAGES "")
set(NEEDED_PACKAGES "")
foreach(line IN LISTS recorded_lines)
  if(NOT line MATCHES "^([A-Za-z0-9_]+\\.wav)\t([a-z0-9.+-]+)\t([^\t]+)\t([0-9.]+)\t([0-9.]+|-)\t(-?[0-9.]+|speech)\t(ticks|-)\t")
    message(FATAL_ERROR "media/recorded.tsv: cannot read the line '${line}'")
  endif()
  set(wav ${CMAKE_MATCH_1})
  set(package ${CMAKE_MATCH_2})
  set(member ${CMAKE_MATCH_3})
  set(source "${SOUND_WORK_DIR}/packages/${package}/${member}|${CMAKE_MATCH_4}|${CMAKE_MATCH_5}|${CMAKE_MATCH_6}|${CMAKE_MATCH_7}")
  # A member of a Qt resource file is "FILE.rcc:/path": the .rcc is unpacked.
  string(REGEX REPLACE "\\.rcc:/.*$" ".rcc" file_in_package "${member}")
  if(NOT package IN_LIST RECORDED_PACKAGES)
    list(APPEND RECORDED_PACKAGES ${package})
    set(package_files_${package} usr/share/doc/${package}/copyright)
  endif()
  if(NOT file_in_package IN_LIST package_files_${package})
    list(APPEND package_files_${package} ${file_in_package})
  endif()
  list(APPEND RECORDED_WAVES ${wav})
  list(APPEND sources_${wav} "${source}")
  list(APPEND packages_${wav} ${package})
endforeach()
list(REMOVE_DUPLICATES RECORDED_WAVES)
read_media_list(${SPEECH_LIST} speech_lines)
set(SPEECH_FILES "")
set(SPEECH_FALLBACKS "")
foreach(line IN LISTS speech_lines)
  if(NOT line MATCHES "^([^\t]+\\.wav)\t")
    message(FATAL_ERROR "media/speech.tsv: cannot read the line '${line}'")
  endif()
  if(CMAKE_MATCH_1 IN_LIST RECORDED_WAVES)
    list(APPEND SPEECH_FALLBACKS ${CMAKE_MATCH_1})
    list(APPEND SPEECH_FILES ${SPEECH_FALLBACK_DIR}/${CMAKE_MATCH_1})
  else()
    list(APPEND SPEECH_FILES ${RUN_DIR}/${CMAKE_MATCH_1})
  endif()
endforeach()
# The stand-ins are named to the speech command as decided here, so the
# command writes each file where the build expects it.
set(SPEECH_STAND_INS "")
if(SPEECH_FALLBACKS)
  string(REPLACE ";" "," names "${SPEECH_FALLBACKS}")
  set(SPEECH_STAND_INS --stand-ins ${names} --fallback ${SPEECH_FALLBACK_DIR})
endif()
add_custom_command(
  OUTPUT ${SOUND_WORK_DIR}/speech.stamp
  BYPRODUCTS ${SPEECH_FILES}
  COMMAND ${MKMEDIA_TOOL} speech ${SPEECH_LIST} ${RUN_DIR} ${SOUND_WORK_DIR}/speech
          --festival ${FESTIVAL_EXECUTABLE} --sox ${SOX_EXECUTABLE} --stamp ${SOUND_WORK_DIR}/speech.stamp
          ${SPEECH_STAND_INS}
  DEPENDS ${SPEECH_LIST} ${RECORDED_LIST} mkmedia
  COMMENT "Speech from media/speech.tsv"
  USES_TERMINAL
  VERBATIM)
list(APPEND SOUND_FILES ${SOUND_WORK_DIR}/speech.stamp)
foreach(f IN LISTS SPEECH_FILES)
  if(f MATCHES "^${RUN_DIR}/")
    list(APPEND SOUND_FILES ${f})
  endif()
endforeach()

# Recorded sounds: media/recorded.tsv names, for each wave file, a recording
# in a Debian package and the stretch of it to keep; a file listed more than
# once takes the first recording whose package could be had, and a spoken
# file falls back on the voice. A package every one of whose recordings has
# such a stand-in may be missing; the others are needed.
foreach(wav IN LISTS RECORDED_WAVES)
  set(depends "")
  foreach(package IN LISTS packages_${wav})
    list(APPEND depends ${SOUND_WORK_DIR}/packages/${package}.stamp)
  endforeach()
  list(GET packages_${wav} -1 last)
  if(wav IN_LIST SPEECH_FALLBACKS)
    list(APPEND sources_${wav} "${SPEECH_FALLBACK_DIR}/${wav}|0|-|asis")
    list(APPEND depends ${SOUND_WORK_DIR}/speech.stamp)
  elseif(NOT last IN_LIST NEEDED_PACKAGES)
    list(APPEND NEEDED_PACKAGES ${last})
  endif()
  set(source_options "")
  foreach(source IN LISTS sources_${wav})
    list(APPEND source_options --source "${source}")
  endforeach()
  add_custom_command(
    OUTPUT ${RUN_DIR}/${wav}
    COMMAND ${MKMEDIA_TOOL} recorded ${RUN_DIR}/${wav} --sox ${SOX_EXECUTABLE} --work ${SOUND_WORK_DIR}/tmp
            ${source_options}
    DEPENDS ${depends} mkmedia
    COMMENT "Recorded sound ${wav}"
    VERBATIM)
  list(APPEND SOUND_FILES ${RUN_DIR}/${wav})
endforeach()
foreach(package IN LISTS RECORDED_PACKAGES)
  set(unpacked ${SOUND_WORK_DIR}/packages/${package})
  set(optional ON)
  if(package IN_LIST NEEDED_PACKAGES)
    set(optional OFF)
  endif()
  if(NOT EXISTS ${unpacked}.stamp AND NOT optional)
    file(GLOB cached ${PLINKETT_DOWNLOAD_DIR}/${package}_*.deb)
    if(NOT cached)
      execute_process(COMMAND apt-cache show --no-all-versions ${package} RESULT_VARIABLE known
                      OUTPUT_QUIET ERROR_QUIET)
      if(NOT known EQUAL 0)
        message(FATAL_ERROR "The recorded sounds come from the Debian package ${package}, which apt does not "
                            "know here: run apt-get update, or put its .deb into ${PLINKETT_DOWNLOAD_DIR}.")
      endif()
    endif()
  endif()
  # The files to unpack, '|'-separated: a list would not survive the command line.
  string(REPLACE ";" "|" files "${package_files_${package}}")
  add_custom_command(
    OUTPUT ${unpacked}.stamp
    COMMAND ${CMAKE_COMMAND} -DPACKAGE=${package} -DCACHE_DIR=${PLINKETT_DOWNLOAD_DIR} -DOUT_DIR=${unpacked}
            -DFILES=${files} -DSTAMP=${unpacked}.stamp -DAPT_GET=${APT_GET_EXECUTABLE}
            -DDPKG_DEB=${DPKG_DEB_EXECUTABLE} -DTAR=${TAR_EXECUTABLE} -DOPTIONAL=${optional}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/sound_deb.cmake
    DEPENDS ${RECORDED_LIST} ${CMAKE_CURRENT_SOURCE_DIR}/sound_deb.cmake
    COMMENT "Recordings from the Debian package ${package}"
    VERBATIM)
  # Its licence, beside the sounds made from it (a note instead when it could not be had).
  add_custom_command(
    OUTPUT ${RUN_DIR}/LICENSE-${package}.txt
    COMMAND ${CMAKE_COMMAND} -DPACKAGE=${package} -DIN=${unpacked}/usr/share/doc/${package}/copyright
            -DOUT=${RUN_DIR}/LICENSE-${package}.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/sound_licence.cmake
    DEPENDS ${unpacked}.stamp ${CMAKE_CURRENT_SOURCE_DIR}/sound_licence.cmake
    COMMENT "Licence of ${package}"
    VERBATIM)
  list(APPEND SOUND_FILES ${RUN_DIR}/LICENSE-${package}.txt)
endforeach()

# The licences of the recordings and the samples, beside the sounds made
# from them (the credits name which is which).
foreach(version 2 3)
  add_custom_command(
    OUTPUT ${RUN_DIR}/LICENSE-GPL-${version}.txt
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GPL${version}_TEXT} ${RUN_DIR}/LICENSE-GPL-${version}.txt
    DEPENDS ${GPL${version}_TEXT}
    COMMENT "Licence text GPL-${version}"
    VERBATIM)
endforeach()
add_custom_command(
  OUTPUT ${RUN_DIR}/LICENSE-soundfont.txt
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLINKETT_SOUNDFONT_LICENSE} ${RUN_DIR}/LICENSE-soundfont.txt
  DEPENDS ${PLINKETT_SOUNDFONT_LICENSE}
  COMMENT "Licence of the SoundFont"
  VERBATIM)
list(APPEND SOUND_FILES ${RUN_DIR}/LICENSE-GPL-2.txt ${RUN_DIR}/LICENSE-GPL-3.txt ${RUN_DIR}/LICENSE-soundfont.txt)

# Synthesised and sampled sounds: media/sounds/NAME.txt makes NAME.wav.
set(SAMPLED_OPTIONS --fluidsynth ${FLUIDSYNTH_EXECUTABLE} --soundfont ${PLINKETT_SOUNDFONT} --work ${SOUND_WORK_DIR}/tmp)
file(GLOB SOUND_RECIPES CONFIGURE_DEPENDS ${MEDIA_DIR}/sounds/*.txt)
foreach(recipe IN LISTS SOUND_RECIPES)
  get_filename_component(stem ${recipe} NAME_WE)
  if(${stem}.wav IN_LIST RECORDED_WAVES)
    message(FATAL_ERROR "${stem}.wav is both recorded (media/recorded.tsv) and made from media/sounds/${stem}.txt")
  endif()
  add_custom_command(
    OUTPUT ${RUN_DIR}/${stem}.wav
    COMMAND ${MKMEDIA_TOOL} synth ${recipe} ${RUN_DIR}/${stem}.wav ${SAMPLED_OPTIONS}
    DEPENDS ${recipe} mkmedia ${PLINKETT_SOUNDFONT}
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
    COMMAND ${MKMEDIA_TOOL} notes ${recipe} ${instrument_first} ${RUN_DIR} ${SAMPLED_OPTIONS}
    DEPENDS ${recipe} mkmedia ${PLINKETT_SOUNDFONT}
    COMMENT "Notes of the ${instrument}"
    VERBATIM)
  list(APPEND SOUND_FILES ${outputs})
  math(EXPR instrument_first "${instrument_first} + 17")
endforeach()

add_custom_command(
  OUTPUT ${RUN_DIR}/zzblank.wav
  COMMAND ${MKMEDIA_TOOL} blank ${RUN_DIR}/zzblank.wav
  DEPENDS mkmedia
  COMMENT "Recording template zzblank.wav"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/pedit4.ini
  COMMAND ${MKMEDIA_TOOL} pedit ${SPEECH_LIST} ${RUN_DIR}/pedit4.ini
  DEPENDS ${SPEECH_LIST} mkmedia
  COMMENT "Sound editor list pedit4.ini"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/plinkett4.ini
  COMMAND ${MKMEDIA_TOOL} crlf ${MEDIA_DIR}/plinkett4.ini ${RUN_DIR}/plinkett4.ini
  DEPENDS ${MEDIA_DIR}/plinkett4.ini mkmedia
  COMMENT "Settings plinkett4.ini"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/plinkett.hlp
  COMMAND ${MKMEDIA_TOOL} helpfile ${MEDIA_DIR}/help.txt ${RUN_DIR}/plinkett.hlp 1 12
  DEPENDS ${MEDIA_DIR}/help.txt mkmedia
  COMMENT "Help file plinkett.hlp"
  VERBATIM)
list(APPEND SOUND_FILES ${RUN_DIR}/zzblank.wav ${RUN_DIR}/pedit4.ini ${RUN_DIR}/plinkett4.ini ${RUN_DIR}/plinkett.hlp)

list(APPEND RUN_FILES ${SOUND_FILES})
