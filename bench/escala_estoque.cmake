add_executable(bench_escala_estoque ${CMAKE_CURRENT_LIST_DIR}/escala_estoque_bench.cpp)
target_link_libraries(bench_escala_estoque PRIVATE PkgConfig::LIBPQ)
# A kept data set is upgraded in place by the host database's installer.
target_compile_definitions(bench_escala_estoque PRIVATE INV_HOSTDB_DIR="${CMAKE_SOURCE_DIR}/hostdb")
