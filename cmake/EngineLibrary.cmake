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
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "_cp932\\.cpp$")
      continue()
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
    else()
      # Other compilers (clang, for the fuzz build) have no CP932 execution character set: these
      # units hold only texts, so g++ compiles them to objects the library takes as they are.
      engine_cp932_object(${src} object)
      list(REMOVE_ITEM srcs ${src})
      list(APPEND srcs ${object})
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs} ${lib_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ENGINE_GENERATED_DIR})
  target_link_libraries(${name} PUBLIC Boost::headers Threads::Threads)
endfunction()

# engine_cp932_object(SOURCE VAR): compiles a text unit with g++ into an object, its path in VAR.
function(engine_cp932_object src var)
  find_program(ENGINE_CP932_CXX NAMES g++ REQUIRED)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" base ${rel})
  set(object ${CMAKE_BINARY_DIR}/cp932_objects/${base}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${ENGINE_CP932_CXX} -std=c++20 -O1 -fPIC -finput-charset=UTF-8 -fexec-charset=CP932
            -I${PROJECT_SOURCE_DIR} -I${ENGINE_GENERATED_DIR} -MD -MF ${object}.d -c ${src} -o ${object}
    DEPENDS ${src}
    DEPFILE ${object}.d
    COMMENT "Compiling ${rel} with CP932 texts"
    VERBATIM)
  set(${var} ${object} PARENT_SCOPE)
endfunction()
