# The floors of src/ as the build enforces them: a target of a floor sees the
# headers of the floors it stands on and its own, and nothing above.  Each
# floor's view is a folder of this build tree, floors/VIEW, holding a
# symbolic link to src/FLOOR for each floor it may see; it is the target's
# only way to the headers of src/, so an include of a higher floor
# ("driver/run.h" from statsfile) does not compile.
#
#   bimix_floor_view(TARGET VIEW FLOOR...)

function(bimix_floor_view target view)
  set(folder ${PROJECT_BINARY_DIR}/floors/${view})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(floor ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${floor})
      message(FATAL_ERROR "bimix_floor_view: no floor src/${floor}")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${floor} ${folder}/${floor} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${folder})
endfunction()

# The floors, each with those it stands on (the links of its library).
set(bimix_floors_platform platform)
set(bimix_floors_runtime ${bimix_floors_platform} runtime)
set(bimix_floors_pooling ${bimix_floors_runtime} pooling)
set(bimix_floors_stop ${bimix_floors_pooling} stop)
set(bimix_floors_statsfile ${bimix_floors_pooling} statsfile)
set(bimix_floors_console ${bimix_floors_stop} console)
set(bimix_floors_driver ${bimix_floors_console} statsfile driver)
set(bimix_floors_exact ${bimix_floors_statsfile} exact)
set(bimix_floors_table ${bimix_floors_exact} table)
set(bimix_floors_library ${bimix_floors_table} library)
# bimix-pool and bimix-summarize stand on the public API (include/bimix.h,
# which the static library gives) and the platform, for their processes' own
# services.
set(bimix_floors_pooltool ${bimix_floors_platform} pooltool)
set(bimix_floors_summarize ${bimix_floors_platform} summarize)
# What stands on everything: the programs' mains and the WebAssembly module.
set(bimix_floors_all platform runtime pooling stop statsfile console driver exact table pooltool summarize programs web)
