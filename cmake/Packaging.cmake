# How the program is installed and packaged: the install layout, the application icon drawn at build time, the
# desktop entry, and CPack (.deb and .tar.gz here; on macOS the app bundle and its disk image, in MacBundle.cmake).
#
#   P/bin/orvantic-installer
#   P/share/orvantic-installer/payload/...          (scripts keep their run bits)
#   P/share/applications/orvantic-installer.desktop
#   P/share/icons/hicolor/{NxN,scalable}/apps/orvantic-installer.{png,svg}
#   P/share/doc/orvantic-installer/{LICENSE.md,copyright,changelog.gz}
#   P/share/man/man1/orvantic-installer.1.gz
#
# The program finds its payload from its own real location (Platform::resourceDir), so any prefix P works.

include(GNUInstallDirs)

# ---- The version: the product's, from the payload the program carries ----------------------------------------------
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/payload/VERSION)
file(STRINGS ${CMAKE_SOURCE_DIR}/payload/VERSION ORVANTIC_VERSION LIMIT_COUNT 1)
string(STRIP "${ORVANTIC_VERSION}" ORVANTIC_VERSION)
if(NOT ORVANTIC_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "payload/VERSION must hold a version such as 1.3.0, not '${ORVANTIC_VERSION}'")
endif()
# --version prints it when the program carries no payload to read it from.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/OrvanticInstaller/Usage.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             ORVANTIC_VERSION="${ORVANTIC_VERSION}")

# ---- The application icon, rendered from our own drawing -------------------------------------------------------------
find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(render-icon ${CMAKE_SOURCE_DIR}/tools/render-icon.cpp)
target_link_libraries(render-icon PRIVATE OrvanticApp Qt6::Svg)
# A build tool: kept out of bin/, which mirrors the installed layout.
set_target_properties(render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ORVANTIC_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ORVANTIC_ICNS ${ORVANTIC_ICON_DIR}/orvantic-installer.icns)
add_custom_command(
    OUTPUT ${ORVANTIC_ICON_DIR}/icons.stamp ${ORVANTIC_ICNS}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVANTIC_ICON_DIR}/hicolor
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:render-icon> ${ORVANTIC_ICON_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${ORVANTIC_ICON_DIR}/icons.stamp
    DEPENDS render-icon
    COMMENT "Rendering the application icon into ${ORVANTIC_ICON_DIR}")
add_custom_target(icons ALL DEPENDS ${ORVANTIC_ICON_DIR}/icons.stamp)

# ---- The Info.plist of the macOS bundle: configured on every system, so its values can be checked anywhere --------
set(ORVANTIC_BUNDLE_NAME "Orvantic Installer")
set(ORVANTIC_BUNDLE_ID "com.orvantic.installer")
# The oldest macOS the environment checks accept (Checks::macOSSupported); a test holds the two together.
set(ORVANTIC_MACOS_MINIMUM "14.0")
configure_file(${CMAKE_SOURCE_DIR}/packaging/macos/Info.plist.in ${CMAKE_BINARY_DIR}/packaging/Info.plist @ONLY)

# ---- The manual page and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time stamp) -------
set(ORVANTIC_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/orvantic-installer.1.in ${ORVANTIC_DOC_DIR}/orvantic-installer.1
               @ONLY)
find_program(ORVANTIC_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${ORVANTIC_DOC_DIR}/orvantic-installer.1.gz ${ORVANTIC_DOC_DIR}/changelog.gz
    COMMAND ${ORVANTIC_GZIP} -9nkf ${ORVANTIC_DOC_DIR}/orvantic-installer.1
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/linux/changelog ${ORVANTIC_DOC_DIR}/changelog
    COMMAND ${ORVANTIC_GZIP} -9nf ${ORVANTIC_DOC_DIR}/changelog
    DEPENDS ${ORVANTIC_DOC_DIR}/orvantic-installer.1 ${CMAKE_SOURCE_DIR}/packaging/linux/changelog
    COMMENT "Compressing the manual page and the changelog")
add_custom_target(docs ALL DEPENDS ${ORVANTIC_DOC_DIR}/orvantic-installer.1.gz ${ORVANTIC_DOC_DIR}/changelog.gz)

