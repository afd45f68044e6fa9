# The Windows build. Debian has no Windows builds of libcurl, libzip or libgit2,
# so here it holds only the part of the platform layer that needs nothing but
# the system: the process layer (the process list and the runner) and the home
# folder's look-up, with their unit tests, which run under wine through ctest.
set(KOVANE_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/src/kovane/platform)
file(GLOB KOVANE_PROCESS_SOURCES CONFIGURE_DEPENDS ${KOVANE_PLATFORM_DIR}/*.cpp)
list(FILTER KOVANE_PROCESS_SOURCES INCLUDE REGEX "${KOVANE_PROCESS_LAYER}")
list(FILTER KOVANE_PROCESS_SOURCES EXCLUDE REGEX "(_linux|_test)\\.cpp$")
# OS error texts are formatted with fmt, which has no Windows build here; the Windows side does without them.
list(FILTER KOVANE_PROCESS_SOURCES EXCLUDE REGEX "/os_error\\.cpp$")
add_library(kovane_platform STATIC ${KOVANE_PROCESS_SOURCES})
target_include_directories(kovane_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kovane_platform PRIVATE ${KOVANE_WARNINGS})
target_compile_definitions(kovane_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

if(KOVANE_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, compiled for Windows like the rest.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Statically linked, so that wine needs no mingw runtime libraries beside them.
  add_link_options(-static)

  add_executable(process_tree_helper ${PROJECT_SOURCE_DIR}/tests/windows/process_tree_helper.cpp)
  target_compile_options(process_tree_helper PRIVATE ${KOVANE_WARNINGS})
  target_compile_definitions(process_tree_helper PRIVATE UNICODE _UNICODE)
  target_link_options(process_tree_helper PRIVATE -municode)

  file(GLOB_RECURSE KOVANE_WINDOWS_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/kovane/*_windows_test.cpp)
  add_executable(kovane_windows_tests ${KOVANE_PLATFORM_DIR}/process_list_test.cpp ${KOVANE_WINDOWS_TESTS}
    ${PROJECT_SOURCE_DIR}/src/kovane/files/home_dir.cpp)
  target_compile_options(kovane_windows_tests PRIVATE ${KOVANE_WARNINGS})
  target_link_libraries(kovane_windows_tests PRIVATE kovane_platform gtest_main)
  add_dependencies(kovane_windows_tests process_tree_helper)

  # A wine prefix of the build's own; wine makes it at the first run.
  add_test(NAME windows.platform COMMAND kovane_windows_tests)
  set_tests_properties(windows.platform PROPERTIES TIMEOUT 300
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
endif()
