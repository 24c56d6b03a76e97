# What `cmake --install` puts in place: the program with the MCP bridge and
# the media helper beside it (the app finds them there), the launcher entry
# that also handles tesselwick: links, and the icon. Included after every
# target is defined.
include(GNUInstallDirs)
foreach(program Tesselwick tesselwick-mcp tesselwick-media-helper)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(TESSELWICK_DESKTOP_DIR ${CMAKE_CURRENT_LIST_DIR}/Desktop)
install(FILES ${TESSELWICK_DESKTOP_DIR}/org.tesselwick.Tesselwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The entry names the program by the prefix given at install time, which may
# differ from the one configured (`cmake --install --prefix`).
install(CODE "
  set(TESSELWICK_DESKTOP_TEMPLATE \"${TESSELWICK_DESKTOP_DIR}/org.tesselwick.Tesselwick.desktop.in\")
  set(TESSELWICK_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TESSELWICK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake\")
")
