add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/grid_bench.cpp)
target_link_libraries(bench_grid PRIVATE inv_ui inv_db)
