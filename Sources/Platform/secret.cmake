# The keyring: the Secret Service through libsecret.
pkg_check_modules(PLATFORM_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(tesselwick_platform PUBLIC PkgConfig::PLATFORM_SECRET)
