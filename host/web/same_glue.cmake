# Fails unless the glue script FIRST, which loads FIRST_WASM, and SECOND, which loads
# SECOND_WASM, are the same text once the second's name is the first's.
file(READ ${FIRST} first)
file(READ ${SECOND} second)
string(REPLACE "${SECOND_WASM}" "${FIRST_WASM}" second "${second}")
if(NOT first STREQUAL second)
  message(FATAL_ERROR "${FIRST} and ${SECOND} differ beyond their .wasm names: the page cannot share one")
endif()
