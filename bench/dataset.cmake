add_executable(bench_dataset ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp)
target_link_libraries(bench_dataset PRIVATE inv_db PkgConfig::LIBPQ)
