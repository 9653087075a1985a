# Each folder of src/ is one static library kv_<folder> that links the folders
# it uses, declared with kv_module(<folder> DEPENDS <folders...>). The folders
# depend one way (cmake/Layers.cmake): configuring fails when the declared
# graph has a circle, and the build fails when a source includes a header of a
# folder its own folder does not declare. (The link order alone would not
# catch a reference back up: lld, and any object already pulled in, resolve it.)

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The folders, lowest first.
set(KV_MODULES shell platform media render library downloads settings content lessons player controller)

function(kv_module name)
  cmake_parse_arguments(M "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)   # a folder with no code yet
  endif()
  add_library(kv_${name} STATIC ${_src})
  target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kv_${name} PUBLIC kvqt)
  foreach(d ${M_DEPENDS})
    target_link_libraries(kv_${name} PUBLIC kv_${d})
  endforeach()
  list(JOIN M_DEPENDS "," _deps)
  set_property(GLOBAL APPEND PROPERTY KV_GRAPH "${name}:${_deps}")
  set_property(GLOBAL APPEND PROPERTY KV_SOURCES ${_src})
endfunction()

# Run once every folder is declared: refuses a circle at configure time and
# adds the include check (target kv_layers) that every folder's build waits for.
function(kv_check_layers)
  get_property(_graph GLOBAL PROPERTY KV_GRAPH)
  get_property(_sources GLOBAL PROPERTY KV_SOURCES)
  kv_layers_cycle("${_graph}" _cycle)
  if(_cycle)
    message(FATAL_ERROR "${_cycle}")
  endif()
  set(_stamp ${CMAKE_BINARY_DIR}/kv_layers.stamp)
  string(REPLACE ";" "|" _arg "${_graph}")   # one command-line word
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DKV_SRC=${CMAKE_SOURCE_DIR}/src -DKV_GRAPH=${_arg}
            -P ${CMAKE_SOURCE_DIR}/cmake/Layers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_sources} ${CMAKE_SOURCE_DIR}/cmake/Layers.cmake
    COMMENT "Checking that the folders depend one way"
    VERBATIM)
  add_custom_target(kv_layers ALL DEPENDS ${_stamp})
  foreach(_entry IN LISTS _graph)
    string(REGEX REPLACE ":.*$" "" _name "${_entry}")
    add_dependencies(kv_${_name} kv_layers)
  endforeach()
  set(KV_GRAPH_ARG "${_arg}" PARENT_SCOPE)
endfunction()

# The former name of kv_link.
function(kv_group target)
  kv_link(${target} ${ARGN})
endfunction()

# kv_link(<target> <folders...> [EXTRA targets...]): links the folders'
# libraries (and, through them, what they depend on) and the extra targets.
function(kv_link target)
  cmake_parse_arguments(G "" "" "EXTRA" ${ARGN})
  set(_libs ${G_EXTRA})
  foreach(m ${G_UNPARSED_ARGUMENTS})
    list(APPEND _libs kv_${m})
  endforeach()
  target_link_libraries(${target} PRIVATE ${_libs} kvqt)
endfunction()

# kv_add_test(<folder> <name> [MODULES folders...] [LIBS libraries...])
# tests/<folder>/tst_<name>.cpp becomes the CTest test <folder>_<name>.
# Without MODULES the test links every folder.
function(kv_add_test folder name)
  cmake_parse_arguments(T "" "" "MODULES;LIBS" ${ARGN})
  if(NOT T_MODULES)
    set(T_MODULES ${KV_MODULES})
  endif()
  set(_exe tst_${folder}_${name})
  add_executable(${_exe} ${CMAKE_SOURCE_DIR}/tests/${folder}/tst_${name}.cpp)
  kv_link(${_exe} ${T_MODULES} EXTRA kvtestsupport)
  target_link_libraries(${_exe} PRIVATE Qt5::Test ${T_LIBS})
  add_test(NAME ${folder}_${name} COMMAND ${_exe})
  set_tests_properties(${folder}_${name} PROPERTIES TIMEOUT 300 LABELS ${folder})
endfunction()
