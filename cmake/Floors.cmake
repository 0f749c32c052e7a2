# Include roots by floor (cmake/floors.txt). Sources include by path from the
# top of the tree ("conversion/apt_reader.h"); a target does not get the top
# itself but a folder in the build tree holding links to its own floor and
# the floors below it, so an include that reaches up does not compile.

# Made afresh at every configure, so that a floor taken out of the table goes
# (the removal takes the links, never what they point at).
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/floors)
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/floors.txt _kelvo_floor_lines REGEX "^[a-z/]+:")
set(KELVO_FLOORS "")
foreach(line IN LISTS _kelvo_floor_lines)
  string(REGEX MATCH "^([a-z/]+):(.*)$" _ "${line}")
  set(floor "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" below)
  string(REPLACE " " ";" below "${below}")
  list(FILTER below EXCLUDE REGEX "^$")
  list(APPEND KELVO_FLOORS ${floor})
  set(_kelvo_below_${floor} ${below})
endforeach()

# kelvo_floor_closure(<out-var> <floor>...): the floors and every floor below them.
function(kelvo_floor_closure out)
  set(result "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending floor)
    if(floor IN_LIST result)
      continue()
    endif()
    if(NOT floor IN_LIST KELVO_FLOORS)
      message(FATAL_ERROR "cmake/floors.txt has no floor ${floor}")
    endif()
    list(APPEND result ${floor})
    list(APPEND pending ${_kelvo_below_${floor}})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kelvo_floor_root(<out-var> <floor>...): a folder of links to those floors
# and everything below them, made once per set.
function(kelvo_floor_root out)
  kelvo_floor_closure(floors ${ARGN})
  list(SORT floors)
  string(REPLACE "/" "_" name "${ARGN}")
  string(REPLACE ";" "+" name "${name}")
  set(root ${CMAKE_BINARY_DIR}/floors/${name})
  set(linked "")
  foreach(floor IN LISTS floors)
    # A floor inside one already linked (tests/support in tests) comes with it;
    # sorted, the outer one comes first.
    set(inside FALSE)
    foreach(outer IN LISTS linked)
      string(FIND "${floor}" "${outer}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(inside)
      continue()
    endif()
    list(APPEND linked ${floor})
    if(NOT IS_SYMLINK ${root}/${floor})
      get_filename_component(parent ${root}/${floor} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${floor} ${root}/${floor} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The include root of a target made in the current folder: its floor is the
# folder's (a tests/ folder stands on its folder and tests/support; anything
# else under tests/ on the floor `tests`).
function(kelvo_floor_includes target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^tests/support")
    set(floors tests/support)
  elseif(folder MATCHES "^tests(/|$)")
    set(floors tests)
  elseif(folder MATCHES "^(.+)/tests(/.*)?$")
    set(floors ${CMAKE_MATCH_1} tests/support)
  else()
    set(floors ${folder})
  endif()
  kelvo_floor_root(root ${floors})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PRIVATE ${root})
  endif()
endfunction()
