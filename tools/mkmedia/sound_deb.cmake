# Takes a few files out of a Debian package without installing it: the .deb
# is downloaded once into CACHE_DIR (apt-get download, as any user), and only
# FILES are unpacked into OUT_DIR. A stamp says the unpacking is complete.
# With OPTIONAL on (every sound taken from the package has a stand-in), a
# package that cannot be had leaves OUT_DIR empty and the build goes on.
#   cmake -DPACKAGE=... -DCACHE_DIR=... -DOUT_DIR=... -DFILES=a|b -DSTAMP=...
#         -DAPT_GET=... -DDPKG_DEB=... -DTAR=... [-DOPTIONAL=ON] -P sound_deb.cmake
string(REPLACE "|" ";" FILES "${FILES}")
file(REMOVE ${STAMP})
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
file(MAKE_DIRECTORY ${CACHE_DIR})
set(failure "")
file(GLOB debs ${CACHE_DIR}/${PACKAGE}_*.deb)
if(NOT debs)
  message(STATUS "Downloading the Debian package ${PACKAGE} into ${CACHE_DIR} (once)")
  # Into a folder of its own first, so an interrupted download is never
  # taken for a whole package.
  set(partial ${CACHE_DIR}/partial-${PACKAGE})
  file(REMOVE_RECURSE ${partial})
  file(MAKE_DIRECTORY ${partial})
  execute_process(COMMAND ${APT_GET} download ${PACKAGE} WORKING_DIRECTORY ${partial} RESULT_VARIABLE result)
  file(GLOB got ${partial}/${PACKAGE}_*.deb)
  if(NOT result EQUAL 0 OR NOT got)
    set(failure "apt-get download ${PACKAGE} failed ('${result}'). The recorded sounds come from that Debian "
                "package: check that apt can reach the archive (apt-get update), or put its .deb into "
                "${CACHE_DIR} yourself.")
  else()
    get_filename_component(name ${got} NAME)
    file(RENAME ${got} ${CACHE_DIR}/${name})
    set(debs ${CACHE_DIR}/${name})
  endif()
  file(REMOVE_RECURSE ${partial})
endif()
if(NOT failure)
  # With more than one version cached, the newest (the names sort by version
  # well enough for one package's own releases).
  list(SORT debs)
  list(GET debs -1 deb)
  set(members "")
  foreach(f IN LISTS FILES)
    list(APPEND members ./${f})
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${deb}
                  COMMAND ${TAR} -x -C ${OUT_DIR} ${members}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  foreach(f IN LISTS FILES)
    if(NOT failure AND NOT EXISTS ${OUT_DIR}/${f})
      set(failure "${deb} has no ${f} (${result}: ${errors}). A newer version of ${PACKAGE} may have moved it: "
                  "update media/recorded.tsv.")
    endif()
  endforeach()
endif()
if(failure)
  string(JOIN "" failure ${failure})
  if(NOT OPTIONAL)
    message(FATAL_ERROR "${failure}")
  endif()
  message(WARNING "${failure} The sounds taken from ${PACKAGE} are made from their stand-ins instead.")
  file(REMOVE_RECURSE ${OUT_DIR})
  file(MAKE_DIRECTORY ${OUT_DIR})
endif()
file(TOUCH ${STAMP})
