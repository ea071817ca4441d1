# The program for the browser, built with emcmake: the core (app/, coding/, services/) with the
# web host, into a static site in the build tree's site/ folder. The glyph rasteriser is a
# build-machine tool, so it is compiled with the machine's own C++ compiler.
set(ZOVAVERE_NATIVE_CXX "c++" CACHE STRING "The build machine's C++ compiler, for the glyph rasteriser")
# The build machine's compiler and linker flags of a pkg-config module, for its own tools.
function(zovavere_native_flags variable module what)
  execute_process(COMMAND pkg-config --cflags --libs ${module} OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
  if(NOT found EQUAL 0)
    message(FATAL_ERROR "pkg-config finds no ${module} for ${what}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()
zovavere_native_flags(FREETYPE_FLAGS freetype2 "the glyph rasteriser (libfreetype-dev)")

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

# The icons of the page (favicon, home screen), drawn by the same build-machine tool as the
# installed icons, also compiled with the machine's own compiler.
zovavere_native_flags(PNG_FLAGS libpng "the icon tool (libpng-dev)")
set(ICON_TOOL ${CMAKE_BINARY_DIR}/native/icon_png)
set(ICON_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/tools/icon_png.cpp ${CMAKE_SOURCE_DIR}/services/icon.cpp
                      ${CMAKE_SOURCE_DIR}/services/palette.cpp ${GLYPHS_CPP})
add_custom_command(
  OUTPUT ${ICON_TOOL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/native
  COMMAND ${ZOVAVERE_NATIVE_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${ICON_TOOL_SOURCES} ${PNG_FLAGS} -o ${ICON_TOOL}
  DEPENDS ${ICON_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/services/icon.h
  COMMENT "Building the icon tool for the build machine")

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
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <source_location>\nint main() { return std::source_location::current().line() > 0 ? 0 : 1; }"
                          HAVE_SOURCE_LOCATION)
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The program twice, from the same sources: once with WebAssembly SIMD (the services'
# sixteen-bytes-at-a-time paths, SSE2, become SIMD: the lines of a long file are found, checked
# and shifted in blocks), once without for browsers that lack it. The page picks one at load.
# Link-time optimisation lets the compiler see which calls cannot throw, which spares them the
# exception trampolines of this build (a quarter of the time of a long coding run).
function(zovavere_web_program target directory)
  add_executable(${target} ${CORE_SOURCES} ${GLYPHS_CPP} ${TEXT_MODEL_CPP} ${WEB_HOST_SOURCES}
                 host/keys.cpp host/clock.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  if(NOT HAVE_SOURCE_LOCATION)
    target_include_directories(${target} SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/host/web/compat)
  endif()
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/host/web/compat/standard_library.h
                         -fexceptions -flto ${ARGN})
  target_link_options(${target} PRIVATE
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
    # Import and export names kept whole, so that both programs fit the one glue script.
    -sDECLARE_ASM_MODULE_EXPORTS=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${directory})
endfunction()
zovavere_web_program(zovavere-coder ${SITE_DIR} -msimd128 -msse2)
set(PLAIN_DIR ${CMAKE_BINARY_DIR}/without-simd)
zovavere_web_program(zovavere-coder-without-simd ${PLAIN_DIR})
# Both programs share the page's one zovavere-coder.js, which the build checks: the two glue
# scripts must be the same but for the name of their .wasm file.
add_custom_command(
  OUTPUT ${SITE_DIR}/zovavere-coder-without-simd.wasm
  COMMAND ${CMAKE_COMMAND} -DFIRST=${SITE_DIR}/zovavere-coder.js -DSECOND=${PLAIN_DIR}/zovavere-coder-without-simd.js
          -DSECOND_WASM=zovavere-coder-without-simd.wasm -DFIRST_WASM=zovavere-coder.wasm
          -P ${CMAKE_SOURCE_DIR}/host/web/same_glue.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${PLAIN_DIR}/zovavere-coder-without-simd.wasm ${SITE_DIR}/zovavere-coder-without-simd.wasm
  DEPENDS zovavere-coder zovavere-coder-without-simd ${CMAKE_SOURCE_DIR}/host/web/same_glue.cmake
  COMMENT "Checking that both programs share one glue script")

# The page's own files beside the programs, its icons, and the service worker that keeps them
# for offline use, named after a digest of them all so that a new build replaces the old.
set(PAGE_FILES index.html page.js storage.js recover.js page.css manifest.webmanifest)
set(PAGE_OUTPUTS)
foreach(file ${PAGE_FILES})
  add_custom_command(OUTPUT ${SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/${file} ${SITE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/host/web/${file})
  list(APPEND PAGE_OUTPUTS ${SITE_DIR}/${file})
endforeach()
set(PAGE_ICON_SIZES 32 192 512)
foreach(size ${PAGE_ICON_SIZES})
  add_custom_command(OUTPUT ${SITE_DIR}/icons/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_DIR}/icons
    COMMAND ${ICON_TOOL} ${size} ${SITE_DIR}/icons/icon-${size}.png
    DEPENDS ${ICON_TOOL}
    COMMENT "Drawing the page's ${size} x ${size} icon")
  list(APPEND PAGE_OUTPUTS ${SITE_DIR}/icons/icon-${size}.png)
endforeach()
set(CACHED_FILES ${PAGE_FILES} zovavere-coder.js zovavere-coder.wasm zovavere-coder-without-simd.wasm
                 icons/icon-32.png icons/icon-192.png icons/icon-512.png)
string(REPLACE ";" "," CACHED_FILE_LIST "${CACHED_FILES}")
add_custom_command(OUTPUT ${SITE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE_DIR} -DFILES=${CACHED_FILE_LIST}
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/host/web/service-worker.js.in -DOUTPUT=${SITE_DIR}/service-worker.js
          -P ${CMAKE_SOURCE_DIR}/host/web/service_worker.cmake
  DEPENDS ${PAGE_OUTPUTS} ${SITE_DIR}/zovavere-coder-without-simd.wasm zovavere-coder
          ${CMAKE_SOURCE_DIR}/host/web/service-worker.js.in ${CMAKE_SOURCE_DIR}/host/web/service_worker.cmake
  COMMENT "Writing the service worker with the digest of the page's files")
add_custom_target(page ALL DEPENDS ${PAGE_OUTPUTS} ${SITE_DIR}/zovavere-coder-without-simd.wasm
                  ${SITE_DIR}/service-worker.js)
