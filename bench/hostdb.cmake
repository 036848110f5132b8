add_executable(bench_hostdb ${CMAKE_CURRENT_LIST_DIR}/hostdb_bench.cpp)
target_link_libraries(bench_hostdb PRIVATE PkgConfig::LIBPQ)
