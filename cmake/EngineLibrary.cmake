# engine_library(NAME [DIR folder] [EXCLUDE regex] [extra sources]) makes a static library of
# every .cpp in the current folder, or in DIR (subfolders included), less the files whose path
# matches EXCLUDE. Units whose name ends in "_cp932.cpp" hold the system's
# Japanese texts and are compiled so that string literals come out as Shift-JIS.
function(engine_library name)
  cmake_parse_arguments(PARSE_ARGV 1 lib "" "DIR;EXCLUDE" "")
  if(NOT lib_DIR)
    set(lib_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${lib_DIR}/*.cpp ${lib_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(bench|fuzz)_[^/]*$")
  if(lib_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${lib_EXCLUDE}")
  endif()
  if(NOT srcs AND NOT lib_UNPARSED_ARGUMENTS)
    # A subsystem with nothing built yet still takes its place in the layers.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    list(APPEND srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs} ${lib_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ENGINE_GENERATED_DIR})
  target_link_libraries(${name} PUBLIC Boost::headers Threads::Threads)
  foreach(src IN LISTS srcs)
    if(src MATCHES "_cp932\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
    endif()
  endforeach()
endfunction()
