# kovane_debian_dependency(<out-var> <library-path> <version>): "package (>= version)"
# for the Debian package that holds the shared library, or empty text off Debian.
# The tool opens some libraries at first use instead of linking them, so
# dpkg-shlibdeps cannot see them; the package declares them with this.
function(kovane_debian_dependency out_var library version)
  set(${out_var} "" PARENT_SCOPE)
  find_program(KOVANE_DPKG_QUERY dpkg-query)
  if(NOT KOVANE_DPKG_QUERY)
    return()
  endif()
  get_filename_component(resolved "${library}" REALPATH)
  execute_process(COMMAND ${KOVANE_DPKG_QUERY} -S "${resolved}"
    OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  # With /lib merged into /usr/lib, dpkg may know the file by its /lib name.
  if(NOT rc EQUAL 0 AND resolved MATCHES "^/usr(/lib/.*)$")
    execute_process(COMMAND ${KOVANE_DPKG_QUERY} -S "${CMAKE_MATCH_1}"
      OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  endif()
  if(NOT rc EQUAL 0)
    message(WARNING "No Debian package holds ${resolved}; the package will not depend on it")
    return()
  endif()
  # "libcurl4:amd64: /usr/lib/x86_64-linux-gnu/libcurl.so.4.8.0"
  string(REGEX MATCH "^[^:, ]+" package "${owner}")
  set(${out_var} "${package} (>= ${version})" PARENT_SCOPE)
endfunction()
