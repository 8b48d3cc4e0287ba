# The Debian package, made by `cpack` in the build folder: orvane-admin and orvane-createdb with what a
# desktop expects of an installed program (menu entry, icon, AppStream metainfo, manual pages) and what
# Debian expects of a package (copyright, changelog). Every file of the program installs in the component
# "orvane" and CPack packs that component alone, so the tests, benchmarks, the stand-in service, the
# screenshot tool and the fuzz targets never reach the package, whatever else the build holds.
set(ORVANE_APP_ID org.orvane.AdminPanel)
set(orvane_packaging_sources "${PROJECT_SOURCE_DIR}/packaging")
set(orvane_packaging_staged "${PROJECT_BINARY_DIR}/packaging")
set(orvane_docdir "${CMAKE_INSTALL_DATADIR}/doc/orvane-admin")

# Manual pages and the changelog go in compressed with gzip -9n, as Debian's policy asks: -n leaves the
# name and time out of the header, so two builds of the same sources give the same package. Done when
# CMake configures (configure_file makes it configure again when a source changes), so cpack finds them
# whichever targets were built.
function(orvane_gzip_for_package source_in staged_name)
    configure_file("${source_in}" "${orvane_packaging_staged}/${staged_name}" @ONLY)
    execute_process(COMMAND gzip -9nc "${orvane_packaging_staged}/${staged_name}"
                    OUTPUT_FILE "${orvane_packaging_staged}/${staged_name}.gz"
                    RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${staged_name} for the package: ${gzip_result}")
    endif()
endfunction()

orvane_gzip_for_package("${orvane_packaging_sources}/orvane-admin.1.in" orvane-admin.1)
orvane_gzip_for_package("${orvane_packaging_sources}/orvane-createdb.1.in" orvane-createdb.1)
orvane_gzip_for_package("${orvane_packaging_sources}/changelog" changelog)

# The package's version is project()'s; the changelog's newest entry and the metainfo's newest release
# say it too, and a version raised without them would ship a package that contradicts itself.
file(STRINGS "${orvane_packaging_sources}/changelog" orvane_changelog_top LIMIT_COUNT 1)
if(NOT orvane_changelog_top MATCHES "^orvane-admin \\(${PROJECT_VERSION}\\) ")
    message(WARNING "packaging/changelog's newest entry is not for version ${PROJECT_VERSION}: add one.")
endif()
file(READ "${orvane_packaging_sources}/${ORVANE_APP_ID}.metainfo.xml" orvane_metainfo)
if(NOT orvane_metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
    message(WARNING "packaging/${ORVANE_APP_ID}.metainfo.xml has no release ${PROJECT_VERSION}: add one.")
endif()

install(FILES "${orvane_packaging_sources}/${ORVANE_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT orvane)
install(FILES "${orvane_packaging_sources}/${ORVANE_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT orvane)
install(FILES "${orvane_packaging_sources}/${ORVANE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT orvane)
install(FILES "${orvane_packaging_staged}/orvane-admin.1.gz" "${orvane_packaging_staged}/orvane-createdb.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT orvane)
install(FILES "${orvane_packaging_sources}/copyright" "${orvane_packaging_staged}/changelog.gz"
        DESTINATION "${orvane_docdir}" COMPONENT orvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-admin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "Orvane Team <team@orvane.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orvane.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "admin panel for a store's mobile ordering app")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop program with which a store owner runs the store's mobile
ordering app: sign in with the store's App ID and cloud password, download
orders, items and item groups into an encrypted local file, see the dashboard
and sales views, switch items and groups on and off, set the order amounts,
and send push notifications to the app's users.

orvane-createdb creates the panel's empty encrypted database file.")
# Only the "orvane" component of this build, installed under /usr. Installing (and so cpack) builds
# nothing itself: the two programs are all the package needs, and building every test and tool first
# would take a build folder made for the programs alone the better part of an hour on two cores.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};orvane;/")
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build's debugging information stays in the build folder; the package gets stripped programs.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane Team <team@orvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages come from dpkg-shlibdeps; Qt's platform plugins are loaded at run time, so no
# library names them, and without them the panel opens no window. Carlito stands in for Calibri, the
# face of the grids and printed lists, where Calibri is not installed. QtKeychain loads libsecret at run
# time to reach the keyring that keeps the local file's key, so no library names it either; a Secret
# Service (gnome-keyring or another) is what it talks to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-crosextra-carlito, gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
