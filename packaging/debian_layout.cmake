# Run by CPack on the staged files before it builds the Debian package.

# Debian's zsh reads the completion functions of packages from vendor-completions;
# the site-functions folder, where an install below /usr/local puts them, is for
# files installed by the machine's administrator.
set(zsh_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/zsh")
if(EXISTS "${zsh_dir}/site-functions/_kovane")
  file(MAKE_DIRECTORY "${zsh_dir}/vendor-completions")
  file(RENAME "${zsh_dir}/site-functions/_kovane" "${zsh_dir}/vendor-completions/_kovane")
  file(REMOVE_RECURSE "${zsh_dir}/site-functions")
endif()

# The compiler's identification (.comment) is of no use in an installed program; Debian's tools
# remove it, as lintian expects.
set(program "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/kovane")
if(EXISTS "${program}" AND CPACK_KOVANE_OBJCOPY)
  execute_process(COMMAND "${CPACK_KOVANE_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE removed)
  if(NOT removed EQUAL 0)
    message(FATAL_ERROR "could not remove the unneeded sections of ${program}")
  endif()
endif()
