# The manual pages, gzipped as Debian wants them (-9n: no name, no time stamp, so the same page
# always gives the same bytes): the English ones under docs/man/ into share/man/man1, and each
# translation under docs/man/LANGUAGE/ into share/man/LANGUAGE/man1, where man finds it for that
# language.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
file(GLOB_RECURSE MAN_PAGES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/docs/man
    ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(GZIPPED_MAN_PAGES)
foreach(page ${MAN_PAGES})
    get_filename_component(name ${page} NAME)
    get_filename_component(language ${page} DIRECTORY)
    set(gzipped ${PROJECT_BINARY_DIR}/man/${page}.gz)
    get_filename_component(gzipped_dir ${gzipped} DIRECTORY)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gzipped_dir}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gzipped}
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
    list(APPEND GZIPPED_MAN_PAGES ${gzipped})
    if(language)
        install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    else()
        install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${GZIPPED_MAN_PAGES})
