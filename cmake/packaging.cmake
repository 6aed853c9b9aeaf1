# The Debian package that scripts/package builds with `cpack -G DEB`: what `cmake --install`
# installs, under /usr. The libraries it needs are found by dpkg-shlibdeps from the
# programs themselves, so the list never drifts from what they link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorrelin)
set(CPACK_PACKAGE_VENDOR "The Sorrelin developers")
set(CPACK_PACKAGE_CONTACT "Sorrelin developers <developers@sorrelin.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns the text of a PDF into spoken MP3 files")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorrelin imports the text of a PDF page by page into a plain-text edit file,
which the user may correct in any text editor, groups the pages into chapters
and speaks each chapter into a numbered MP3 file.

The desktop program sorrelin does this from one small window; sorrelin-cli
does the same from a terminal. The voice is either the online speech service
behind Google Translate, which receives the text of the document, or the
built-in espeak-ng voice, which needs no network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://sorrelin.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not libraries, so dpkg-shlibdeps cannot see them: the certificates the online voice checks
# the service against, and xdg-open, which opens the edit file in the desktop's editor.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
