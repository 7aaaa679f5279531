# Pictures of the run folder: the metafiles the windows load by name, made
# from the emoji set (installed with npm at build time) or from our own SVG in
# media/art/, the finger cursor, and the credits. Included by CMakeLists.txt
# in this folder: RUN_DIR, MEDIA_DIR, the mkmedia target and MKMEDIA_TOOL are set there.

find_program(NPM_EXECUTABLE npm)
if(NOT NPM_EXECUTABLE)
  message(FATAL_ERROR "npm is needed to install the picture set: run scripts/deps.sh, "
                      "or configure with -DPLINKETT_MEDIA=OFF to build without the run folder.")
endif()

set(ART_WORK_DIR ${CMAKE_BINARY_DIR}/art)
set(ART_NPM_DIR ${ART_WORK_DIR}/npm)
set(ART_EMOJI_DIR ${ART_NPM_DIR}/node_modules/@iconify-json/fluent-emoji-flat)
set(ART_NPM_STAMP ${ART_NPM_DIR}/installed.stamp)
set(ART_SVG_DIR ${ART_WORK_DIR}/svg)
file(MAKE_DIRECTORY ${ART_SVG_DIR})

add_custom_command(
  OUTPUT ${ART_NPM_STAMP}
  COMMAND ${CMAKE_COMMAND} -DNPM=${NPM_EXECUTABLE} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DINSTALL_DIR=${ART_NPM_DIR} -DSTAMP=${ART_NPM_STAMP} -P ${CMAKE_CURRENT_SOURCE_DIR}/art_npm.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/package.json ${CMAKE_CURRENT_SOURCE_DIR}/package-lock.json
          ${CMAKE_CURRENT_SOURCE_DIR}/art_npm.cmake
  COMMENT "Installing the picture set with npm"
  VERBATIM)

# media/art.tsv: file name, then an emoji's code points or an SVG of ours.
set(ART_MAP ${MEDIA_DIR}/art.tsv)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ART_MAP})
read_media_list(${ART_MAP} art_lines)
set(ART_PICTURES "")
foreach(line IN LISTS art_lines)
  if(NOT line MATCHES "^([^\t]+)\t([^\t]+)")
    message(FATAL_ERROR "media/art.tsv: cannot read the line '${line}'")
  endif()
  set(file ${CMAKE_MATCH_1})
  set(source ${CMAKE_MATCH_2})
  get_filename_component(stem ${file} NAME_WE)
  if(source MATCHES "\\.svg$")
    set(svg ${MEDIA_DIR}/art/${source})
    if(NOT EXISTS ${svg})
      message(FATAL_ERROR "media/art.tsv: ${file} is drawn from media/art/${source}, which is missing")
    endif()
  else()
    set(svg ${ART_SVG_DIR}/${stem}.svg)
    add_custom_command(
      OUTPUT ${svg}
      COMMAND ${MKMEDIA_TOOL} emoji ${ART_EMOJI_DIR} ${source} ${svg}
      DEPENDS ${ART_NPM_STAMP} mkmedia
      COMMENT "Picture ${stem}.svg"
      VERBATIM)
  endif()
  add_custom_command(
    OUTPUT ${RUN_DIR}/${file}
    COMMAND ${MKMEDIA_TOOL} svg2wmf ${svg} ${RUN_DIR}/${file}
    DEPENDS ${svg} mkmedia
    COMMENT "Metafile ${file}"
    VERBATIM)
  list(APPEND ART_PICTURES ${RUN_DIR}/${file})
endforeach()

add_custom_command(
  OUTPUT ${RUN_DIR}/finger.cur
  COMMAND ${MKMEDIA_TOOL} cursor ${RUN_DIR}/finger.cur
  DEPENDS mkmedia
  COMMENT "Cursor finger.cur"
  VERBATIM)
add_custom_command(
  OUTPUT ${RUN_DIR}/CREDITS.md
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MEDIA_DIR}/CREDITS.md ${RUN_DIR}/CREDITS.md
  DEPENDS ${MEDIA_DIR}/CREDITS.md
  COMMENT "Credits"
  VERBATIM)
list(APPEND RUN_FILES ${ART_PICTURES} ${RUN_DIR}/finger.cur ${RUN_DIR}/CREDITS.md)

# For review, not built by default: every picture on one sheet with its name,
# the data files first, then the compiled-in ones.
file(GLOB_RECURSE ART_RESOURCE_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.svg)
list(SORT ART_RESOURCE_SVGS)
add_custom_target(contact_sheet
  COMMAND ${MKMEDIA_TOOL} contact ${CMAKE_BINARY_DIR}/contact.png ${ART_PICTURES} ${ART_RESOURCE_SVGS}
  DEPENDS ${ART_PICTURES}
  BYPRODUCTS ${CMAKE_BINARY_DIR}/contact.png
  COMMENT "Contact sheet contact.png"
  VERBATIM)
