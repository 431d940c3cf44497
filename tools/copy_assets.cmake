# Copies the assets shipped in resources/ into the program folder, each only when it exists there:
# the default print templates, the import templates, the welcome page and the update log.
# Run at build time: cmake -DSOURCE=<resources> -DDESTINATION=<program folder> -P copy_assets.cmake
foreach(folder Print_bak Template Navigator)
  if(IS_DIRECTORY "${SOURCE}/${folder}")
    file(COPY "${SOURCE}/${folder}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
file(GLOB update_logs "${SOURCE}/TP_updatelog*.txt")
if(update_logs)
  file(COPY ${update_logs} DESTINATION "${DESTINATION}")
endif()
