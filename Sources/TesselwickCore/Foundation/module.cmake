# Text helpers (orders, normalization, calendars) are on ICU.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(tesselwick_core PUBLIC PkgConfig::ICU)
