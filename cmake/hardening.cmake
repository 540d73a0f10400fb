# The distribution's standard hardening (included by CMakeLists.txt), the
# flags that dpkg-buildflags gives a Debian package: the checked variants of
# the C library's string and memory functions (_FORTIFY_SOURCE=2), a canary
# in every function with a local array or address-taken local
# (-fstack-protector-strong), and full RELRO: the relocations read-only once
# the loader has resolved every symbol at start (-z relro -z now).  They apply
# to every target alike, so the benchmark's floors keep BimixD's flags.
#
# - _FORTIFY_SOURCE needs the optimiser (the C library warns without it), so a
#   Debug build leaves it out; so do the sanitizer and fuzz builds, whose
#   run-time checks the same calls its own way.
# - RELRO and -z now are ELF linker options: a Windows build has no such
#   thing (its linker marks the programs for address randomisation and a
#   non-executable data area by default).
# - WebAssembly has none of them: its memory safety is the engine's, its C
#   library has no checked variants and its linker no RELRO.
option(BIMIX_HARDENING "Build with the standard hardening flags" ON)
if(NOT BIMIX_HARDENING OR EMSCRIPTEN)
  return()
endif()

# Also when linking: where the C library has no stack protector of its own
# (mingw-w64), the compiler then links GCC's (libssp).
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)
if(NOT BIMIX_SANITIZE AND NOT BIMIX_FUZZ)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
if(NOT WIN32)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
