# A release build is what the Debian package ships, so it is built the way
# Debian builds its own packages (dpkg-buildflags): fortified libc calls,
# stack protector, format string checks, a read-only relocation table bound
# at start (relro, BIND_NOW) and position independent executables. It also
# keeps its debug information (-g): the package has the binaries and modules
# stripped, and build/release/debug keeps their symbols (cmake/Packaging.cmake).
# The sanitizer and fuzzing builds stay as they are: _FORTIFY_SOURCE and the
# sanitizers check the same calls in ways that get in each other's way.
set(_velmora_release_types Release RelWithDebInfo MinSizeRel)
if(CMAKE_BUILD_TYPE IN_LIST _velmora_release_types AND NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-g -fstack-protector-strong -Wformat -Werror=format-security
                      -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  set(VELMORA_HARDENED ON)
endif()
