# bimix, the windowed program (included by CMakeLists.txt here).
if(NOT BIMIX_WINDOW)
  return()
endif()
add_executable(bimix bimix_main.cpp)
# On Windows a program of the graphical subsystem (-mwindows): no console.
set_target_properties(bimix PROPERTIES WIN32_EXECUTABLE TRUE)
target_link_libraries(bimix PRIVATE bimix_driver bimix_window)
bimix_floor_view(bimix programs ${bimix_floors_all})
target_link_options(bimix PRIVATE -static-libstdc++ -static-libgcc)
set_target_properties(bimix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS bimix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
