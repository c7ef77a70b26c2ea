# Install rules and the Debian package (scripts/package runs cpack). The
# programs find their assets at <prefix>/share/truco/assets.
include(GNUInstallDirs)

foreach(program truco truco-server truco-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/truco/assets)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/truco.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/truco.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${PROJECT_SOURCE_DIR}/packaging/truco-server.service.in
  ${PROJECT_BINARY_DIR}/packaging/truco-server.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/truco-server.service DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/truco-server.sysusers
  DESTINATION lib/sysusers.d RENAME truco-server.conf)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME truco)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brazilian Truco card game, with its room service and game backend")
set(CPACK_PACKAGE_DESCRIPTION "Truco Paulista (full and clean deck) and Mineiro, 1x1, 2x2 and 3x3, offline against bots or online against people.
 The package holds the game (truco), its server (truco-server: room service and game backend, with a systemd unit) and the simulator (truco-sim).")
set(CPACK_PACKAGE_CONTACT "Truco developers <truco@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
