# CPack, after making the disk image: signs it, sends it to Apple's notary service and staples the ticket.
# Without the identity and the notary credentials in the environment the script says so and changes nothing.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.dmg$")
        execute_process(COMMAND "${CPACK_ORVANTIC_SIGN_SCRIPT}" notarize "${package}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
