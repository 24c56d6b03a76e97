# The cloud group namer's HTTP client.
pkg_check_modules(PLATFORM_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_CURL)
