add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(bench_report PRIVATE inv_forms_report inv_report inv_xlsx inv_ui inv_db PkgConfig::LIBPQ)
pkg_check_modules(BENCH_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(bench_report PRIVATE PkgConfig::BENCH_XLSXWRITER)
