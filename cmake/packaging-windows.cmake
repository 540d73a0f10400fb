# The Windows packages (included by packaging.cmake in a Windows build): a zip
# and an installer, both holding everything the install rules put under the
# prefix: the programs in bin\, the README and the licence, and the manual
# pages as text in doc\.  Build them from a configured and built tree with
#
#   cpack --config <build>/CPackConfig.cmake -B <folder>
#
# which writes <folder>/bimix-<version>-win64.zip and
# <folder>/bimix-<version>-win64.exe.  The installer is made with NSIS
# (Debian package nsis); it puts the programs in
# "Program Files\bimix\bin" and that folder on the system's PATH (for all
# users; its options page offers the current user alone, or no change), and
# its uninstaller takes both away again.  scripts/package-test checks both.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_VENDOR bimix)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY bimix)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY bimix)

# The zip unpacks into one folder named after the package.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# The programs are 64-bit: the installer puts them in the 64-bit Program Files.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "bimix ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "bimix ${PROJECT_VERSION}")
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# Our options page (cmake/nsis/NSIS.InstallOptions.ini.in) adds the programs'
# folder to the PATH of all users unless the user chooses otherwise; CPack
# finds it on the module path before its own.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)

# The README and the licence beside the folders; the manual pages come from
# man/.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# The stripped programs and DLL of the zip and of the installer are the same
# bytes: strip writes a PE file's time stamp from SOURCE_DATE_EPOCH where it is
# set (else from the clock, which differs between the two packages).  cpack
# sets it to the release's date, read from the changelog, unless it is given.
execute_process(COMMAND date -u -d "${BIMIX_RELEASE_DATE}" +%s OUTPUT_VARIABLE bimix_release_epoch
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${PROJECT_BINARY_DIR}/bimix-package-epoch.cmake
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${bimix_release_epoch})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/bimix-package-epoch.cmake)
