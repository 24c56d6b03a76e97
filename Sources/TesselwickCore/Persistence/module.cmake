# The board database is SQLite, through its C API.
pkg_check_modules(PERSISTENCE_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(tesselwick_core PUBLIC PkgConfig::PERSISTENCE_SQLITE)
