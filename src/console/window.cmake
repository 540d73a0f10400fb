# The text window of the windowed program (included by CMakeLists.txt here).
#
#   bimix_text_window  the window's logic and its character sets: plain code,
#                      no toolkit, tested without a display
#   bimix_window       the system's face: the window and the message box, on
#                      Windows drawn with GDI (win32/), elsewhere with FLTK on
#                      the X desktop
if(NOT BIMIX_WINDOW)
  return()
endif()

add_library(bimix_text_window STATIC
  text_window.cpp
  window_charset.cpp)
target_link_libraries(bimix_text_window PUBLIC bimix_console)
bimix_floor_view(bimix_text_window console ${bimix_floors_console})

if(WIN32)
  add_library(bimix_window STATIC
    win32/stop_box.cpp
    win32/window_face.cpp)
  target_link_libraries(bimix_window PUBLIC bimix_text_window bimix_console user32 gdi32)
  bimix_floor_view(bimix_window console ${bimix_floors_console})
  return()
endif()

# The toolkit is linked from its static archive, as its own configuration
# tool gives it: so the program loads no shared C++ run-time through it.
find_program(FLTK_CONFIG fltk-config)
if(NOT FLTK_CONFIG)
  message(FATAL_ERROR "bimix needs FLTK 1.3 (fltk-config not found; Debian: libfltk1.3-dev), "
                      "or configure with -DBIMIX_WINDOW=OFF")
endif()
execute_process(COMMAND ${FLTK_CONFIG} --ldstaticflags
  OUTPUT_VARIABLE FLTK_STATIC_FLAGS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${FLTK_CONFIG} --includedir
  OUTPUT_VARIABLE FLTK_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(FLTK_STATIC_FLAGS UNIX_COMMAND "${FLTK_STATIC_FLAGS}")

# Some of the X libraries the archive needs may be installed without their
# development link (libNAME.so): link those by their versioned file name.
set(FLTK_LINK)
foreach(flag IN LISTS FLTK_STATIC_FLAGS)
  if(flag MATCHES "^-l(.+)$")
    set(name ${CMAKE_MATCH_1})
    find_library(BIMIX_LIB_${name} NAMES ${name})
    if(NOT BIMIX_LIB_${name})
      file(GLOB versioned
        /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/lib${name}.so.[0-9]
        /lib/${CMAKE_LIBRARY_ARCHITECTURE}/lib${name}.so.[0-9])
      list(LENGTH versioned found)
      if(found EQUAL 0)
        message(FATAL_ERROR "bimix: the library ${name} that FLTK needs is not installed")
      endif()
      list(GET versioned 0 BIMIX_LIB_${name})
    endif()
    list(APPEND FLTK_LINK ${BIMIX_LIB_${name}})
  else()
    list(APPEND FLTK_LINK ${flag})
  endif()
endforeach()

add_library(bimix_window STATIC
  window_display.cpp
  window_face.cpp
  window_stop_box.cpp)
if(NOT FLTK_INCLUDE STREQUAL "/usr/include")
  target_include_directories(bimix_window SYSTEM PRIVATE ${FLTK_INCLUDE})
endif()
target_link_libraries(bimix_window PUBLIC bimix_text_window bimix_console ${FLTK_LINK})
bimix_floor_view(bimix_window console ${bimix_floors_console})
