# The Windows program as it ships (cmake --install): bin/quillmere.exe and the command
# line's bin/quillmere-cli.exe beside Tcl/Tk's
# script libraries in lib/, where Tcl looks for them (<program folder>/../lib); and its
# packages (cpack): a zip of that folder, and a per-user installer through the project's own
# NSIS template (packaging/NSIS.template.in), whose uninstaller removes what CPack installed.
install(TARGETS quillmere quillmere-cli RUNTIME DESTINATION bin)
install(DIRECTORY ${TCL_LIBRARY_DIR}/tcl8.6 ${TCL_LIBRARY_DIR}/tk8.6 DESTINATION lib)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Quillmere)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillmere)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/quillmere.ico)
# Each package has a name of its own.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/windows_package_names.cmake)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
include(CPack)
