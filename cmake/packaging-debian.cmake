# The Debian packages (included by cmake/packaging.cmake), one for each
# component of the install rules, installed under /usr:
#   bimix          (the unnamed component) the programs, their manual pages,
#                  and the copyright file and changelog in share/doc/bimix
#   libbimix2      (library) the shared library libbimix.so.2, with its
#                  symbols file (from src/library/exported_symbols.txt)
#   libbimix-dev   (development) bimix.h, the static library, the link
#                  libbimix.so, bimix.pc, the CMake package and the
#                  library's manual pages (section 3)
#   python3-bimix  (python) the Python module bimix
# Build them from a configured and built tree with
#
#   cpack --config <build>/CPackConfig.cmake -B <folder>
#
# which writes <folder>/<package>_<version>_<arch>.deb.  scripts/package-test
# builds them and checks them, lintian included.
#
# The runtime dependencies are those that dpkg-shlibdeps finds for the libraries
# the built programs really load: BimixD uses no C++ run-time code, so it
# needs only the C library; bimix carries FLTK (linked from its static archive) and
# needs the X and font libraries that FLTK draws with.  They are worked out
# when cpack runs, by the small script that this file generates as
# <build>/bimix-package-depends.cmake; it needs dpkg-shlibdeps (Debian package
# dpkg-dev), but not the "file" tool that CPack's own search would want.

