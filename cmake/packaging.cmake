# The installed program on Linux: the binary, its desktop entry, the MIME type of the files
# it opens and its icon where desktops look for them (cmake --install), and a Debian package of the same (cpack -G DEB) that
# depends on Debian's own Tcl/Tk, expat, utf8proc and Korean fonts.
include(GNUInstallDirs)
set(QUILLMERE_MAINTAINER "Quillmere developers <developers@quillmere.app>" CACHE STRING
    "Who the Debian package names as its maintainer")
set(QUILLMERE_RELEASE_DATE "Tue, 15 Dec 2026 12:00:00 +0000")  # of this version, as the changelog writes it

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/quillmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Debian's shared-mime-info and desktop-file-utils rebuild their caches through dpkg triggers
# on these folders, so the package needs no maintainer scripts of its own.
install(FILES packaging/mime/quillmere.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES res/quillmere.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES res/quillmere-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME quillmere.png)

# What Debian asks of every package: the copyright, the changelog and a manual page (in
# English, and in Korean as the window speaks), the last compressed without a name or a
# time in them.
set(debian_docs ${CMAKE_BINARY_DIR}/debian)
configure_file(packaging/debian/changelog.in ${debian_docs}/changelog @ONLY)
configure_file(packaging/debian/quillmere.1 ${debian_docs}/quillmere.1 @ONLY)
configure_file(packaging/debian/quillmere.ko.1 ${debian_docs}/ko/quillmere.1 @ONLY)
set(debian_compressed ${debian_docs}/changelog ${debian_docs}/quillmere.1 ${debian_docs}/ko/quillmere.1)
list(TRANSFORM debian_compressed APPEND .gz OUTPUT_VARIABLE debian_gz)
add_custom_command(OUTPUT ${debian_gz} COMMAND gzip -9nkf ${debian_compressed} DEPENDS ${debian_compressed})
add_custom_target(debian_docs ALL DEPENDS ${debian_gz})
install(FILES packaging/debian/copyright ${debian_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere)
install(FILES ${debian_docs}/quillmere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian_docs}/ko/quillmere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ko/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_CONTACT "${QUILLMERE_MAINTAINER}")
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
# Files dropped from a file manager come through tkdnd; 폴더 열기 shows a folder through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tkdnd, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
