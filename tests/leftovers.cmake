# Run by CTest before and after the suites: `-DSTEP=mark` notes the time,
# `-DSTEP=check` fails if any test folder made since is still in /tmp.
set(marker ${CMAKE_CURRENT_BINARY_DIR}/leftovers.marker)
if(STEP STREQUAL "mark")
  file(TOUCH ${marker})
  return()
endif()
file(GLOB folders LIST_DIRECTORIES true /tmp/taravelle-test-*)
set(left)
foreach(dir IN LISTS folders)
  if(NOT ${marker} IS_NEWER_THAN ${dir}) # made after the mark
    list(APPEND left ${dir})
  endif()
endforeach()
if(left)
  message(FATAL_ERROR "the tests left these behind: ${left}")
endif()