# --- share/doc/bimix: the copyright file and the changelog
# The copyright file in Debian's machine-readable format, with the licence
# text of LICENSE (its lines indented by one blank, its empty lines as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" followed by the licence")
endif()
set(BIMIX_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" license "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n\n+" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(BIMIX_LICENSE_TEXT " ${license}")
configure_file(${PROJECT_SOURCE_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)

# The changelog, compressed as Debian wants it (gzip -9, no name or time
# stamp).  The package is native (its version has no Debian revision), so it
# is changelog.gz.
find_program(BIMIX_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${BIMIX_GZIP} -9 -n -c ${BIMIX_CHANGELOG} > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${BIMIX_CHANGELOG}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(bimix_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Every package has its own copy of both.
foreach(component library development python)
  set(package ${BIMIX_DEB_PACKAGE_${component}})
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# lintian's overrides, each with its reason (debian/lintian-overrides).
install(FILES ${PROJECT_SOURCE_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME bimix)

# --- the packages
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified library development)
if(BIMIX_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME bimix)
foreach(component library development python)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${BIMIX_DEB_PACKAGE_${component}})
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "read, pool and write sample statistics files (library)
libbimix reads the sample statistics files of bimix (means, standard
deviations, correlation matrix and size of a sample), pools two samples with
the very bits of BimixD and any number of samples exactly as bimix-pool
does, and writes totals in the same layout.
.
This package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "read, pool and write sample statistics files (development files)
libbimix reads the sample statistics files of bimix (means, standard
deviations, correlation matrix and size of a sample), pools two samples with
the very bits of BimixD and any number of samples exactly as bimix-pool
does, and writes totals in the same layout.
.
This package holds the header bimix.h, the static library, the pkg-config
file bimix.pc, the CMake package (find_package(bimix)) and the manual pages
of the calls (man libbimix).")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "read, pool and write sample statistics files (Python 3)
The module bimix reads the sample statistics files of bimix into numpy
arrays and exact fractions, pools two samples with the very bits of BimixD
and any number of samples exactly as bimix-pool does (decimal values with
every written digit correct), and writes totals in the same layout.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${BIMIX_DEB_PACKAGE_library} (= ${PROJECT_VERSION})")

# The library's symbols file and its ldconfig trigger (CPack's postinst and
# postrm call ldconfig too: lintian's tag for that is overridden, with this
# reason, in debian/libbimix2.lintian-overrides).
install(FILES ${PROJECT_SOURCE_DIR}/debian/libbimix2.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${BIMIX_DEB_PACKAGE_library} COMPONENT library)
file(STRINGS ${PROJECT_SOURCE_DIR}/src/library/exported_symbols.txt bimix_exported REGEX "^bimix_")
# Every symbol is as old as the SONAME: libbimix.so.2 begins with 1.1.0.
set(symbols "libbimix.so.2 ${BIMIX_DEB_PACKAGE_library} #MINVER#\n* Build-Depends-Package: ${BIMIX_DEB_PACKAGE_development}\n BIMIX_2@BIMIX_2 1.1.0\n")
foreach(symbol ${bimix_exported})
  string(APPEND symbols " ${symbol}@BIMIX_2 1.1.0\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/debian-library/symbols "${symbols}")
file(WRITE ${PROJECT_BINARY_DIR}/debian-library/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/debian-library/symbols ${PROJECT_BINARY_DIR}/debian-library/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

# Each package's description: its summary line, then the long text.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
foreach(component LIBRARY DEVELOPMENT PYTHON)
  set(CPACK_DEBIAN_${component}_DESCRIPTION "${CPACK_COMPONENT_${component}_DESCRIPTION}")
endforeach()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The module is built for one version of Python 3: python3 (>= 3.X), (<< 3.X+1).
set(bimix_python_next "")
if(BIMIX_PYTHON)
  string(REGEX REPLACE "^3\\.([0-9]+)$" "\\1" minor "${BIMIX_PYTHON_VERSION}")
  math(EXPR minor "${minor} + 1")
  set(bimix_python_next 3.${minor})
endif()
set(BIMIX_PACKAGED_PROGRAMS "\"$<TARGET_FILE:BimixD>\" \"$<TARGET_FILE:bimix-pool>\" \"$<TARGET_FILE:bimix-summarize>\"")
set(BIMIX_PACKAGED_LIBRARY "\"$<TARGET_FILE:bimix_shared>\"")
set(BIMIX_PACKAGED_MODULE "")
set(bimix_package_module no)
if(BIMIX_PYTHON)
  set(bimix_package_module yes)
  set(BIMIX_PACKAGED_MODULE "\"$<TARGET_FILE:bimix_python>\"")
endif()
if(TARGET bimix)
  string(APPEND BIMIX_PACKAGED_PROGRAMS " \"$<TARGET_FILE:bimix>\"")
endif()
string(CONFIGURE [[
# Generated by cmake/packaging-debian.cmake; cpack runs it before it builds a
# package.  For the Debian package: installs under /usr, and sets the Depends
# field from the libraries the packaged programs load.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Every package's description begins with its own summary line.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  find_program(BIMIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT BIMIX_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (Debian package dpkg-dev) "
                        "to find its runtime dependencies")
  endif()
  # dpkg-shlibdeps wants to run in a source tree: give it an empty one.
  function(bimix_shlibs_depends variable)
    set(tree "${CPACK_PACKAGE_DIRECTORY}/_bimix_shlibdeps")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}/debian")
    file(TOUCH "${tree}/debian/control")
    execute_process(
      COMMAND "${BIMIX_DPKG_SHLIBDEPS}" -O ${ARGN}
      WORKING_DIRECTORY "${tree}"
      OUTPUT_VARIABLE found ERROR_VARIABLE complaints RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REMOVE_RECURSE "${tree}")
    if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
      message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${complaints}")
    endif()
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endfunction()
  bimix_shlibs_depends(CPACK_DEBIAN_PACKAGE_DEPENDS @BIMIX_PACKAGED_PROGRAMS@)
  bimix_shlibs_depends(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS @BIMIX_PACKAGED_LIBRARY@)
  if("@bimix_package_module@" STREQUAL "yes")
    bimix_shlibs_depends(module_depends @BIMIX_PACKAGED_MODULE@)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "${module_depends}, python3 (>= @BIMIX_PYTHON_VERSION@), python3 (<< @bimix_python_next@), python3-numpy")
  endif()
endif()
]] depends_script @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/bimix-package-depends.cmake)
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "${depends_script}")
