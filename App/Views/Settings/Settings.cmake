# The Settings window: a small library of its own beside the main window's views.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(SETTINGS_VIEWS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(tesselwick_settings_views STATIC ${SETTINGS_VIEWS_DIR}/SettingsForm.cpp
            ${SETTINGS_VIEWS_DIR}/GeneralSettingsPane.cpp ${SETTINGS_VIEWS_DIR}/AISettingsPane.cpp
            ${SETTINGS_VIEWS_DIR}/AIAppsSettingsPane.cpp ${SETTINGS_VIEWS_DIR}/SettingsWindow.cpp
            ${SETTINGS_VIEWS_DIR}/RoundedFrame.cpp)
target_include_directories(tesselwick_settings_views PUBLIC ${PROJECT_SOURCE_DIR}/App)
target_link_libraries(tesselwick_settings_views PUBLIC tesselwick_views Qt6::Widgets)
set_target_properties(tesselwick_settings_views PROPERTIES AUTOMOC OFF)
