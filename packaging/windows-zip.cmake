# `windows-zip`: dist/taravelle-windows-x86_64.zip, what Windows users get:
# the program (stripped), a short README and the toolkit's licence. The
# entries' order and times are fixed (times from SOURCE_DATE_EPOCH, the
# commit's, in UTC), so one commit gives one zip, byte for byte.
set(TARAVELLE_FREEGLUT_LICENSE "" CACHE FILEPATH "freeglut's COPYING file, shipped in the zip")
set(zip_dir ${CMAKE_BINARY_DIR}/zip/taravelle)
set(zip ${PROJECT_SOURCE_DIR}/dist/taravelle-windows-x86_64.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${zip_dir}/README.txt
               NEWLINE_STYLE CRLF)
configure_file(${TARAVELLE_FREEGLUT_LICENSE} ${zip_dir}/COPYING-freeglut.txt NEWLINE_STYLE CRLF)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP zip_time "%Y-%m-%d %H:%M:%S UTC" UTC) # SOURCE_DATE_EPOCH's time
  set(zip_mtime --mtime=${zip_time})
endif()
set(zip_entries taravelle/taravelle.exe taravelle/README.txt taravelle/COPYING-freeglut.txt)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/dist
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/taravelle.exe $<TARGET_FILE:taravelle>
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  # Zip keeps local times: UTC, whatever the machine's zone.
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
          ${zip_mtime} ${zip_entries}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
  DEPENDS taravelle
  COMMENT "Packing ${zip}"
  VERBATIM)
