# Compiles through ccache when it is installed: a build of what was built before (another build
# folder, a clean rebuild, a branch switched back) takes the objects from its cache. It is never
# required, and it changes no object. -DNEROVA_CCACHE=OFF turns it off; a compiler launcher given
# on the command line is kept.
option(NEROVA_CCACHE "Compile through ccache when it is installed" ON)
if(NEROVA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(NEROVA_CCACHE_PROGRAM ccache)
  if(NEROVA_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${NEROVA_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${NEROVA_CCACHE_PROGRAM})
  endif()
endif()
