# The fuzz build (DINO_FUZZ=ON, in its own build directory, CC=clang
# CXX=clang++): every library carries the fuzzer's coverage hooks and both
# sanitizers; only the fuzz targets link the fuzzer's main (tests/fuzz).
if(NOT DINO_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DINO_FUZZ needs clang++ (configure with CC=clang CXX=clang++)")
endif()
if(DINO_SANITIZE)
  message(FATAL_ERROR "DINO_FUZZ already builds with the sanitizers; leave DINO_SANITIZE off")
endif()
set(DINO_FUZZ_SANITIZERS address,undefined,float-cast-overflow)
add_compile_options(-fsanitize=fuzzer-no-link,${DINO_FUZZ_SANITIZERS} -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined,float-cast-overflow)
add_link_options(-fsanitize=${DINO_FUZZ_SANITIZERS})
