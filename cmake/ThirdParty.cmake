# Header-only libraries from Debian packages: CLI11 (libcli11-dev) parses
# kelvo-convert's options, nlohmann/json (nlohmann-json3-dev) writes the JSON
# report. The cross build must not search /usr/include (the host's C library
# lives there too), so both folders are linked into one of the build tree's
# own, which every build uses alike.
set(KELVO_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${KELVO_THIRD_PARTY_INCLUDE})
foreach(header CLI/CLI.hpp nlohmann/json.hpp)
  string(MAKE_C_IDENTIFIER ${header} var)
  find_path(KELVO_${var}_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(folder ${header} DIRECTORY)
  file(CREATE_LINK ${KELVO_${var}_DIR}/${folder} ${KELVO_THIRD_PARTY_INCLUDE}/${folder} SYMBOLIC)
endforeach()

add_library(kelvo_cli11 INTERFACE)
target_include_directories(kelvo_cli11 SYSTEM INTERFACE ${KELVO_THIRD_PARTY_INCLUDE})
add_library(kelvo_json INTERFACE)
target_include_directories(kelvo_json SYSTEM INTERFACE ${KELVO_THIRD_PARTY_INCLUDE})
