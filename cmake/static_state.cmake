# The object files of every target of src/, for the check that no mutable
# static state creeps in (tests/tools/static_state.py, run by the tests):
# static-state-objects.txt holds one line per object, the target's source
# folder and the object, tab-separated.
function(bimix_targets_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    bimix_targets_below(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The sources of the WebAssembly module (its room and its entry points) are
# compiled by the host's compiler too, for the check alone: the objects of
# the WebAssembly build do not say which data are read-only.
if(BIMIX_TESTS AND NOT EMSCRIPTEN AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  file(GLOB bimix_wasm_room ${PROJECT_SOURCE_DIR}/src/platform/wasm/*.cpp)
  add_library(bimix_static_state_wasm_room OBJECT ${bimix_wasm_room})
  target_include_directories(bimix_static_state_wasm_room PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(bimix_static_state_wasm_room PRIVATE BIMIX_FAST_PATHS=1)
  file(GLOB bimix_web_entries ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
  add_library(bimix_static_state_web OBJECT ${bimix_web_entries})
  target_link_libraries(bimix_static_state_web PRIVATE bimix_console_program bimix_pooltool)
  target_include_directories(bimix_static_state_web PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  set(bimix_wasm_lines "${PROJECT_SOURCE_DIR}\t$<JOIN:$<TARGET_OBJECTS:bimix_static_state_wasm_room>,\n${PROJECT_SOURCE_DIR}\t>\n")
  string(APPEND bimix_wasm_lines "${PROJECT_SOURCE_DIR}\t$<JOIN:$<TARGET_OBJECTS:bimix_static_state_web>,\n${PROJECT_SOURCE_DIR}\t>\n")
endif()

bimix_targets_below(${PROJECT_SOURCE_DIR}/src bimix_src_targets)
set(bimix_object_lines "")
foreach(target ${bimix_src_targets})
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|MODULE_LIBRARY)$")
    get_target_property(folder ${target} SOURCE_DIR)
    string(APPEND bimix_object_lines "${folder}\t$<JOIN:$<TARGET_OBJECTS:${target}>,\n${folder}\t>\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/static-state-objects.txt CONTENT "${bimix_object_lines}${bimix_wasm_lines}")
