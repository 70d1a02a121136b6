# Run by CPack on the staged tree: man page and changelog compressed with
# gzip -9n, as Debian policy asks.
file(GLOB_RECURSE pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.6)
file(GLOB stage_docs LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/taravelle)
foreach(dir IN LISTS stage_docs)
  file(COPY_FILE ${CPACK_TARAVELLE_CHANGELOG} ${dir}/changelog)
  list(APPEND pages ${dir}/changelog)
endforeach()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
