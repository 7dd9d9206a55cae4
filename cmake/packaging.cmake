# The installed program on Linux: the binary, its desktop entry and its icon where desktops
# look for them (cmake --install), and a Debian package of the same (cpack -G DEB) that
# depends on Debian's own Tcl/Tk, expat, utf8proc and Korean fonts.
include(GNUInstallDirs)
install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/quillmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/quillmere.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES res/quillmere-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME quillmere.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_CONTACT "Seed d116af0e maintainers <maintainers@users.noreply.c-seed-d116af0e.example>"
    CACHE STRING "The Debian package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "splits a GPX file into one file per track")
set(CPACK_PACKAGE_DESCRIPTION "Quillmere writes each track of a GPX file with many tracks to a file
of its own, named after the track, with the source's root element,
metadata, namespaces and extensions. No file is ever overwritten. The
window is in Korean; files can be dropped on it when tkdnd is installed.
여러 개의 트랙이 하나로 묶인 GPX 파일에서 각 트랙을 개별 파일로 저장합니다.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries' packages come from dpkg-shlibdeps; the fonts of the Korean texts are no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-nanum)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS tkdnd)
set(CPACK_STRIP_FILES ON)
include(CPack)
