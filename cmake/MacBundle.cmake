# macOS: the program as "Orvantic Installer.app", with the payload, the icon and the Turkish name inside the bundle,
# the Qt frameworks deployed into it at install time, and a drag-and-drop disk image from CPack.
# Included from Packaging.cmake on Apple systems only.
#
#   Orvantic Installer.app/Contents/Info.plist                  (ours: packaging/macos/Info.plist.in)
#   Orvantic Installer.app/Contents/MacOS/Orvantic Installer
#   Orvantic Installer.app/Contents/Resources/payload/...       (found by Platform::resourceDir)
#   Orvantic Installer.app/Contents/Resources/orvantic-installer.icns
#   Orvantic Installer.app/Contents/Resources/tr.lproj/InfoPlist.strings
#   Orvantic Installer.app/Contents/Frameworks, PlugIns         (macdeployqt, at install time)

set_target_properties(OrvanticInstaller PROPERTIES
    OUTPUT_NAME "${ORVANTIC_BUNDLE_NAME}"
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_BINARY_DIR}/packaging/Info.plist)

# Files copied into the bundle by the build itself: each source's MACOSX_PACKAGE_LOCATION names its folder under
# Contents (none of them is compiled: no language claims their extensions). The copies keep the files' permissions,
# so the scripts keep their run bits.
function(orvantic_bundle_file file location)
    target_sources(OrvanticInstaller PRIVATE ${file})
    set_source_files_properties(${file} PROPERTIES MACOSX_PACKAGE_LOCATION "${location}")
endfunction()

foreach(file ${PAYLOAD_FILES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/payload ${file})
    get_filename_component(folder "${relative}" DIRECTORY)
    if(folder)
        orvantic_bundle_file(${file} "Resources/payload/${folder}")
    else()
        orvantic_bundle_file(${file} "Resources/payload")
    endif()
endforeach()
set_source_files_properties(${ORVANTIC_ICNS} PROPERTIES GENERATED TRUE)
orvantic_bundle_file(${ORVANTIC_ICNS} Resources)
orvantic_bundle_file(${CMAKE_SOURCE_DIR}/packaging/macos/tr.lproj/InfoPlist.strings Resources/tr.lproj)
add_dependencies(OrvanticInstaller icons)

# The build folder keeps bin/orvantic-installer, as on other systems: a link to the program inside the bundle, which
# finds its resources through the link.
add_custom_command(TARGET OrvanticInstaller POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/orvantic-installer
    COMMAND ${CMAKE_COMMAND} -E create_symlink "$<TARGET_FILE:OrvanticInstaller>"
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/orvantic-installer
    VERBATIM)

install(TARGETS OrvanticInstaller BUNDLE DESTINATION .)

# macdeployqt copies the Qt frameworks and plugins the program needs into the installed bundle and points the program
# at them. It runs on the installed copy (with DESTDIR when CPack stages the disk image), never on the build's.
find_program(ORVANTIC_MACDEPLOYQT macdeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
install(CODE "
    set(app \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANTIC_BUNDLE_NAME}.app\")
    message(STATUS \"Deploying Qt into \${app}\")
    execute_process(COMMAND \"${ORVANTIC_MACDEPLOYQT}\" \"\${app}\" -verbose=1 COMMAND_ERROR_IS_FATAL ANY)
")

# The disk image: the app and a link to /Applications to drag it onto. When the signing identity is in the
# environment, the staged app is signed before the image is made and the image is notarised after (see
# packaging/macos/sign-and-notarize.sh); without it both steps only say that they were skipped.
set(CPACK_PACKAGE_FILE_NAME "Orvantic-Installer-${ORVANTIC_VERSION}")
set(CPACK_DMG_VOLUME_NAME "${ORVANTIC_BUNDLE_NAME} ${ORVANTIC_VERSION}")
set(CPACK_DMG_FORMAT UDZO)
set(CPACK_DMG_FILESYSTEM APFS)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/macos/sign-app.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/macos/notarize-image.cmake)
set(CPACK_ORVANTIC_SIGN_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/macos/sign-and-notarize.sh)
