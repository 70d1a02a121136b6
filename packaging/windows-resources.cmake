# The Windows program's resources: version information, the icon made from
# the project's SVG (16 to 256 pixels in one .ico) and the manifest.
enable_language(RC)
find_program(ICOTOOL icotool REQUIRED)

set(icon_dir ${CMAKE_BINARY_DIR}/icon)
set(taravelle_icon ${icon_dir}/taravelle.ico)
set(icon_pngs)
foreach(size 16 24 32 48 256)
  set(png ${icon_dir}/taravelle-${size}.png)
  taravelle_render_icon(${png} ${size})
  list(APPEND icon_pngs ${png})
endforeach()
# The 256-pixel image goes in as PNG, as Windows' own icons do.
list(POP_BACK icon_pngs icon_256)
add_custom_command(OUTPUT ${taravelle_icon}
  COMMAND ${ICOTOOL} --create --output=${taravelle_icon} ${icon_pngs} --raw=${icon_256}
  DEPENDS ${icon_pngs} ${icon_256} VERBATIM)

set(taravelle_version_dots ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
string(REPLACE "." "," taravelle_version_commas ${taravelle_version_dots})
set(taravelle_manifest ${CMAKE_BINARY_DIR}/taravelle.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/app/win32/win32_taravelle.manifest.in ${taravelle_manifest} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/app/win32/win32_resources.rc.in
               ${CMAKE_BINARY_DIR}/taravelle.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/taravelle.rc PROPERTIES
  OBJECT_DEPENDS "${taravelle_icon};${taravelle_manifest}")
target_sources(taravelle PRIVATE ${CMAKE_BINARY_DIR}/taravelle.rc)
