# Runs at install time: writes the launcher entry for the prefix installed
# to, then refreshes the desktop's cache of scheme handlers.
set(applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TESSELWICK_DATADIR}/applications")
set(program "${CMAKE_INSTALL_PREFIX}/${TESSELWICK_BINDIR}/Tesselwick")

# A quoted Exec argument escapes " ` $ and \ with a backslash; the entry's
# string escapes then double every backslash, and % stands for itself as %%.
string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TESSELWICK_EXEC "\"${quoted}\"")
# TryExec is a plain string: only its backslashes are escaped.
string(REPLACE "\\" "\\\\" TESSELWICK_TRY_EXEC "${program}")

message(STATUS "Installing: ${applications}/org.tesselwick.Tesselwick.desktop")
configure_file("${TESSELWICK_DESKTOP_TEMPLATE}" "${applications}/org.tesselwick.Tesselwick.desktop" @ONLY)

# Packagers (DESTDIR) leave the cache to the system the package lands on.
find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
if(UPDATE_DESKTOP_DATABASE AND "$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" -q "${applications}")
endif()
