# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour, for
# std::thread), against the libraries scripts/windows-deps builds. Everything links statically,
# so the executables need no DLL beside them.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DSORRELIN_WINDOWS_PREFIX=$(scripts/windows-deps --prefix)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SORRELIN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SORRELIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SORRELIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SORRELIN_MINGW}-windres)
set(CMAKE_AR ${SORRELIN_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SORRELIN_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Toolchain files are read again for every try_compile, where cache entries are not: the
# prefix travels through the environment as well.
if(SORRELIN_WINDOWS_PREFIX)
  set(ENV{SORRELIN_WINDOWS_PREFIX} "${SORRELIN_WINDOWS_PREFIX}")
else()
  set(SORRELIN_WINDOWS_PREFIX "$ENV{SORRELIN_WINDOWS_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${SORRELIN_MINGW} ${SORRELIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${SORRELIN_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
if(SORRELIN_WINDOWS_PREFIX)
  set(wxWidgets_CONFIG_EXECUTABLE "${SORRELIN_WINDOWS_PREFIX}/bin/wx-config" CACHE FILEPATH "")
endif()

# Tests and test discovery run the executables under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
