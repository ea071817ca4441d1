# Writes the service worker from TEMPLATE into OUTPUT: @FILES@ becomes the list of the site's
# FILES (separated by commas), @VERSION@ a digest of their contents, so that each build with other files has its own
# cache.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND list "  '${file}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES "${list}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
