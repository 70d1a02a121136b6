# `windows-zip`: dist/taravelle-windows-x86_64.zip, what Windows users get:
# the program, a short README and the toolkit's licence.
set(TARAVELLE_FREEGLUT_LICENSE "" CACHE FILEPATH "freeglut's COPYING file, shipped in the zip")
set(zip_dir ${CMAKE_BINARY_DIR}/zip/taravelle)
set(zip ${PROJECT_SOURCE_DIR}/dist/taravelle-windows-x86_64.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${zip_dir}/README.txt
               NEWLINE_STYLE CRLF)
configure_file(${TARAVELLE_FREEGLUT_LICENSE} ${zip_dir}/COPYING-freeglut.txt COPYONLY)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/dist
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:taravelle> ${zip_dir}/taravelle.exe
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip taravelle
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
  DEPENDS taravelle
  COMMENT "Packing ${zip}")
