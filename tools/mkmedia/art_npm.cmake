# Installs the emoji picture set with npm from the committed lock file, in a
# copy inside the build tree, and leaves a stamp when it is complete.
#   cmake -DNPM=... -DSOURCE_DIR=... -DINSTALL_DIR=... -DSTAMP=... -P art_npm.cmake
file(MAKE_DIRECTORY ${INSTALL_DIR})
file(REMOVE ${STAMP})
foreach(f package.json package-lock.json)
  file(COPY_FILE ${SOURCE_DIR}/${f} ${INSTALL_DIR}/${f} ONLY_IF_DIFFERENT)
endforeach()
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error
  WORKING_DIRECTORY ${INSTALL_DIR}
  RESULT_VARIABLE result)
set(icons ${INSTALL_DIR}/node_modules/@iconify-json/fluent-emoji-flat)
if(NOT result EQUAL 0 OR NOT EXISTS ${icons}/icons.json OR NOT EXISTS ${icons}/chars.json)
  message(FATAL_ERROR
    "The picture set @iconify-json/fluent-emoji-flat could not be installed with npm "
    "(npm ci in ${INSTALL_DIR} gave '${result}'). It comes from the npm registry: "
    "check that it can be reached, or configure with -DPLINKETT_MEDIA=OFF to build without the run folder.")
endif()
file(TOUCH ${STAMP})
