# CPack, after staging the disk image's contents and before making the image: signs the staged app bundle.
# Without ORVANTIC_SIGN_IDENTITY in the environment the script says so and changes nothing.
file(GLOB apps LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*.app")
foreach(app IN LISTS apps)
    execute_process(COMMAND "${CPACK_ORVANTIC_SIGN_SCRIPT}" sign "${app}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
