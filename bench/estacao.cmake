add_executable(bench_estacao ${CMAKE_CURRENT_LIST_DIR}/estacao_bench.cpp)
target_link_libraries(bench_estacao PRIVATE inv_station PkgConfig::LIBPQ)
