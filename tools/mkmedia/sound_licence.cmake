# The licence of a package the recorded sounds come from, beside them; when
# the package could not be had (its sounds were made from stand-ins), a note
# saying so, so the run folder's list of files stays the same.
#   cmake -DPACKAGE=... -DIN=unpacked/copyright -DOUT=LICENSE-package.txt -P sound_licence.cmake
if(EXISTS ${IN})
  file(COPY_FILE ${IN} ${OUT} ONLY_IF_DIFFERENT)
else()
  set(note "The Debian package ${PACKAGE} could not be had when this folder was made: none of its recordings are used.\n")
  if(EXISTS ${OUT})
    file(READ ${OUT} old)
  endif()
  if(NOT old STREQUAL note)
    file(WRITE ${OUT} "${note}")
  endif()
endif()
