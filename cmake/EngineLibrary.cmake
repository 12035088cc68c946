# engine_library(NAME) makes a static library of every .cpp in the current folder
# (subfolders included). Units whose name ends in "_cp932.cpp" hold the system's
# Japanese texts and are compiled so that string literals come out as Shift-JIS.
function(engine_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(bench|fuzz)_[^/]*$")
  add_library(${name} STATIC ${srcs} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ENGINE_GENERATED_DIR})
  target_link_libraries(${name} PUBLIC Boost::headers Threads::Threads)
  foreach(src IN LISTS srcs)
    if(src MATCHES "_cp932\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
    endif()
  endforeach()
endfunction()
