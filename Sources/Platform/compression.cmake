# Snapshot compression is zstd.
pkg_check_modules(PLATFORM_ZSTD REQUIRED IMPORTED_TARGET libzstd)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_ZSTD)
