add_executable(bench_escala_estoque ${CMAKE_CURRENT_LIST_DIR}/escala_estoque_bench.cpp)
target_link_libraries(bench_escala_estoque PRIVATE PkgConfig::LIBPQ)
# The generated stock is rebuilt when the host database's scripts change.
target_compile_definitions(bench_escala_estoque PRIVATE INV_HOSTDB_DIR="${CMAKE_SOURCE_DIR}/hostdb")
