# Installing: the program in bin/, its modules in lib/plinkett/, the shipped folder in share/plinkett/ (the
# program finds it as ../share/plinkett beside itself, so these two stay
# fixed), the desktop entry, the icon, the AppStream metadata, and the
# credits and licences in share/doc/plinkett/. Honours any prefix and DESTDIR.
set(PLINKETT_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

# The icon theme wants a bitmap beside the scalable icon: drawn from the SVG at build time.
add_executable(mkicon tools/mkicon/mkicon.cpp)
target_link_libraries(mkicon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(mkicon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(PLINKETT_ICON_PNG ${CMAKE_BINARY_DIR}/icons/plinkett-256.png)
add_custom_command(
  OUTPUT ${PLINKETT_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND mkicon ${PLINKETT_DESKTOP_DIR}/plinkett.svg ${PLINKETT_ICON_PNG} 256
  DEPENDS ${PLINKETT_DESKTOP_DIR}/plinkett.svg mkicon
  COMMENT "Icon plinkett-256.png"
  VERBATIM)
add_custom_target(desktop_icon ALL DEPENDS ${PLINKETT_ICON_PNG})

install(TARGETS plinkett RUNTIME DESTINATION bin)
# The modules the program loads at their first use, where it looks for them
# beside itself (../lib/plinkett): a fixed place, like share/plinkett.
install(TARGETS plinkett_sound plinkett_print plinkett_svg LIBRARY DESTINATION lib/plinkett)
if(PLINKETT_MEDIA)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/run/ DESTINATION share/plinkett)
  # Every credits and licence file the media brings, whatever its name: the
  # pattern is matched when installing, so new ones need no edit here.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/run/ DESTINATION share/doc/plinkett
          FILES_MATCHING PATTERN "*LICENSE*" PATTERN "*LICENCE*" PATTERN "COPYING*" PATTERN "CREDITS*")
endif()
install(FILES LICENSE README.md DESTINATION share/doc/plinkett)
install(FILES ${PLINKETT_DESKTOP_DIR}/plinkett.desktop DESTINATION share/applications)
install(FILES ${PLINKETT_DESKTOP_DIR}/org.plinkett.Plinkett.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PLINKETT_DESKTOP_DIR}/plinkett.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PLINKETT_ICON_PNG} DESTINATION share/icons/hicolor/256x256/apps RENAME plinkett.png)

# cpack -G DEB: a package a parent installs with apt.
set(CPACK_PACKAGE_NAME plinkett)
set(CPACK_PACKAGE_CONTACT "Plinkett developers <plinkett@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Activities for children of two to six")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program and its modules link are found by dpkg-shlibdeps
# (cpack_checks.cmake makes sure it runs); these are what it cannot see: Qt's
# platform plugin, its SVG image plugin, and the fonts the windows are laid
# out in (Arial and Courier New metrics).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-liberation")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_checks.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)

# The package's Depends against what ldd finds (the whole build and cpack's
# tools are needed, so only in a tree that builds the data files).
if(PLINKETT_TESTS AND PLINKETT_MEDIA)
  add_test(NAME package_depends COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/deb_depends.py ${CMAKE_BINARY_DIR})
  set_tests_properties(package_depends PROPERTIES LABELS package TIMEOUT 600)
endif()
