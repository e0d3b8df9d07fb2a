# kiv_add_module(<name> [USES <module>...] [LINKS <target>...])
#
# Makes the current folder the object library kiv_<name> and a part of the shared library. It sees the headers of the
# modules that it USES and of no other. Headers under include/ are installed; all others stay inside the library.
function(kiv_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS")
  list(TRANSFORM arg_USES PREPEND kiv_)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp src/*.cpp)
  add_library(kiv_${name} OBJECT ${sources})

  target_include_directories(kiv_${name} PUBLIC .)
  foreach(folder include src LocalInterfaces)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
      target_include_directories(kiv_${name} PUBLIC ${folder})
    endif()
  endforeach()
  target_link_libraries(kiv_${name} PUBLIC ${arg_USES} PRIVATE ${arg_LINKS})
  # Hands the objects on to a program that links this module only through another one.
  target_sources(kiv_${name} INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:kiv_${name}>>)

  set_property(GLOBAL APPEND PROPERTY KIV_MODULES kiv_${name})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set_property(GLOBAL APPEND PROPERTY KIV_HEADER_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt.
function(kiv_add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()
