# Runs when installing the server component: writes the systemd service unit
# with the server's installed path and installs it below lib/systemd/system.
set(QXD_SERVER_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/${QXD_INSTALL_BINDIR}/QXD_ZIDE_Ser")
configure_file("${QXD_UNIT_TEMPLATE}" "${QXD_UNIT_STAGING}" @ONLY)
file(INSTALL "${QXD_UNIT_STAGING}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
