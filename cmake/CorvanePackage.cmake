# The Debian package, made by CPack from the same install rules as `cmake --install`: `cpack` in a build folder
# (configured with -DCMAKE_BUILD_TYPE=Release for the one a lab installs) writes corvane-elisa_VERSION_ARCH.deb.
# Its Depends come from dpkg-shlibdeps over every program and module it holds, plus the Qt plugins the programs
# load at run time, which no link names.

set(CORVANE_PACKAGE_DOC share/doc/corvane-elisa)

# Manual pages and the changelog go in compressed, as Debian policy wants; -n keeps the package reproducible.
function(corvane_gzip_doc source output destination)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/package/${output})
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/package
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip-doc ${source} ${gz}
        DEPENDS ${source} VERBATIM)
    set_property(GLOBAL APPEND PROPERTY CORVANE_PACKAGE_DOCS ${gz})
    install(FILES ${gz} DESTINATION ${destination})
endfunction()

foreach(page corvane-elisa corvane-elisa-cli corvane-elisa-reader-sim)
    corvane_gzip_doc(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${page}.1.gz share/man/man1)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/docs/package/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/package/changelog @ONLY)
corvane_gzip_doc(${CMAKE_CURRENT_BINARY_DIR}/package/changelog changelog.gz ${CORVANE_PACKAGE_DOC})
get_property(corvane_package_docs GLOBAL PROPERTY CORVANE_PACKAGE_DOCS)
add_custom_target(corvane_package_docs ALL DEPENDS ${corvane_package_docs})

install(FILES ${PROJECT_SOURCE_DIR}/docs/package/copyright DESTINATION ${CORVANE_PACKAGE_DOC})
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/sp-example.ezz DESTINATION ${CORVANE_PACKAGE_DOC}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-elisa)
set(CPACK_PACKAGE_VENDOR "Corvane Biotech Co., Ltd.")
set(CPACK_PACKAGE_CONTACT "Corvane Biotech packaging <packages@corvane-biotech.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for veterinary ELISA tests on 96-well plates")
# The long description as the control file shows it: lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "A desktop calculator for veterinary laboratories that run ELISA tests on
96-well microplates: describe the kit and its judgment method, lay out the
plate, enter every well's absorbance (typed, pasted or read from a microplate
reader on a serial port) and get per-sample results, a validity check and an
A4 report with an absorbance histogram, printed or exported as PDF and JPEG.
Experiments can be kept in a records database with an audit trail and
sign-off. The interface is in Chinese and English. A command-line tool
recalculates and reports saved experiments without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVANE_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded by Qt at run time, so no link tells dpkg-shlibdeps: the window system (xcb, wayland) and the SQLite driver
# of the records database. PostgreSQL, the Chinese fonts and Qt's own translations are for some labs only.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
include(CPack)
