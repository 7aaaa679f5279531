# Read by cpack before it packs. The .deb's Depends are found by
# dpkg-shlibdeps (package dpkg-dev), which cpack runs only when it also has
# `file`: without either it would quietly build a package that lists none of
# the program's libraries and cannot start on a machine that lacks them.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(PLINKETT_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(PLINKETT_FILE file)
  if(NOT PLINKETT_DPKG_SHLIBDEPS OR NOT PLINKETT_FILE)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps (package dpkg-dev) and file to list the "
                        "libraries the package depends on; ./scripts/deps.sh test installs them.")
  endif()
endif()
