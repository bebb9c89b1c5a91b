# Every manual page under docs/man/, gzipped as Debian wants them (-9n: no name, no time stamp, so
# the same page always gives the same bytes), installed into share/man/man1.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
file(GLOB MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(GZIPPED_MAN_PAGES)
foreach(page ${MAN_PAGES})
    get_filename_component(name ${page} NAME)
    set(gzipped ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${page} > ${gzipped}
        DEPENDS ${page} VERBATIM)
    list(APPEND GZIPPED_MAN_PAGES ${gzipped})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${GZIPPED_MAN_PAGES})
install(FILES ${GZIPPED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
