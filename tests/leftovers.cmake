# Run by CTest before and after the suites, on the run's own scratch root
# (ROOT, every test's TMPDIR): `-DSTEP=mark` empties it, `-DSTEP=check`
# fails if anything is still there.
if(STEP STREQUAL "mark")
  file(REMOVE_RECURSE ${ROOT})
  file(MAKE_DIRECTORY ${ROOT})
  return()
endif()
file(GLOB left LIST_DIRECTORIES true ${ROOT}/*)
if(left)
  message(FATAL_ERROR "the tests left these behind: ${left}")
endif()
