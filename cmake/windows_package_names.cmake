# Read by cpack for each generator: the installer's name.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME Quillmere-setup)
endif()
