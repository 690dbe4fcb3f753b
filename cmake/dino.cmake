# Shared build helpers.
set(DINO_LIBRARIES "" CACHE INTERNAL "")
set(DINO_INCLUDE_DIR ${CMAKE_SOURCE_DIR})

# dino_library(name dir): a static library of every .cpp/.c directly in dir
# (main.cpp excluded).
function(dino_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(empty ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC PkgConfig::LUA GLUT::GLUT OpenGL::GLU OpenGL::GL Threads::Threads)
  set(DINO_LIBRARIES ${DINO_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()
