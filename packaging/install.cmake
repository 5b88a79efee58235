# The installation: the program, its manual page, the README and the demo packet as an
# example, in the GNU directories below CMAKE_INSTALL_PREFIX. `make install` and the Debian
# package (`make deb`, CPack's DEB generator) both use these rules.
include(GNUInstallDirs)

set(NOBRAK_PACKAGE_VERSION 1.45)
set(NOBRAK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nobrak2)

# Debian keeps manual pages and changelogs compressed with gzip -9n (no name, no time stamp,
# so that two builds give the same bytes); man reads them as they are.
set(NOBRAK_GZIPPED)
foreach(pair "docs/nobrak2.1|nobrak2.1.gz" "packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${target}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/${source}
            ${CMAKE_BINARY_DIR}/${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND NOBRAK_GZIPPED ${CMAKE_BINARY_DIR}/${target})
endforeach()
add_custom_target(nobrak_gzipped_docs ALL DEPENDS ${NOBRAK_GZIPPED})

# Directories as Debian wants them, whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS nobrak2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/nobrak2.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${NOBRAK_DOC_DIR})
install(FILES examples/demo/DEMO.td examples/demo/Nobrak2.cfg
        DESTINATION ${NOBRAK_DOC_DIR}/examples/demo)

# The Debian package. CPack builds it from the install rules above, so the package holds
# exactly what `make install` puts in place; dpkg-shlibdeps derives Depends from the shared
# libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nobrak2)
set(CPACK_PACKAGE_VERSION ${NOBRAK_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Nobrak/2 maintainers <maintainers@users.noreply.c-seed-50008be0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen offline mail reader for BBS message packets")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Nobrak/2 reads the mail of a bulletin board system offline: it unpacks a\n"
    "downloaded message packet (ZIP, ARJ or LZH), shows its areas and messages on\n"
    "the full screen of a terminal, and packs the replies, new messages and area\n"
    "changes written in the user's editor into a reply packet for the next call.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default editor is sensible-editor; the shared libraries' Depends are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
# ZIP packets are the common case; ARJ and LZH ones (lhasa unpacks them, jlha-utils has the
# default LZH packer, jlha) and an editor of the user's choice may be.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zip, unzip")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "arj, lhasa, jlha-utils, editor")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
