# The program's shell on Qt: one instance per data folder, the application's
# life (quit, focus, polite signals), its look, and where settings take effect.
find_package(Qt6 REQUIRED COMPONENTS Widgets Network DBus)
set(APP_SHELL_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(tesselwick_app_shell STATIC ${APP_SHELL_DIR}/SingleInstance.cpp ${APP_SHELL_DIR}/QtAppLifecycle.cpp
            ${APP_SHELL_DIR}/QtAppearance.cpp ${APP_SHELL_DIR}/QtSettingsEffects.cpp)
target_include_directories(tesselwick_app_shell PUBLIC ${PROJECT_SOURCE_DIR}/App)
target_link_libraries(tesselwick_app_shell PUBLIC tesselwick_app_mcp tesselwick_app_model Qt6::Widgets Qt6::Network
                      Qt6::DBus)
# The look follows the desktop's settings portal, whose names System keeps.
target_link_libraries(tesselwick_app_shell PUBLIC tesselwick_system_qt)
# Only QtAppearance has a slot (the portal's D-Bus signal reaches slots only).
set_target_properties(tesselwick_app_shell PROPERTIES AUTOMOC ON)
