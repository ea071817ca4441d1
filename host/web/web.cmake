# The program for the browser, built with emcmake: the core (app/, coding/, services/) with the
# web host, into a static site in the build tree's site/ folder. The glyph rasteriser is a
# build-machine tool, so it is compiled with the machine's own C++ compiler.
set(ZOVAVERE_NATIVE_CXX "c++" CACHE STRING "The build machine's C++ compiler, for the glyph rasteriser")
execute_process(COMMAND pkg-config --cflags --libs freetype2 OUTPUT_VARIABLE FREETYPE_FLAGS
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE FREETYPE_FOUND)
if(NOT FREETYPE_FOUND EQUAL 0)
  message(FATAL_ERROR "pkg-config finds no freetype2 for the glyph rasteriser (libfreetype-dev)")
endif()
separate_arguments(FREETYPE_FLAGS UNIX_COMMAND "${FREETYPE_FLAGS}")

set(GLYPH_TOOL ${CMAKE_BINARY_DIR}/native/glyph_table)
set(GLYPH_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/tools/glyph_table.cpp ${CMAKE_SOURCE_DIR}/services/codepage437.cpp)
add_custom_command(
  OUTPUT ${GLYPH_TOOL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/native
  COMMAND ${ZOVAVERE_NATIVE_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${GLYPH_TOOL_SOURCES} ${FREETYPE_FLAGS} -o ${GLYPH_TOOL}
  DEPENDS ${GLYPH_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/services/codepage437.h
  COMMENT "Building the glyph rasteriser for the build machine")
set(GLYPHS_CPP ${CMAKE_BINARY_DIR}/generated/glyphs.cpp)
add_custom_command(
  OUTPUT ${GLYPHS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${GLYPH_TOOL} ${ZOVAVERE_FONT} ${GLYPHS_CPP}
  DEPENDS ${GLYPH_TOOL} ${ZOVAVERE_FONT}
  COMMENT "Rasterising the code page 437 glyphs")

# The recovery's text model, counted by a build-machine tool too (TEXT_MODEL_TEXTS: the
# top-level CMakeLists.txt).
set(TEXT_MODEL_TOOL ${CMAKE_BINARY_DIR}/native/text_model)
set(TEXT_MODEL_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/tools/text_model.cpp ${CMAKE_SOURCE_DIR}/services/codepage437.cpp)
add_custom_command(
  OUTPUT ${TEXT_MODEL_TOOL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/native
  COMMAND ${ZOVAVERE_NATIVE_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${TEXT_MODEL_TOOL_SOURCES} -o ${TEXT_MODEL_TOOL}
  DEPENDS ${TEXT_MODEL_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/coding/text_model.h ${CMAKE_SOURCE_DIR}/services/codepage437.h
  COMMENT "Building the text model's counter for the build machine")
set(TEXT_MODEL_CPP ${CMAKE_BINARY_DIR}/generated/text_model.cpp)
add_custom_command(
  OUTPUT ${TEXT_MODEL_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TEXT_MODEL_TOOL} ${TEXT_MODEL_CPP} ${TEXT_MODEL_TEXTS}
  DEPENDS ${TEXT_MODEL_TOOL} ${TEXT_MODEL_TEXTS}
  COMMENT "Counting the text model's character pairs")

file(GLOB CORE_SOURCES CONFIGURE_DEPENDS app/*.cpp coding/*.cpp services/*.cpp)
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS host/web/*.cpp)
add_executable(zovavere-coder ${CORE_SOURCES} ${GLYPHS_CPP} ${TEXT_MODEL_CPP} ${WEB_HOST_SOURCES}
               host/keys.cpp host/clock.cpp)
target_include_directories(zovavere-coder PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <source_location>\nint main() { return std::source_location::current().line() > 0 ? 0 : 1; }"
                          HAVE_SOURCE_LOCATION)
if(NOT HAVE_SOURCE_LOCATION)
  target_include_directories(zovavere-coder SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/host/web/compat)
endif()
target_compile_options(zovavere-coder PRIVATE -include ${CMAKE_SOURCE_DIR}/host/web/compat/standard_library.h)
# Link-time optimisation lets the compiler see which calls cannot throw, which spares them the
# exception trampolines of this build (a quarter of the time of a long coding run).
# The services' sixteen-bytes-at-a-time paths (SSE2) become WebAssembly SIMD, which every
# current browser runs: the lines of a long file are found, checked and shifted in blocks.
target_compile_options(zovavere-coder PRIVATE -fexceptions -flto -msimd128 -msse2)

set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(PAGE_FILES index.html page.js recover.js page.css)
target_link_options(zovavere-coder PRIVATE
  -fexceptions
  -flto
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
set_target_properties(zovavere-coder PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})

# The page's own files beside the program.
set(PAGE_OUTPUTS)
foreach(file ${PAGE_FILES})
  add_custom_command(OUTPUT ${SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/${file} ${SITE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/host/web/${file})
  list(APPEND PAGE_OUTPUTS ${SITE_DIR}/${file})
endforeach()
add_custom_target(page ALL DEPENDS ${PAGE_OUTPUTS})
