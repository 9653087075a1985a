# Each folder of src/ is one static library kv_<folder>. The folders call each
# other in cycles (screens call the main window, the main window owns the
# screens), so they are linked as one group: kvcore, the core library that the
# program and the tests link. A test may name a smaller group of folders, which
# keeps engine tests free of the widgets.

set(KV_MODULES shell platform media render player content lessons library downloads settings controller)

function(kv_module name)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)   # a folder with no code yet
  endif()
  add_library(kv_${name} STATIC ${_src})
  target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kv_${name} PUBLIC kvqt)
endfunction()

# kv_group(<target> <folders...>): link the folders' libraries as one group.
# Extra targets may follow the keyword EXTRA; they join the group.
function(kv_group target)
  cmake_parse_arguments(G "" "" "EXTRA" ${ARGN})
  set(_libs ${G_EXTRA})
  foreach(m ${G_UNPARSED_ARGUMENTS})
    list(APPEND _libs kv_${m})
  endforeach()
  list(JOIN _libs "," _joined)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${_joined}>" kvqt)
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
  kv_group(${_exe} ${T_MODULES} EXTRA kvtestsupport)
  target_link_libraries(${_exe} PRIVATE Qt5::Test ${T_LIBS})
  add_test(NAME ${folder}_${name} COMMAND ${_exe})
  set_tests_properties(${folder}_${name} PROPERTIES TIMEOUT 300 LABELS ${folder})
endfunction()
