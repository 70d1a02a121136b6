# `windows-zip`: dist/taravelle-windows-x86_64.zip, what Windows users get:
# the program (stripped), a short README, its licence and the toolkit's. The
# entries' order and times are fixed (times from SOURCE_DATE_EPOCH, the
# commit's, in UTC) and nothing of the build machine goes in, so one commit
# gives one zip, byte for byte.
set(TARAVELLE_FREEGLUT_LICENSE "" CACHE FILEPATH "freeglut's COPYING file, shipped in the zip")
set(zip_dir ${CMAKE_BINARY_DIR}/zip/taravelle)
set(zip ${PROJECT_SOURCE_DIR}/dist/taravelle-windows-x86_64.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${zip_dir}/README.txt
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_dir}/LICENSE.txt NEWLINE_STYLE CRLF)
configure_file(${TARAVELLE_FREEGLUT_LICENSE} ${zip_dir}/COPYING-freeglut.txt NEWLINE_STYLE CRLF)
find_program(ZIP zip REQUIRED)
set(zip_entries taravelle/taravelle.exe taravelle/README.txt taravelle/LICENSE.txt
                taravelle/COPYING-freeglut.txt)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(zip_touch touch -d @$ENV{SOURCE_DATE_EPOCH} ${zip_entries})
else()
  set(zip_touch ${CMAKE_COMMAND} -E true)
endif()
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/dist
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/taravelle.exe $<TARGET_FILE:taravelle>
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  # The same modes whatever the umask, and the commit's time.
  COMMAND chmod 0755 taravelle/taravelle.exe
  COMMAND chmod 0644 taravelle/README.txt taravelle/LICENSE.txt taravelle/COPYING-freeglut.txt
  COMMAND ${zip_touch}
  # Zip keeps local times: UTC, whatever the machine's zone. -X: no extra
  # fields (owners, access times).
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X -D ${zip} ${zip_entries}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
  DEPENDS taravelle
  COMMENT "Packing ${zip}"
  VERBATIM)
