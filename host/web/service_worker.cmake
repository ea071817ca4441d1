# Writes the service worker from TEMPLATE into OUTPUT: @FILES@ becomes the list of the site's
# FILES that it keeps from the start, @LATER_FILES@ the list of those it keeps once the page has
# fetched them (both separated by commas), and @VERSION@ a digest of all their contents, so that
# each build with other files has its own cache.
set(digests "")
foreach(group FILES LATER_FILES)
  string(REPLACE "," ";" names "${${group}}")
  set(list "")
  foreach(file ${names})
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${file} ${digest}\n")
    string(APPEND list "  '${file}',\n")
  endforeach()
  set(${group} "${list}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
