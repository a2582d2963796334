# What `cmake --install` puts beside the programs, and the Debian package that CPack makes of
# it: murmelin_VERSION_ARCH.deb, installed with `apt-get install ./murmelin_*.deb`.
#
# The programs' own install rules live with their targets (boot/, tools/pack).

set(MURML_MAINTAINER_EMAIL "maintainers@murmelin.invalid"
    CACHE STRING "The address of the Debian package's maintainer and changelog signer")
set(MURML_MAINTAINER "Murmelin developers <${MURML_MAINTAINER_EMAIL}>")

# Directories that an install creates are 0755 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# ---- Manual pages and the package's documents, compressed as Debian wants them -----------

set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})

# gzip -9n: no name and no time stamp in the header, so the same page gives the same bytes.
function(murml_gzip source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND gzip -9nc ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(manual_pages murml velp murml-pack)
set(compressed_docs)
foreach(page ${manual_pages})
    murml_gzip(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${packaging_dir}/${page}.1.gz)
    list(APPEND compressed_docs ${packaging_dir}/${page}.1.gz)
    install(FILES ${packaging_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# ---- The menu entry: the interactive mode in the user's terminal, with its icon -----------------

install(FILES ${PROJECT_SOURCE_DIR}/docs/murmelin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/docs/murmelin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The changelog of a native package, in the format that dpkg-parsechangelog reads. It is
# dated when the build is configured, or by SOURCE_DATE_EPOCH for a reproducible build.
string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${packaging_dir}/changelog.in
"murmelin (${PROJECT_VERSION}) unstable; urgency=medium

  * First release: murml, velp and murml-pack, with their manual pages.

 -- ${MURML_MAINTAINER}  @MURML_RELEASE_DATE@
")
set(MURML_RELEASE_DATE "${release_date}")
configure_file(${packaging_dir}/changelog.in ${packaging_dir}/changelog @ONLY)
murml_gzip(${packaging_dir}/changelog ${packaging_dir}/changelog.gz)
list(APPEND compressed_docs ${packaging_dir}/changelog.gz)

# The copyright file, in Debian's machine-readable format: the project's licence (LICENSE,
# each line indented and a blank line written " ."), and what the recordings are made with.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " MURML_LICENSE_TEXT " ${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${packaging_dir}/copyright @ONLY)

add_custom_target(murml_compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package -----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murmelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MURML_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speaks 105 recorded words through an emulated PC speaker")
# CPack puts the summary first and indents these lines as the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Murmelin makes the computer talk from 105 recorded English words, played as
packed 1-bit samples through the speaker of an emulated IBM PC and heard on
the sound card. The command murml hello there del10 sp5 who is it speaks a
sentence with a pause and a change of speed; murml alone opens a full-screen
text interface to sample the words and compose sentences.

velp plays the sentences that the interface records, and murml-pack turns
any audio file into a sound file that murml plays.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# murml opens libpulse (a sound server), libasound (ALSA) or SDL (the rest) with dlopen when it
# plays to a sound device, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, libasound2, libsdl2-2.0-0")
include(CPack)