# ---- Install rules ---------------------------------------------------------------------------------------------------
if(APPLE)
    include(${CMAKE_CURRENT_LIST_DIR}/MacBundle.cmake)
else()
    install(TARGETS OrvanticInstaller RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/payload DESTINATION ${CMAKE_INSTALL_DATADIR}/orvantic-installer
            USE_SOURCE_PERMISSIONS)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/orvantic-installer.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(DIRECTORY ${ORVANTIC_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${CMAKE_SOURCE_DIR}/payload/LICENSE.md ${CMAKE_SOURCE_DIR}/packaging/linux/copyright
            ${ORVANTIC_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvantic-installer)
    install(FILES ${ORVANTIC_DOC_DIR}/orvantic-installer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# ---- CPack -----------------------------------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME orvantic-installer)
set(CPACK_PACKAGE_VENDOR "Orvantic")
set(CPACK_PACKAGE_VERSION ${ORVANTIC_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Installer of the Orvantic load-testing product")
# Lines under 80 columns, as the .deb's description wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Sets Orvantic up under Docker Desktop in a folder of the user's choice:\n"
    "checks the machine and Docker, copies the product's payload and runs its\n"
    "install script, with a wizard window, a headless mode driven by a JSON file\n"
    "(with a dry run) and a screenshot mode.")
set(CPACK_PACKAGE_CONTACT "Orvantic <support@orvantic.com>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/payload/LICENSE.md)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_GENERATOR "")

if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
else()
    set(CPACK_GENERATOR DEB TGZ)
    # The .tar.gz and its one top folder; the .deb gets Debian's own name (name_version_architecture.deb).
    set(CPACK_PACKAGE_FILE_NAME
        "${CPACK_PACKAGE_NAME}-${ORVANTIC_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The Qt runtime packages (and the C and C++ libraries) are found by dpkg-shlibdeps from what the program links;
    # the platform plugins the wizard and the screenshot mode load (xcb, offscreen) come with the Qt GUI library's.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
endif()

include(CPack)

# ---- What the packaging tests need to know of this build -------------------------------------------------------------
# The import check reads the program and the objects it was linked from, to tell which object calls what.
set(ORVANTIC_LINKED_OBJECTS
    "$<TARGET_FILE:InstallerCore>|$<TARGET_FILE:OrvanticModel>|$<TARGET_FILE:OrvanticViews>|$<TARGET_FILE:OrvanticApp>|$<JOIN:$<TARGET_OBJECTS:OrvanticInstaller>,|>")
if(ORVANTIC_SANITIZE)
    set(orvantic_sanitized 1)
else()
    set(orvantic_sanitized 0)
endif()
foreach(test InstalledProgramTest PackagingFilesTest ImportListTest)
    if(TARGET ${test})
        add_dependencies(${test} icons docs)
        target_compile_definitions(${test} PRIVATE
            ORVANTIC_BUILD_DIR="${CMAKE_BINARY_DIR}"
            ORVANTIC_CMAKE_COMMAND="${CMAKE_COMMAND}"
            ORVANTIC_NM="${CMAKE_NM}"
            ORVANTIC_VERSION="${ORVANTIC_VERSION}"
            ORVANTIC_MACOS_MINIMUM="${ORVANTIC_MACOS_MINIMUM}"
            ORVANTIC_ICON_DIR="${ORVANTIC_ICON_DIR}"
            ORVANTIC_INFO_PLIST="${CMAKE_BINARY_DIR}/packaging/Info.plist"
            ORVANTIC_LINKED_OBJECTS="${ORVANTIC_LINKED_OBJECTS}"
            # The prefix layout and the glibc program are this file's non-Apple branch; on macOS the tests that read
            # them skip (the bundle is checked on paper, see MacBundle.cmake).
            ORVANTIC_PREFIX_LAYOUT=$<IF:$<BOOL:${APPLE}>,0,1>
            # A sanitizer build imports the sanitizer runtime's versions of the C functions instead of glibc's.
            ORVANTIC_SANITIZED=${orvantic_sanitized})
    endif()
endforeach()
