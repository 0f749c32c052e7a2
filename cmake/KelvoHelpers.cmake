# Warnings and platform settings for our own targets only.
# Also the target's include root, by the floor of its folder (cmake/Floors.cmake).
function(kelvo_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  kelvo_floor_includes(${target})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
  endif()
endfunction()

# Statically linked Windows executables run without any mingw DLL beside them.
function(kelvo_static_exe target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
