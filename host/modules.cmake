# The host modules: shared objects loaded with dlopen by the executable (host/host_modules.cpp),
# each showing one symbol, its table (base/host_module.h), and taking its share of the base and
# of the common host code from the static libraries, so that it needs nothing of the executable.

# Where the modules are installed, and that folder relative to the executable's.
set(ZOVAVERE_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/zovavere-coder)
file(RELATIVE_PATH ZOVAVERE_MODULE_FOLDER ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zovavere-coder)

# zovavere_host_module(NAME SOURCES...): the module zovavere-coder-NAME.so, beside the executable.
function(zovavere_host_module name)
  set(target zovavere-coder-${name})
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE zovavere_hosts)
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/host/module.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/host/module.map)
  # Every symbol a module needs is found at its link, not when it is loaded; the sanitizers'
  # runtime, which the executable brings, is the exception.
  if(NOT ZOVAVERE_SANITIZE AND NOT ZOVAVERE_FUZZ)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()
