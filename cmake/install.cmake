# What `cmake --install` puts where: the two programs and their speech worker, and the files a desktop finds the
# program by (desktop entry, icon, AppStream metainfo), the manual pages, bash completion,
# and the copyright and changelog that a Debian package carries.
include(GNUInstallDirs)

set(SORRELIN_APP_ID org.sorrelin.Sorrelin)
set(SORRELIN_DIST_DIR ${CMAKE_CURRENT_LIST_DIR}/../dist)
cmake_path(NORMAL_PATH SORRELIN_DIST_DIR)
# Debian's place, named after the package rather than the project's capitalised name.
set(SORRELIN_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/sorrelin)
# Folders made by the install are world-readable whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS sorrelin sorrelin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The offline voice's worker program, which both programs look for in <prefix>/libexec/sorrelin/
# (platform/speech/offline/speech_workers.h); it is started by them, never by a user.
install(TARGETS sorrelin-speech-worker RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/sorrelin)
# A stripped install (CPack's) also drops the compilers' .comment notes, as dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${CMAKE_INSTALL_BINDIR}/sorrelin ${CMAKE_INSTALL_BINDIR}/sorrelin-cli
                    ${CMAKE_INSTALL_LIBEXECDIR}/sorrelin/sorrelin-speech-worker)
      execute_process(
        COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

install(FILES ${SORRELIN_DIST_DIR}/${SORRELIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SORRELIN_DIST_DIR}/${SORRELIN_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${SORRELIN_DIST_DIR}/${SORRELIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SORRELIN_DIST_DIR}/bash-completion/sorrelin-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${SORRELIN_DIST_DIR}/debian/copyright DESTINATION ${SORRELIN_INSTALL_DOCDIR})

# Manual pages and the changelog go in compressed, as Debian keeps them; -n leaves the name
# and time stamp out, so the same text always gives the same bytes.
find_program(SORRELIN_GZIP gzip REQUIRED)
set(SORRELIN_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/dist)
set(compressed_files)
foreach(source man/sorrelin.1 man/sorrelin-cli.1 debian/changelog)
  set(output ${SORRELIN_COMPRESSED_DIR}/${source}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SORRELIN_COMPRESSED_DIR}/man
            ${SORRELIN_COMPRESSED_DIR}/debian
    COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${SORRELIN_GZIP}
            ${SORRELIN_DIST_DIR}/${source} ${output}
    DEPENDS ${SORRELIN_DIST_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND compressed_files ${output})
endforeach()
add_custom_target(sorrelin_compressed_docs ALL DEPENDS ${compressed_files})

install(FILES ${SORRELIN_COMPRESSED_DIR}/man/sorrelin.1.gz
              ${SORRELIN_COMPRESSED_DIR}/man/sorrelin-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SORRELIN_COMPRESSED_DIR}/debian/changelog.gz
        DESTINATION ${SORRELIN_INSTALL_DOCDIR})
