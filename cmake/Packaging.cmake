# What cmake --install puts where, and the Debian packages CPack builds from
# it (cpack --config build/CPackConfig.cmake, or the package test):
#   inventario          the desktop program and the module it loads
#   inventario-estacao  the counting station and the plant's tools
#   inventario-db       the database administration: inventario-db and its SQL
# Included last by the top CMakeLists.txt: it installs targets of every folder.

# Desktop: the host and the module. The reports and the windows draw with
# DejaVu Sans (platform/report, platform/ui: the icons are drawn in code), so
# the font package is a dependency rather than files of ours.
install(TARGETS inventario-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
install(TARGETS inventario LIBRARY DESTINATION ${INV_MODULE_INSTALL_DIR} COMPONENT desktop)

# Station and tools.
set(inv_estacao_programas inventario-contagem inventario-etiquetas webhook-receiver)
if(TARGET inventario-estacao)
  list(PREPEND inv_estacao_programas inventario-estacao)
endif()
install(TARGETS ${inv_estacao_programas} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT estacao)

# Database administration: the command finds its SQL in
# ../share/inventario/hostdb from where it is installed.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/hostdb/inventario-db DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT banco)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hostdb/steps ${PROJECT_SOURCE_DIR}/hostdb/sql ${PROJECT_SOURCE_DIR}/hostdb/demo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/inventario/hostdb COMPONENT banco
        FILES_MATCHING PATTERN "*.sql")
install(FILES ${PROJECT_SOURCE_DIR}/hostdb/privilegios.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/inventario/hostdb COMPONENT banco)
install(FILES ${PROJECT_SOURCE_DIR}/hostdb/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/inventario-db COMPONENT banco)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inventario)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_CONTACT "Inventário físico <inventario@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL desktop estacao banco)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries' packages, read from the programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME inventario)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "inventario-db")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
    "Physical inventory of a cold store: the desktop program and its module\n The ERP's stand-in host (inventario-host) and the inventory module it loads (libinventario.so).")

set(CPACK_DEBIAN_ESTACAO_PACKAGE_NAME inventario-estacao)
# The station's journal is SQLite through Qt SQL: its driver is a plugin,
# loaded at run time, that no library dependency names.
set(CPACK_DEBIAN_ESTACAO_PACKAGE_DEPENDS "fonts-dejavu-core, libqt6sql6-sqlite")
set(CPACK_COMPONENT_ESTACAO_DESCRIPTION
    "Physical inventory of a cold store: counting station and tools\n The counting station, the station simulator (inventario-contagem), label sheets (inventario-etiquetas) and the demo ERP endpoint (webhook-receiver).")

set(CPACK_DEBIAN_BANCO_PACKAGE_NAME inventario-db)
set(CPACK_DEBIAN_BANCO_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_BANCO_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_BANCO_PACKAGE_DEPENDS "postgresql-client-15 | postgresql-client (>= 15)")
set(CPACK_COMPONENT_BANCO_DESCRIPTION
    "Physical inventory of a cold store: database administration\n inventario-db installs, upgrades and checks the inventory module's objects in a PostgreSQL database.")

include(CPack)
