# inv_add_test(<name> SOURCES ... LIBS ... [DB] [GUI])
#   DB:  the test needs the private PostgreSQL cluster and the template database
#        (the pg fixture); it reads INV_PG_CONNINFO and clones its own database.
#   GUI: Qt widgets, run offscreen.
set(INV_PG_DIR "/tmp/inv-pg-test" CACHE PATH "Folder of the private PostgreSQL cluster used by the tests")
set(INV_PG_PORT "54329" CACHE STRING "Port (socket name) of the private test cluster")
set(INV_PG_CONNINFO "host=${INV_PG_DIR} port=${INV_PG_PORT} user=postgres dbname=postgres")

function(inv_add_test name)
  cmake_parse_arguments(T "DB;GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT "inv_testmain" IN_LIST T_LIBS)
    target_link_libraries(${name} PRIVATE inv_testmain)
  endif()
  # Only one variable reaches discovered cases; the rest is set by the test main.
  set(props ENVIRONMENT "INV_PG_CONNINFO=${INV_PG_CONNINFO}")
  if(T_DB)
    # Cases of one program share its suite databases: run them one at a time,
    # in parallel with other programs.
    list(APPEND props FIXTURES_REQUIRED inv_pg RESOURCE_LOCK ${name})
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
